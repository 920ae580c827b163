#!/usr/bin/env bash
# End-to-end checks of brisvane-cli: CSV output for options, and errors.
set -u
cli=$1
. "$(dirname "$0")/common.sh"

L=$work/L R=$work/R
mk "$L/a.txt" 10 "2024-01-31 09:05:07"
mk "$R/A.TXT" 12 "2024-01-31 08:00:00"
mk "$L/b.doc" 1500 "2024-02-01 12:00:00"
mk "$R/b.doc" 1500 "2024-02-02 12:00:00"
mk "$L/sub/c.txt" 1 "2024-03-01 00:00:00"
mk "$R/only.txt" 5 "2024-03-01 00:00:00"
mk "$L/sub/deep/d.txt" 7 "2024-03-01 00:00:00"

rows() { "$cli" --quiet "$@" | tr -d '\r' | sed -n '5,/^$/p' | sed '/^$/d'; }

check "all rows, subfolders" \
"a.txt,10,01/31/24,9:05:06am,,A.TXT,12,01/31/24,8:00:00am,,Y,Y
b.doc,1500,02/01/24,12:00:00pm,,b.doc,1500,02/02/24,12:00:00pm,,,,Y
,,,,,only.txt,5,03/01/24,12:00:00am,,,,
sub/c.txt,1,03/01/24,12:00:00am,,,,,,,,,
sub/deep/d.txt,7,03/01/24,12:00:00am,,,,,,,,," \
"$(rows --left "$L" --right "$R" --subdirs)"

check "names differing only in case are two files with --case-sensitive" \
",,,,,A.TXT,12,01/31/24,8:00:00am,,,,
a.txt,10,01/31/24,9:05:06am,,,,,,,,,
b.doc,1500,02/01/24,12:00:00pm,,b.doc,1500,02/02/24,12:00:00pm,,,,Y
,,,,,only.txt,5,03/01/24,12:00:00am,,,," \
"$(rows --left "$L" --right "$R" --case-sensitive)"

check "masks, one level, size descending" \
"a.txt,10,01/31/24,9:05:06am,,A.TXT,12,01/31/24,8:00:00am,,Y,Y
sub/c.txt,1,03/01/24,12:00:00am,,,,,,,,,
,,,,,only.txt,5,03/01/24,12:00:00am,,,," \
"$(rows --left "$L" --right "$R" --subdirs --levels 1 --filespec '*.txt' --sort 4 --descending)"

check "filter right side newer" \
"b.doc,1500,02/01/24,12:00:00pm,,b.doc,1500,02/02/24,12:00:00pm,,,,Y" \
"$(rows --left "$L" --right "$R" --filter 6)"

check "heading and totals" \
"File Specs: *.txt,,Filter: Different File Names,,
,,,,,,,,,,Different,Left,Right
$L/,,,,,$R/,,,,,Size,Newer,Newer
Files:,1,,,,Files:,1
Bytes:,1,,,,Bytes:,5" \
"$("$cli" --quiet --left "$L" --right "$R" --filespec '*.txt' --subdirs --levels 1 --filter 2 | tr -d '\r' | sed -e '1s/,,[0-9/]*$/,,/' -e '/^$/d' -e '/^,,,,,only/d' -e '/^sub/d')"

out=$work/out.csv
"$cli" --quiet --left "$L" --right "$R" --csv "$out"; check "csv file exit status" 0 $?
check "csv file has CR LF lines" 10 "$(grep -c $'\r$' "$out")"

msg=$("$cli" --quiet --left "$work/missing" --right "$R" 2>&1); code=$?
check "missing folder message" "The directory $work/missing does not exist" "$msg"
check "missing folder exit status" 1 $code
msg=$("$cli" --quiet --left "$L" --right "$L" 2>&1); code=$?
check "same folder" "You cannot select the same directory on both sides 1" "$msg $code"
"$cli" --quiet --left "$L" --right "$R" --csv "$work/no/such/dir/x.csv" 2>/dev/null; check "unwritable csv" 3 $?
"$cli" --bogus >/dev/null 2>&1; check "bad argument" 2 $?

# A folder that cannot be read makes the comparison incomplete: named on
# standard error, distinct exit status. Root reads every folder, so as root
# the run goes through setpriv as nobody, with a copy of the program nobody
# can reach.
U=$work/U
mk "$U/L/a.txt" 1 "2024-03-01 00:00:00"
mk "$U/L/closed/x.txt" 1 "2024-03-01 00:00:00"
mkdir -p "$U/R"
chmod 0 "$U/L/closed"
as_user=() prog=$cli
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"; prog=$work/cli-copy; cp "$cli" "$prog"; chmod 755 "$prog"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
msg=$("${as_user[@]}" "$prog" --quiet --left "$U/L" --right "$U/R" --subdirs 2>&1 >/dev/null); code=$?
check "unreadable folders on stderr" "brisvane-cli: 1 folders could not be read:
$U/L/closed/" "$msg"
check "unreadable folders exit status" 4 $code
chmod 755 "$U/L/closed"
"$cli" --help | grep -q -- '--filespec'; check "help" 0 $?
"$cli" --help | grep -q -- '4 done but some folders could not be read'; check "help names exit status 4" 0 $?

[ $fails -eq 0 ] && echo "all cli checks passed"
exit $fails
