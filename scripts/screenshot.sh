#!/usr/bin/env bash
# Shows the main window on a sample comparison under Xvfb and saves a PNG.
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUT.png] [--skin NAME.skn] [--show selector|notice|help] [--crop 1]
#        [--exclude RULES] [--filter N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(realpath -m "${2:-brisvane-window.png}")
shift $(($# < 2 ? $# : 2))
cmake --build "$build" -j1 --target brisvane_screenshot >/dev/null

work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work"/left/docs "$work"/right/docs "$work"/home "$work"/config
for f in readme.txt notes.md build.log; do head -c $((RANDOM % 9000 + 100)) /dev/urandom >"$work/left/$f"; done
cp "$work/left/readme.txt" "$work/right/readme.txt"
head -c 4321 /dev/urandom >"$work/right/notes.md"
touch -d '2024-01-31 09:05:08' "$work/left/notes.md"
touch -d '2024-02-02 17:45:30' "$work/right/notes.md"
head -c 777 /dev/urandom >"$work/right/extra.dat"
for i in 1 2 3 4 5; do head -c $((i * 1500)) /dev/urandom >"$work/left/docs/chapter$i.txt"; done
cp -p "$work"/left/docs/chapter[1-3].txt "$work/right/docs/"
touch -d '2023-12-24 08:00:00' "$work/right/docs/chapter3.txt"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x700x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
HOME="$work/home" XDG_CONFIG_HOME="$work/config" TMPDIR="$work" DISPLAY="$display" \
  "$build/brisvane_screenshot" "$work/left" "$work/right" "$out" "$@"
echo "saved $out"
