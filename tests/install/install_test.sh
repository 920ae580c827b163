#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs what got installed:
# both programs' --version, a comparison and a printed listing with the
# installed brisvane-cli, the installed brisvane running its companion;
# then validates the desktop entry, the AppStream file, the man pages and
# the completion, and builds the Debian package and inspects it. Checks
# whose tools are missing are named and skipped (scripts/setup.sh installs
# them).
# Everything is written below one temporary folder, except the list of
# installed files that `cmake --install` keeps in the build folder.
set -u
build=$1 version=$2
work=$(mktemp -d)
cleanup() {
  [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work"/home "$work"/tmp
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
  TMPDIR=$work/tmp LC_ALL=C.UTF-8 TZ=UTC
# A DESTDIR from the caller would put the files elsewhere than the prefix.
unset DESTDIR
prefix=$work/prefix
id=io.github.holtmere.Brisvane

fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
check() { # name expected actual
  if [ "$2" != "$3" ]; then
    fail "$1"; echo "--- expected"; printf '%s\n' "$2"; echo "--- actual"; printf '%s\n' "$3"
  fi
}
skip() { echo "skipped: $1 ($2 is not installed)"; }
have() { command -v "$1" >/dev/null; }

# --- cmake --install into the prefix ----------------------------------------
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  fail "cmake --install"; cat "$work/install.log"; exit 1
fi
check "every installed file is below the prefix" "" "$(grep -v "^$prefix/" "$build/install_manifest.txt")"
# The help folder is checked by its contents page only.
check "installed files" "bin/brisvane
bin/brisvane-cli
libexec/brisvane/brisvane-askpass
libexec/brisvane/brisvane-print
libexec/brisvane/brisvane-skins
share/applications/$id.desktop
share/bash-completion/completions/brisvane-cli
share/brisvane/help/index.html
share/doc/brisvane/changelog.gz
share/doc/brisvane/copyright
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/brisvane-cli.1.gz
share/man/man1/brisvane.1.gz
share/metainfo/$id.metainfo.xml" \
  "$(cd "$prefix" && { find . -type f | sed 's|^\./||' | grep -v '^share/brisvane/help/'
                        find share/brisvane/help -name index.html; } | sort)"
check "the help pages are installed whole" "" \
  "$(diff -r "$(dirname "$0")/../../help" "$prefix/share/brisvane/help")"

# --- the installed programs -------------------------------------------------
bin=$prefix/bin
check "brisvane-cli --version" "brisvane-cli $version" "$("$bin/brisvane-cli" --version)"
L=$work/L R=$work/R
mkdir -p "$L" "$R"
printf 'same' >"$L/same.txt"; cp "$L/same.txt" "$R/same.txt"
printf 'short' >"$L/sized.txt"; printf 'much longer' >"$R/sized.txt"
check "a comparison with the installed brisvane-cli" \
  "sized.txt,5,,,,sized.txt,11,,,,Y,," \
  "$("$bin/brisvane-cli" --quiet --left "$L" --right "$R" --filter 3 | tr -d '\r' | sed -n '5,/^$/p' |
     sed '/^$/d' | awk -F, -v OFS=, '{$3=$4=$8=$9=""; print}')"

# The installed brisvane-cli loads no Qt: it prints --pdf through its
# companion in libexec/brisvane.
if have ldd; then
  check "brisvane-cli loads no Qt library" "" "$(ldd "$bin/brisvane-cli" | grep -i 'libqt')"
fi
(cd "$work" && "$bin/brisvane-cli" --quiet --left "$L" --right "$R" --pdf listing.pdf) ||
  fail "the installed brisvane-cli prints --pdf"
check "the installed brisvane-cli's listing" "%PDF" "$(head -c 4 "$work/listing.pdf" 2>/dev/null)"

# --help and --version need no display; an unknown option is refused.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
check "brisvane --version, offscreen" "brisvane $version" "$(QT_QPA_PLATFORM=offscreen "$bin/brisvane" --version)"
check "brisvane --version without a display" "brisvane $version" "$("${nodisplay[@]}" "$bin/brisvane" --version)"
"${nodisplay[@]}" "$bin/brisvane" --help >"$work/help.txt" || fail "brisvane --help exits 0"
grep -q '^Usage: brisvane' "$work/help.txt" || fail "brisvane --help prints the usage"
refused=$("${nodisplay[@]}" "$bin/brisvane" --bogus 2>&1)
check "brisvane with an unknown option" "2: brisvane: unknown argument '--bogus' (see --help)" "$?: $refused"

# Installed, brisvane runs its companion from libexec/brisvane at start: the
# skins folder fills with the provided skins and their previews.
QT_QPA_PLATFORM=offscreen "$bin/brisvane" >"$work/brisvane.log" 2>&1 &
program_pid=$!
skins=$TMPDIR/qb_skins
for _ in $(seq 120); do
  [ "$(find "$skins" -name '*.jpg' 2>/dev/null | wc -l)" -ge 60 ] && break
  sleep 0.5
done
check "the installed brisvane ran its companion: skins and previews" "60 60" \
  "$(find "$skins" -name '*.skn' 2>/dev/null | wc -l) $(find "$skins" -name '*.jpg' 2>/dev/null | wc -l)"
kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; program_pid=

# --- desktop entry, AppStream ----------------------------------------------
desktop=$prefix/share/applications/$id.desktop
if have desktop-file-validate; then
  check "desktop-file-validate" "" "$(desktop-file-validate "$desktop" 2>&1)"
else
  skip "desktop entry validation" desktop-file-validate
fi
check "the desktop entry starts the installed program and names the icon" "Exec=brisvane
Icon=$id" "$(grep -E '^(Exec|Icon)=' "$desktop" | sort)"
metainfo=$prefix/share/metainfo/$id.metainfo.xml
if have appstreamcli; then
  appstreamcli validate --strict --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { fail "appstreamcli validate --strict"; cat "$work/appstream.log"; }
else
  skip "AppStream validation" appstreamcli
fi
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is $version"
# The pictures are the sizes their names and the AppStream file give.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'; }
for size in 48 256; do
  check "the ${size} px icon" "${size}x${size}" "$(png_size "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")"
done
check "the screenshot's size in the AppStream file" \
  "$(png_size "$(dirname "$0")/../../data/screenshots/main-window.png")" \
  "$(sed -n 's/.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\1x\2/p' "$metainfo")"

# --- man pages and completion name every option of --help ------------------
options_of() { "$@" --help | grep -oE '^  (--[a-z-]+)(, -[a-z])?' | grep -oE -- '-+[a-z-]+'; }
for program in brisvane brisvane-cli; do
  page=$prefix/share/man/man1/$program.1.gz
  for option in $(options_of "${nodisplay[@]}" "$bin/$program"); do
    zcat "$page" | grep -qF -- "${option//-/\\-}" || fail "$program.1 lacks $option"
  done
  if have man; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    check "man $program renders without warnings" "" "$warnings"
  fi
done
completion=$prefix/share/bash-completion/completions/brisvane-cli
for option in $(options_of "$bin/brisvane-cli"); do
  [ "$option" = -h ] && continue
  grep -qE -- "(^|[ '])$option( |'|\$)" "$completion" || fail "the completion lacks $option"
done
# The completion's answers, with bash-completion's two helpers stood in for.
complete_after() { # the words on the command line, the last one being completed
  bash -c '_init_completion() { words=("${COMP_WORDS[@]}") cword=$COMP_CWORD
                                cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}; }
           _filedir() { COMPREPLY=("files $*"); }
           complete() { :; }
           . "$1"; shift
           COMP_WORDS=(brisvane-cli "$@") COMP_CWORD=$#
           _brisvane_cli
           echo "${COMPREPLY[*]}"' _ "$completion" "$@"
}
while IFS='|' read -r before current expected; do
  # shellcheck disable=SC2086 # the words before split on blanks
  check "completion of '$current' after '$before'" "$expected" "$(complete_after $before "$current")"
done <<'TABLE'
--filter||0 1 2 3 4 5 6 7
--sort|1|1 10
--levels|8|8
--left||files -d
--subdirs --right||files -d
--csv||files 
--direction|r|right-to-left
--sync|m|missing-and-newer missing
--sync|--d|--descending --direction --dry-run
|--html-|--html-no-grid-lines
--left A|--ver|--version
TABLE

# --- the Debian package -----------------------------------------------------
if have dpkg-deb && have dpkg-shlibdeps; then
  if cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
    deb=$(echo "$work"/package/brisvane_"$version"_*.deb)
    check "package name and version" "brisvane $version" "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)"
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in libc6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
      grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package depends on $needed: $depends"
    done
    check "the package holds what cmake --install installs, below /usr" \
      "$(cd "$prefix" && find . -type f | sed 's|^\./|./usr/|' | sort)" \
      "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)"
    if have lintian; then
      lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { fail "lintian reports errors"; }
      cat "$work/lintian.log"
    else
      skip "lintian" lintian
    fi
  else
    fail "cpack -G DEB"; cat "$work/cpack.log"
  fi
else
  skip "the Debian package" "dpkg-dev"
fi

if [ "$fails" -gt 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "installed, run and packaged"
