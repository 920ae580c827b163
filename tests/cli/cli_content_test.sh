#!/usr/bin/env bash
# End-to-end checks of `brisvane-cli --content`: its lines and exit statuses.
# Runs as the unprivileged user when started as root, so that a file without
# read permission really cannot be read.
set -u
cli=$(realpath "$1")
. "$(dirname "$0")/common.sh"
chmod 755 "$work"
as_user() {
  if [ "$(id -u)" = 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi
}

L=$work/L R=$work/R
mkdir -p "$L/sub" "$R/sub"
printf hello > "$L/same.txt"; printf hello > "$R/same.txt"
touch -d "2024-01-01 10:00:00" "$L/same.txt"; touch -d "2024-02-01 10:00:00" "$R/same.txt"
# 1 MiB, one whole read block: the last byte differs, sizes and times agree.
head -c 1048576 /dev/zero > "$L/last.bin"
{ head -c 1048575 /dev/zero; printf '\001'; } > "$R/last.bin"
touch -d "2024-01-01 10:00:00" "$L/last.bin" "$R/last.bin"
printf linked > "$L/link.txt"; ln "$L/link.txt" "$R/link.txt"
: > "$L/empty"; : > "$R/empty"
mkfifo "$L/pipe" "$R/pipe"
printf abc > "$L/sub/secret.txt"; printf abc > "$R/sub/secret.txt"; chmod 000 "$R/sub/secret.txt"
printf abc > "$L/sub/x.txt"; printf abd > "$R/sub/x.txt"
printf x > "$L/only.txt"
chmod -R a+rX "$L" "$R" 2>/dev/null; chmod 000 "$R/sub/secret.txt"

out=$(as_user "$cli" --quiet --left "$L" --right "$R" --subdirs --content 2>"$work/err"); code=$?
check "lines for differing and unreadable pairs" \
"last.bin
? pipe
? sub/secret.txt
sub/x.txt" "$out"
check "trouble exit status" 2 $code
check "reasons on standard error" \
"brisvane-cli: $L/pipe: Not a regular file
brisvane-cli: $R/sub/secret.txt: Permission denied" "$(cat "$work/err")"

out=$(as_user "$cli" --quiet --left "$L" --right "$R" --subdirs --content --filespec 'same.txt;empty;link.txt;only.txt'); code=$?
check "identical pairs print nothing" "" "$out"
check "identical exit status" 0 $code

out=$(as_user "$cli" --quiet --left "$L" --right "$R" --subdirs --content --filespec '*.bin;x.txt'); code=$?
check "differing names" "last.bin
sub/x.txt" "$out"
check "differ exit status" 1 $code

as_user "$cli" --quiet --left "$work/missing" --right "$R" --content >/dev/null 2>&1; check "missing folder is trouble" 2 $?
"$cli" --left "$L" --right "$R" --content --csv "$work/x.csv" >/dev/null 2>&1; check "--content with a report file" 2 $?
"$cli" --help | grep -q -- '--content'; check "help names --content" 0 $?

[ $fails -eq 0 ] && echo "all content checks passed"
exit $fails
