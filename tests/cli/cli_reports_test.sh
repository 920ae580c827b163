#!/usr/bin/env bash
# End-to-end checks of brisvane-cli's report files: --html, --pdf, all
# reports at once, an export that fails for lack of space leaving the
# earlier file as it was and no partial file, and reports into a named pipe,
# a process substitution, a link and /dev/stdout.
set -u
cli=$1
. "$(dirname "$0")/common.sh"
full=""
cleanup_more() { [ -n "$full" ] && umount "$full" 2>/dev/null; }
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$work/run"
has() { # name file text
  grep -qF -- "$3" "$2" || { echo "FAIL: $1: '$3' not in $2"; fails=$((fails + 1)); }
}

L=$work/L R=$work/R
mk "$L/a&b.txt" 10 "2024-01-31 09:05:07"
mk "$R/A&B.TXT" 12 "2024-01-31 08:00:00"
mk "$L/same.doc" 1500 "2024-02-01 12:00:00"
mk "$R/same.doc" 1500 "2024-02-01 12:00:00"
mk "$R/only.txt" 5 "2024-03-01 00:00:00"

# --html alone: the page, nothing on standard output.
out=$("$cli" --quiet --left "$L" --right "$R" --html "$work/page" 2>&1); code=$?
check "html exit status and no output" "0 " "$code $out"
page=$work/page
has "html charset line" "$page" '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">'
has "html escaped name" "$page" '<TR><TD WIDTH=30%>a&amp;b.txt</TD>'
has "html size colours" "$page" '<TD WIDTH=30%>A&amp;B.TXT</TD><TD ALIGN=RIGHT><FONT COLOR=#008000>12</FONT></TD>'
has "html right-only row" "$page" '<TR><TD WIDTH=30%>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>'
has "html grid lines" "$page" 'TABLE {border-collapse: collapse}'
check "html CR LF lines" "$(wc -l < "$page")" "$(grep -c $'\r$' "$page")"
"$cli" --quiet --left "$L" --right "$R" --html "$work/bare.htm" --html-no-grid-lines
has "html without grid lines" "$work/bare.htm" '<TABLE WIDTH=90% CELLPADDING=1 BORDER=0>'

# All three reports at once, sorted: the header names the sort.
msg=$("$cli" --left "$L" --right "$R" --sort 4 --csv "$work/r.csv" --html "$work/r.htm" --pdf "$work/r.pdf" 2>&1 >/dev/null | tr '\r' '\n' | grep -v '^ Reading\|^ Populating\|^$')
check "status texts" " Export to $work/r.csv completed
 Export to $work/r.htm completed
 Printing page 1
 Printed to $work/r.pdf" "$msg"
has "html sort text" "$work/r.htm" "Sort: Size (Left)"
pdftotext -layout "$work/r.pdf" "$work/r.txt"
has "pdf header" "$work/r.txt" "Sort: Size (Left)"
has "pdf page number" "$work/r.txt" "Page 1"
grep -qE 'a&b\.txt +10 +01/31/24 +9:05:06am +A&B\.TXT +12 +01/31/24 +8:00:00am' "$work/r.txt" ||
  { echo "FAIL: pdf row"; cat "$work/r.txt"; fails=$((fails + 1)); }
grep -qE '2 files; 1,510 bytes +3 files; 1,517 bytes' "$work/r.txt" || { echo "FAIL: pdf totals"; fails=$((fails + 1)); }
check "pdf document name" "Brisvane" "$(pdfinfo "$work/r.pdf" | sed -n 's/^Title: *//p')"
msg=$(env -u XDG_RUNTIME_DIR "$cli" --quiet --left "$L" --right "$R" --pdf "$work/wide.pdf" --landscape --mono 2>&1)
check "quiet pdf says nothing" "" "$msg"
size=$(pdfinfo "$work/wide.pdf" | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\).*/\1 \2/p')
check "landscape page" 1 "$(echo "$size" | awk '{ print ($1 > $2) ? 1 : 0 }')"

# A full disk: a small tmpfs where mounting works, else a file-size limit.
target=$work/full
mkdir -p "$target"
if mount -t tmpfs -o size=16k tmpfs "$target" 2>/dev/null; then
  full=$target
  limit=unlimited
else
  limit=40
fi
mkdir -p "$L/many" && (cd "$L/many" && touch -d "2024-01-01 00:00:00" file-with-a-long-name-{1..1500}.txt)
for ext in csv htm pdf; do
  echo "earlier $ext" > "$target/report.$ext"
done
for opt in "--csv report.csv" "--html report.htm" "--pdf report.pdf"; do
  set -- $opt
  (trap '' XFSZ; ulimit -f $limit; "$cli" --quiet --left "$L" --right "$R" --subdirs "$1" "$target/$2" 2>&1 >/dev/null)
  code=$?
  check "full disk $1 exit status" 3 $code
  check "full disk $1 keeps the earlier file" "earlier ${2#report.}" "$(head -c 40 "$target/$2" | tr -d '\0')"
