#!/usr/bin/env bash
# Faults during brisvane-cli --sync --yes: a target that fills up, source
# files that cannot be read, a target folder that cannot be written. Each
# failing file is named, every other file is copied, no partial file is
# left and no source changes.
set -u
cli=$1
. "$(dirname "$0")/common.sh"
mounted=
cleanup_more() { [ -n "$mounted" ] && umount "$mounted" 2>/dev/null; }
state() { (cd "$1" && find . -print0 | LC_ALL=C sort -z | xargs -0 stat -c '%n %a %s %Y' && \
  find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum); }
kb() { mkdir -p "$(dirname "$1")"; head -c "$(($2 * 1024))" /dev/urandom > "$1"; }
partials() { find "$1" -name '.brisvane-*'; }

# A target that fills up: a 1 MB tmpfs takes a.bin and c.bin but not b.bin,
# nor the newer d.bin that would replace the old one there.
F=$work/F
mkdir -p "$F/R"
if mount -t tmpfs -o size=1m tmpfs "$F/R" 2>/dev/null; then
  mounted=$F/R
  kb "$F/L/a.bin" 300; kb "$F/L/b.bin" 900; kb "$F/L/c.bin" 100; kb "$F/L/d.bin" 700
  printf 'old contents' > "$F/R/d.bin"; touch -d "2020-01-01" "$F/R/d.bin"
  left=$(state "$F/L")
  out=$("$cli" --quiet --left "$F/L" --right "$F/R" --sync --direction left-to-right --yes 2>"$work/err"); code=$?
  check "full target: exit" 1 $code
  check "full target: failures named" "Unable to copy file $F/L/b.bin
Unable to copy file $F/L/d.bin" "$(grep '^Unable' "$work/err")"
  check "full target: reason given" 2 "$(grep -c 'No space left on device' "$work/err")"
  check "full target: count" " 2 files could not be copied (2 copied)" "$(printf '%s\n' "$out" | tail -n 1)"
  check "full target: others copied" "ok ok" \
    "$(cmp -s "$F/L/a.bin" "$F/R/a.bin" && echo ok) $(cmp -s "$F/L/c.bin" "$F/R/c.bin" && echo ok)"
  check "full target: old file kept" "old contents" "$(cat "$F/R/d.bin")"
  check "full target: nothing partial" "no b.bin" "$([ -e "$F/R/b.bin" ] && echo b.bin || echo no b.bin)$(partials "$F/R")"
  check "full target: sources untouched" "$left" "$(state "$F/L")"
else
  echo "SKIP: full target (cannot mount a tmpfs here)"
fi

# Files that cannot be read and a folder that cannot be written, as an
# ordinary user (root reads and writes everything): nobody owns both trees
# and runs a copy of the program it can reach.
P=$work/P
kb "$P/L/one.txt" 1; kb "$P/L/secret.txt" 1; kb "$P/L/two.txt" 1
kb "$P/L/locked/new.txt" 1; kb "$P/L/open/new.txt" 1
mkdir -p "$P/R/locked"
chmod 000 "$P/L/secret.txt"; chmod 555 "$P/R/locked"
as_user=() prog=$cli
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"; prog=$work/cli-copy; cp "$cli" "$prog"; chmod 755 "$prog"
  chown -R 65534:65534 "$P"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
left=$(state "$P/L")
out=$("${as_user[@]}" "$prog" --quiet --left "$P/L" --right "$P/R" --subdirs --sync --direction left-to-right --yes 2>"$work/err"); code=$?
check "unreadable/unwritable: exit" 1 $code
check "unreadable/unwritable: failures named" "Unable to copy file $P/L/secret.txt
Unable to copy file $P/L/locked/new.txt" "$(grep '^Unable' "$work/err")"
check "unreadable/unwritable: reasons given" 2 "$(grep -c 'Permission denied' "$work/err")"
check "unreadable/unwritable: others copied" "one.txt
open/new.txt
two.txt" "$(cd "$P/R" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
check "unreadable/unwritable: nothing partial" "" "$(partials "$P")"
check "unreadable/unwritable: sources untouched" "$left" "$(state "$P/L")"

# A folder that cannot be listed looks empty: its files would be planned as
# missing. Here nobody may write into R/blind (and so replace its newer
# x.txt) but not list it. Nothing is copied unless --allow-unreadable comes
# with --yes, and even then the file the plan did not see is left alone.
U=$work/U
kb "$U/L/a.txt" 1; mkdir -p "$U/L/blind" "$U/R/blind"
printf 'old left' > "$U/L/blind/x.txt"; touch -d "2020-01-01" "$U/L/blind/x.txt"
printf 'newer right' > "$U/R/blind/x.txt"
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$U"
chmod 300 "$U/R/blind"
trees=$(state "$U/L"; chmod 700 "$U/R/blind"; state "$U/R"; chmod 300 "$U/R/blind")
sync_u() { "${as_user[@]}" "$prog" --quiet --left "$U/L" --right "$U/R" --subdirs --sync "$@"; }
out=$(sync_u 2>"$work/err"); code=$?
check "unreadable: plan exit" 4 $code
check "unreadable: folder named" "brisvane-cli: 1 folders could not be read:
$U/R/blind/" "$(head -n 2 "$work/err")"
check "unreadable: plan shown" "L->R a.txt
L->R blind/x.txt" "$(printf '%s\n' "$out" | grep -- '->')"
out=$(sync_u --yes 2>"$work/err"); code=$?
check "unreadable: --yes exit" 4 $code
check "unreadable: --yes refuses" 1 "$(grep -c 'allow-unreadable' "$work/err")"
check "unreadable: --yes copies nothing" "$trees" "$(state "$U/L"; chmod 700 "$U/R/blind"; state "$U/R"; chmod 300 "$U/R/blind")"
out=$(sync_u --yes --allow-unreadable 2>"$work/err"); code=$?
check "unreadable allowed: exit" 1 $code
check "unreadable allowed: unseen file named" "Unable to copy file $U/L/blind/x.txt" "$(grep '^Unable' "$work/err")"
chmod 700 "$U/R/blind"
check "unreadable allowed: unseen file kept" "newer right" "$(cat "$U/R/blind/x.txt")"
check "unreadable allowed: others copied" ok "$(cmp -s "$U/L/a.txt" "$U/R/a.txt" && echo ok)"

[ $fails -eq 0 ] && echo "all sync fault checks passed"
exit $fails
