#!/usr/bin/env bash
# brisvane-cli with exclusion rules, .gitignore files and the All Differences
# filter.
set -u
cli=$1
. "$(dirname "$0")/common.sh"

L=$work/L R=$work/R
for side in L R; do
  mk "$work/$side/main.c" 10 "2024-01-31 09:00:00"
  mk "$work/$side/node_modules/pkg/index.js" 5 "2024-01-31 09:00:00"
  mk "$work/$side/src/node_modules/x.js" 5 "2024-01-31 09:00:00"
  mk "$work/$side/src/util.o" 3 "2024-01-31 09:00:00"
  mk "$work/$side/build/out.bin" 3 "2024-01-31 09:00:00"
  mk "$work/$side/src/build/keep.c" 3 "2024-01-31 09:00:00"
  mk "$work/$side/docs/a.tmp" 1 "2024-01-31 09:00:00"
done
mk "$R/main.c" 11 "2024-01-31 09:00:00"
mk "$L/only.txt" 1 "2024-01-31 09:00:00"
mk "$R/docs/b.tmp" 1 "2024-01-31 09:00:00"

names() { "$cli" --quiet --subdirs "$@" | tr -d '\r' | sed -n '5,/^$/p' | sed '/^$/d' | cut -d, -f1,6 | tr '\n' ' '; }

check "names, path rules, folder rules" \
"main.c,main.c only.txt, src/build/keep.c,src/build/keep.c " \
"$(names --left "$L" --right "$R" --exclude 'node_modules; *.o;build/;docs/*.tmp')"
check "a negated rule takes back in" \
"main.c,main.c only.txt, src/util.o,src/util.o " \
"$(names --left "$L" --right "$R" --exclude '*;!*.c;!*.o;!*.txt;!src/;build/')"
check "all differences" \
"main.c,main.c only.txt, ,docs/b.tmp " \
"$(names --left "$L" --right "$R" --filter 7 --exclude node_modules)"

# .gitignore: nested files, negation, anchoring; .git itself is never read.
printf 'node_modules/\n*.o\n/build/\n' > "$L/.gitignore"; cp "$L/.gitignore" "$R/.gitignore"
printf '*.tmp\n!a.tmp\n' > "$L/docs/.gitignore"; cp "$L/docs/.gitignore" "$R/docs/.gitignore"
mk "$L/.git/HEAD" 1 "2024-01-31 09:00:00"
check "gitignore files" \
".gitignore,.gitignore main.c,main.c only.txt, docs/.gitignore,docs/.gitignore docs/a.tmp,docs/a.tmp src/build/keep.c,src/build/keep.c " \
"$(names --left "$L" --right "$R" --gitignore)"

check "heading names the exclusions" \
"File Specs: *.*   Exclude: *.o + .gitignore" \
"$("$cli" --quiet --left "$L" --right "$R" --exclude ' *.o ' --gitignore | head -1 | tr -d '\r' | cut -d, -f1)"
html=$work/x.html
"$cli" --quiet --left "$L" --right "$R" --exclude 'a&b' --html "$html"
grep -q 'Exclude: a&amp;b' "$html"; check "html heading" 0 $?
check "counts on each side" " Excluded: 3 left, 4 right" \
"$("$cli" --left "$L" --right "$R" --subdirs --exclude 'node_modules;*.tmp' 2>&1 >/dev/null | tr '\r' '\n' | grep Excluded)"

# An excluded folder that cannot be read is not reported: the walk never opens it.
chmod 0 "$L/node_modules"
as_user=() prog=$cli
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"; prog=$work/cli-copy; cp "$cli" "$prog"; chmod 755 "$prog"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
"${as_user[@]}" "$prog" --quiet --left "$L" --right "$R" --subdirs --exclude node_modules >/dev/null 2>&1
check "excluded unreadable folder" 0 $?
"${as_user[@]}" "$prog" --quiet --left "$L" --right "$R" --subdirs >/dev/null 2>&1
check "the same folder not excluded" 4 $?
chmod 755 "$L/node_modules"

[ $fails -eq 0 ] && echo "all exclusion checks passed"
exit $fails
