#!/usr/bin/env bash
# End-to-end checks of brisvane-cli --sync: the plans of every choice, dry
# runs that change nothing, copies that make a second run plan nothing,
# strange names, arguments and exit statuses.
set -u
cli=$1
. "$(dirname "$0")/common.sh"
mk() { mkdir -p "$(dirname "$1")"; printf '%s' "$2" > "$1"; touch -d "$3" "$1"; }
# Every file and folder of a tree with its contents, mode and time.
state() { (cd "$1" && find . -print0 | LC_ALL=C sort -z | xargs -0 stat -c '%n %a %s %Y' && \
  find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum); }
plan() { "$cli" --quiet "$@" | sed '1,/^Do you want to proceed?$/d'; }

# One small tree: one-sided files at the root and below, a newer file on
# each side (two seconds apart: times are kept at a two-second grain),
# equal times with different sizes.
T=$work/T
mk "$T/L/lonly.txt" l "2024-01-01 00:00:00"
mk "$T/L/sub/deep/ldeep.txt" ld "2024-01-01 00:00:00"
mk "$T/R/ronly.txt" r "2024-01-01 00:00:00"
mk "$T/R/rsub/r2.txt" r2 "2024-01-01 00:00:00"
mk "$T/L/lnewer.txt" new-left "2024-02-01 00:00:02"
mk "$T/R/lnewer.txt" old "2024-02-01 00:00:00"
mk "$T/L/rnewer.txt" old "2024-01-01 00:00:00"
mk "$T/R/rnewer.txt" new-right "2024-03-01 00:00:00"
mk "$T/L/same.txt" short "2024-01-01 00:00:00"
mk "$T/R/same.txt" much-longer "2024-01-01 00:00:00"

all="L->R lnewer.txt
L->R lonly.txt
R->L rnewer.txt
R->L ronly.txt
R->L rsub/r2.txt
L->R sub/deep/ldeep.txt"
while read -r files direction keep; do
  want=$(printf '%s\n' "$all" | grep -E "$keep")
  check "plan $files $direction" "$want" "$(plan --left "$T/L" --right "$T/R" --subdirs --sync "$files" --direction "$direction")"
done <<'TABLE'
missing-and-newer both          .
missing-and-newer left-to-right ^L->R
missing-and-newer right-to-left ^R->L
missing           both          only|ldeep|r2
missing           left-to-right ^L->R.*(only|ldeep)
missing           right-to-left ^R->L.*(only|r2)
newer             both          newer
newer             left-to-right ^L->R.*newer
newer             right-to-left ^R->L.*newer
TABLE
check "defaults are missing-and-newer, both" "$all" "$(plan --left "$T/L" --right "$T/R" --subdirs --sync)"
check "without subfolders" "L->R lnewer.txt
L->R lonly.txt
R->L rnewer.txt
R->L ronly.txt" "$(plan --left "$T/L" --right "$T/R" --sync)"

check "summary" "This process will copy: 

3 files
From $T/L/ To $T/R/

3 files
From $T/R/ To $T/L/

Do you want to proceed?" "$("$cli" --quiet --left "$T/L" --right "$T/R" --subdirs --sync | sed '/^[LR]->[LR] /d')"

# A dry run, asked for or not, changes neither tree.
before=$(state "$T")
"$cli" --quiet --left "$T/L" --right "$T/R" --subdirs --sync >/dev/null; check "plan only: exit" 0 $?
"$cli" --quiet --left "$T/L" --right "$T/R" --subdirs --sync --dry-run >/dev/null; check "dry run: exit" 0 $?
check "dry runs leave both trees unchanged" "$before" "$(state "$T")"

# --yes copies the plan; nothing of the sources changes, the copies carry
# the source's bytes and time, and a second run plans nothing.
left_before=$(state "$T/L")
out=$("$cli" --quiet --left "$T/L" --right "$T/R" --subdirs --sync missing --direction left-to-right --yes)
check "copy: exit" 0 $?
check "copy: last line" " Synchronization complete" "$(printf '%s\n' "$out" | tail -n 1)"
check "copy: sources untouched" "$left_before" "$(state "$T/L")"
check "copy: file and time" "ld $(stat -c %Y "$T/L/sub/deep/ldeep.txt")" \
  "$(cat "$T/R/sub/deep/ldeep.txt") $(stat -c %Y "$T/R/sub/deep/ldeep.txt")"
