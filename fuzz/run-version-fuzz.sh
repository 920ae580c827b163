#!/bin/sh
# Builds the version-reader fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it. Needs Debian's clang and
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
cxx=${CXX_FUZZ:-clang++}

mkdir -p "$work/corpus"
cp "$repo"/tests/tools/fixtures/*.exe "$repo"/tests/tools/fixtures/*.dll "$work/corpus/"

"$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$repo/src" \
  "$here/version_fuzz.cpp" \
  "$repo/src/tools/Version.cpp" "$repo/src/tools/VersionResource.cpp" \
  "$repo/src/tools/PeResources.cpp" "$repo/src/tools/ByteSource.cpp" \
  "$repo/src/engine/RegularFile.cpp" \
  -o "$work/version_fuzz"

cd "$work"
exec ./version_fuzz -jobs=1 -workers=1 -max_total_time="$seconds" -max_len=8192 \
  -timeout=5 -rss_limit_mb=1024 -artifact_prefix="$work/" corpus
