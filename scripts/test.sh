#!/usr/bin/env bash
# Builds everything and runs the whole test suite through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
# Warnings are errors here, as in CI.
BRISVANE_WERROR=ON bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j"${JOBS:-$(nproc)}" "$@"