"$cli" --quiet --left "$T/L" --right "$T/R" --subdirs --sync --yes >/dev/null; check "full sync: exit" 0 $?
check "second run plans nothing" "No files to copy
exit 0" "$("$cli" --quiet --left "$T/L" --right "$T/R" --subdirs --sync --yes; echo "exit $?")"
check "newer replaced older" "new-left new-right" "$(cat "$T/R/lnewer.txt") $(cat "$T/L/rnewer.txt")"
check "equal times: sizes play no part" "short much-longer" "$(cat "$T/L/same.txt") $(cat "$T/R/same.txt")"
check "no temporary files left" "" "$(find "$T" -name '.brisvane-*')"

# Names with a line break and bytes that are not UTF-8 are planned and
# copied byte for byte.
N=$work/N
mkdir -p "$N/L/sub" "$N/R"
nl=$'line\nbreak.txt' bad=$'caf\xe9-\xff.txt'
printf one > "$N/L/$nl"; printf two > "$N/L/sub/$bad"
check "strange names: plan" "L->R $nl
L->R sub/$bad" "$(plan --left "$N/L" --right "$N/R" --subdirs --sync)"
"$cli" --quiet --left "$N/L" --right "$N/R" --subdirs --sync --yes >/dev/null
check "strange names: copied" "one two" "$(cat "$N/R/$nl") $(cat "$N/R/sub/$bad")"
check "strange names: second run" "No files to copy" "$("$cli" --quiet --left "$N/L" --right "$N/R" --subdirs --sync)"

# Progress reaches standard error only when it is a terminal, never with --quiet.
G=$work/G
mkdir -p "$G/L" "$G/R"; printf x > "$G/L/x.txt"; printf y > "$G/L/y.txt"
"$cli" --left "$G/L" --right "$G/R" --sync --yes >/dev/null 2>"$work/err"
check "no progress when not a terminal" "" "$(cat "$work/err")"
rm -f "$G/R/"*
tty_out=$(script -qec "'$cli' --left '$G/L' --right '$G/R' --sync --yes" /dev/null | tr '\r' '\n')
check "progress on a terminal" " 2 files copied, 2 B" "$(printf '%s\n' "$tty_out" | grep 'files copied' | sed 's/, [0-9.]* [kMG]*B\/s.*//' | tail -n 1)"
rm -f "$G/R/"*
tty_out=$(script -qec "'$cli' --quiet --left '$G/L' --right '$G/R' --sync --yes" /dev/null)
check "quiet on a terminal" "" "$(printf '%s\n' "$tty_out" | grep 'files copied')"

# Arguments and folders.
bad_args() { # name, arguments...
  local name=$1; shift
  msg=$("$cli" --quiet "$@" 2>&1 >/dev/null); code=$?
  check "$name: exit" 2 $code
  [ -n "$msg" ] || { echo "FAIL: $name: no message"; fails=$((fails + 1)); }
}
bad_args "filter refused" --left "$T/L" --right "$T/R" --sync --filter 3
bad_args "report refused" --left "$T/L" --right "$T/R" --sync --csv "$work/x.csv"
bad_args "unknown FILES" --left "$T/L" --right "$T/R" --sync everything
bad_args "unknown direction" --left "$T/L" --right "$T/R" --sync --direction up
bad_args "yes without sync" --left "$T/L" --right "$T/R" --yes
bad_args "dry run and yes" --left "$T/L" --right "$T/R" --sync --dry-run --yes
bad_args "missing folder" --left "$T/L" --right "$work/none" --sync --yes
bad_args "same folder" --left "$T/L" --right "$T/L" --sync --yes
[ -e "$work/x.csv" ] && { echo "FAIL: a refused run wrote a report"; fails=$((fails + 1)); }
"$cli" --help | grep -q -- '--allow-unreadable'; check "help names the sync options" 0 $?

[ $fails -eq 0 ] && echo "all sync checks passed"
exit $fails