done
check "full disk leaves no partial file" "report.csv report.htm report.pdf" "$(ls -A "$target" | tr '\n' ' ' | sed 's/ $//')"
reason="No space left on device"; [ -z "$full" ] && reason="File too large"
msg=$( (trap '' XFSZ; ulimit -f $limit; "$cli" --left "$L" --right "$R" --subdirs --html "$target/report.htm" 2>&1 >/dev/null) | tr '\r' '\n' | tail -1)
check "full disk status text names the file and why" " Error exporting to $target/report.htm: $reason" "$msg"
msg=$( (trap '' XFSZ; ulimit -f $limit; "$cli" --left "$L" --right "$R" --subdirs --pdf "$target/report.pdf" 2>&1 >/dev/null) | tr '\r' '\n' | tail -1)
check "full disk pdf text names the file and why" " Error printing to $target/report.pdf: $reason" "$msg"
msg=$("$cli" --left "$L" --right "$R" --csv "$work/none/x.csv" 2>&1 >/dev/null | tr '\r' '\n' | tail -1)
check "missing folder text" " Error exporting to $work/none/x.csv: No such file or directory" "$msg"

# What the path names is kept: the reports reach a named pipe, a pipe given
# as /dev/fd/N and a link's target, and each stays what it was.
"$cli" --quiet --left "$L" --right "$R" --csv "$work/plain.csv"
"$cli" --quiet --left "$L" --right "$R" --html "$work/plain.htm"
same() { # name expected-file actual-file
  cmp -s "$2" "$3" || { echo "FAIL: $1: $3 differs from $2"; fails=$((fails + 1)); }
}
mkfifo "$work/fifo"
timeout 20 cat "$work/fifo" > "$work/from-fifo.csv" & # a wrong writer leaves it waiting
"$cli" --quiet --left "$L" --right "$R" --csv "$work/fifo"; code=$?
wait
check "fifo exit status" 0 $code
check "fifo stays a fifo" fifo "$(stat -c %F "$work/fifo" | sed 's/.*fifo.*/fifo/')"
same "fifo receives the export" "$work/plain.csv" "$work/from-fifo.csv"
"$cli" --quiet --left "$L" --right "$R" --csv >(gzip > "$work/sub.csv.gz"); code=$?
sleep 0.2; wait
check "process substitution exit status" 0 $code
gunzip -c "$work/sub.csv.gz" > "$work/sub.csv"
same "process substitution receives the export" "$work/plain.csv" "$work/sub.csv"
mkdir -p "$work/real"
echo "earlier" > "$work/real/target.htm"; chmod 640 "$work/real/target.htm"
ln -s real/target.htm "$work/link.htm"
"$cli" --quiet --left "$L" --right "$R" --html "$work/link.htm"; code=$?
check "link exit status" 0 $code
check "link stays a link" "real/target.htm" "$(readlink "$work/link.htm")"
same "link target receives the page" "$work/plain.htm" "$work/real/target.htm"
check "link target keeps its mode" 640 "$(stat -c %a "$work/real/target.htm")"
# Every report is an ordinary document: 0666 less the umask.
(umask 022; "$cli" --quiet --left "$L" --right "$R" --csv "$work/m.csv" --html "$work/m.htm" --pdf "$work/m.pdf")
check "new report modes" "644 644 644" "$(stat -c %a "$work/m.csv" "$work/m.htm" "$work/m.pdf" | tr '\n' ' ' | sed 's/ $//')"

# The listing is drawn by the companion program found beside brisvane-cli
# (or in its installed libexec folder): without it, --pdf fails and says why.
mkdir -p "$work/lonely"; cp "$cli" "$work/lonely/brisvane-cli"
msg=$("$work/lonely/brisvane-cli" --left "$L" --right "$R" --csv "$work/lonely/r.csv" --pdf "$work/lonely/r.pdf" 2>&1 >/dev/null); code=$?
check "without the companion: exit status" 3 $code
has "without the companion: the csv is written" "$work/lonely/r.csv" "a&b.txt"
check "without the companion: the failure line" \
  " Error printing to $work/lonely/r.pdf: No such file or directory ($work/libexec/brisvane/brisvane-print)" \
  "$(tail -1 <<<"$msg")"
check "without the companion: no pdf" "brisvane-cli r.csv" "$(ls "$work/lonely" | tr '\n' ' ' | sed 's/ $//')"

# /dev/stdout is standard output, never a file to replace. As root the run
# is nobody's (who cannot touch /dev whatever the program did) with standard
# output a pipe.
as_user=() prog=$cli
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"; chmod -R a+rX "$L" "$R"; prog=$work/cli-copy; cp "$cli" "$prog"; chmod 755 "$prog"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  cp "$(dirname "$cli")/brisvane-print" "$work/"
fi
before=$(stat -c '%F %i' /dev/stdout 2>&1)
"${as_user[@]}" "$prog" --quiet --left "$L" --right "$R" --csv /dev/stdout | cat > "$work/stdout.csv"
check "/dev/stdout exit status" "0" "${PIPESTATUS[0]}"
same "/dev/stdout receives the export" "$work/plain.csv" "$work/stdout.csv"
check "/dev/stdout itself unchanged" "$before" "$(stat -c '%F %i' /dev/stdout 2>&1)"
"${as_user[@]}" "$prog" --quiet --left "$L" --right "$R" --pdf /dev/stdout | cat > "$work/stdout.pdf"
check "pdf on /dev/stdout" "Page 1" "$(pdftotext "$work/stdout.pdf" - | grep -o 'Page 1')"

"$cli" --help | grep -q -- '--html FILE'; check "help names --html" 0 $?
"$cli" --help | grep -q -- '--pdf FILE'; check "help names --pdf" 0 $?

[ $fails -eq 0 ] && echo "all cli report checks passed"
exit $fails
