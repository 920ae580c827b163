#!/usr/bin/env bash
# Builds everything and runs the whole test suite through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
# Warnings are errors here, as in CI (and in the set-up command, so nothing
# is built twice). Root is needed only to install what is missing.
BRISVANE_WERROR=ON bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j"${JOBS:-$(nproc)}" "$@"
