#!/bin/sh
# Builds the version-reader fuzz target (fuzz/CMakeLists.txt) with clang in
# its own build folder and runs it. Needs Debian's clang and
# libclang-rt-14-dev; the normal build does not use this.
#
#   fuzz/run-version-fuzz.sh [seconds] [work folder]
#
# The corpus starts from the committed test fixtures and grows in the work
# folder; crashes are written there as crash-* files.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
seconds=${1:-600}
work=${2:-${TMPDIR:-/tmp}/brisvane-version-fuzz}
build=${FUZZ_BUILD_DIR:-$repo/build-fuzz}

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DBRISVANE_BUILD_UI=OFF -DBRISVANE_BUILD_TESTS=OFF -DBRISVANE_BUILD_BENCH=OFF
cmake --build "$build" --target version_fuzz

mkdir -p "$work/corpus"
cp "$repo"/tests/tools/fixtures/*.exe "$repo"/tests/tools/fixtures/*.dll "$work/corpus/"
cd "$work"
exec "$build/fuzz/version_fuzz" -jobs=1 -workers=1 -max_total_time="$seconds" -max_len=8192 \
  -timeout=5 -rss_limit_mb=1024 -artifact_prefix="$work/" corpus
