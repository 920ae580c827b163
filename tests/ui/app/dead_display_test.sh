#!/usr/bin/env bash
# The program started with DISPLAY naming a server that is not there: one
# line on standard error and exit status 1, not Qt's lines and an abort.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:59317 HOME="$work" XDG_CONFIG_HOME="$work/c" \
  XDG_DATA_HOME="$work/d" TMPDIR="$work" "$program" 2>&1 >/dev/null)
code=$?
expected="brisvane: cannot open the display :59317 (no display server answers there)"
if [ "$code" != 1 ] || [ "$out" != "$expected" ]; then
  echo "FAIL: exit status $code, standard error:"; printf '%s\n' "$out"
  exit 1
fi
echo "dead display reported in one line"
