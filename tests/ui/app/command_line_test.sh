#!/usr/bin/env bash
# brisvane's command line: --help and --version without a display, one line
# and status 2 for bad arguments, and use as git's difference tool with the
# configuration the README gives (the real program on the offscreen
# platform, closed the way a desktop session closes it: SIGTERM).
set -u
program=$(realpath "$1")
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Holtmere" "$TMPDIR" "$XDG_RUNTIME_DIR" "$work/L" "$work/R"
chmod 700 "$XDG_RUNTIME_DIR"
echo text >"$work/file.txt"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Without any display.
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }
out=$(headless --help 2>&1); code=$?
[ "$code" = 0 ] && [[ "$out" == "Usage: brisvane [options] [LEFT RIGHT]"* ]] || fail "--help: status $code: $out"
out=$(headless --version 2>&1); code=$?
[ "$code" = 0 ] && [[ "$out" =~ ^brisvane\ [0-9] ]] || fail "--version: status $code: $out"

# Bad arguments: one line naming the problem, status 2, no window needed.
while IFS='|' read -r expected args; do
  # shellcheck disable=SC2086 # the table's arguments are split on purpose
  err=$(cd "$work" && headless $args 2>&1 >/dev/null); code=$?
  lines=$(printf '%s\n' "$err" | wc -l)
  if [ "$code" != 2 ] || [ "$lines" != 1 ] || [[ "$err" != "brisvane: $expected"* ]]; then
    fail "'$args': status $code, standard error: $err"
  fi
done <<'TABLE'
unknown argument '--bogus'|--bogus
give two folders or two files to compare, not 1 path|L
give two folders or two files to compare, not 3 paths|L R file.txt
cannot use 'missing': No such file or directory|missing R
'L' is a folder and 'file.txt' is a file|L file.txt
--levels takes a number from 0 to 8|--levels 9 L R
--levels takes a number from 0 to 8|--levels x L R
--filespec needs a value|L R --filespec
TABLE

# As git's difference tool. `brisvane` in PATH is the real program; the
# wrapper notes its process so the test can end it as a session would.
if ! command -v git >/dev/null; then
  echo "git is not installed: the difftool part is skipped"
else
  mkdir -p "$work/bin"
  cat >"$work/bin/brisvane" <<WRAP
#!/usr/bin/env bash
"$program" -platform offscreen "\$@" &
echo \$! >"$work/running.pid"
wait \$!
WRAP
  chmod +x "$work/bin/brisvane"
  # No skin notice: the window starts at once.
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Holtmere\\Brisvane\\TfrmSkinMsg]\n"DontShow"=dword:00000001\n\n' \
    >"$XDG_CONFIG_HOME/Holtmere/Brisvane.reg"
  repo="$work/repo"
  git init -q "$repo"
  git -C "$repo" config user.email test@example.invalid
  git -C "$repo" config user.name Test
  printf 'one\ntwo\n' >"$repo/modified.txt"
  echo gone >"$repo/removed.txt"
  printf 'alpha\nbeta\ngamma\n' >"$repo/old-name.txt"
  git -C "$repo" add . && git -C "$repo" commit -qm first
  printf 'one\nTWO\n' >"$repo/modified.txt"
  git -C "$repo" rm -q removed.txt
  git -C "$repo" mv old-name.txt new-name.txt
  echo new >"$repo/added.txt" && git -C "$repo" add added.txt
  # The two lines of the README.
  git -C "$repo" config difftool.brisvane.cmd 'brisvane --subdirs "$LOCAL" "$REMOTE"'
  git -C "$repo" config difftool.brisvane.trustExitCode true

  # Runs a git difftool command in the background; once brisvane has been up
  # for two seconds it gets SIGTERM. Prints git's exit status.
  run_difftool() {
    rm -f "$work/running.pid"
    (cd "$repo" && PATH="$work/bin:$PATH" git difftool --no-prompt --tool=brisvane "$@") >"$work/git.out" 2>&1 &
    local git_pid=$! waited=0
    while [ ! -s "$work/running.pid" ] && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
    # The main window unpacks the skins into the temporary folder before
    # it shows; the text comparison alone does not.
    if [ "$1" = --dir-diff ]; then
      while { [ ! -d "$TMPDIR/qb_skins" ] || pgrep -f "brisvane-skins .*$work" >/dev/null; } &&
        [ $waited -lt 600 ]; do
        sleep 0.1; waited=$((waited + 1))
      done
    fi
    sleep 3
    [ -s "$work/running.pid" ] && kill -TERM "$(cat "$work/running.pid")"
    wait "$git_pid"
    echo $?
  }
  code=$(run_difftool --dir-diff HEAD)
  [ "$code" = 0 ] || fail "git difftool --dir-diff: status $code: $(cat "$work/git.out")"
  # The window compared git's two folders: both are in the saved history.
  history=$(grep -A1 'cboDir1\\Items\]' "$XDG_CONFIG_HOME/Holtmere/Brisvane.reg" | tail -n 1)
  decoded=""
  for byte in $(printf '%s' "${history#*hex:}" | tr ',' ' '); do
    [ "$byte" = 00 ] || decoded+=$(printf "\\x$byte")
  done
  [[ "$decoded" == *git-difftool*/left/* ]] || fail "the left folder of git difftool -d is not in the history: $decoded"

  # One file at a time: the text comparison, including a file git shows
  # against /dev/null.
  code=$(run_difftool HEAD -- modified.txt)
  [ "$code" = 0 ] || fail "git difftool FILE: status $code: $(cat "$work/git.out")"
  code=$(run_difftool HEAD -- removed.txt)
  [ "$code" = 0 ] || fail "git difftool on a removed file: status $code: $(cat "$work/git.out")"
fi

[ "$failures" = 0 ] && echo "command line: all checks passed"
exit $((failures > 0))
