#!/usr/bin/env bash
# Rewrites the golden files of the scripted sessions (tests/golden/*.golden) from the current
# build, for a behaviour change made on purpose. Look at `git diff tests/golden/` afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j6 --target golden_tests
VELLUMIRE_UPDATE_GOLDENS=1 ./build/default/tests/golden/golden_tests --gtest_filter='Sessions/*'
git status --short tests/golden/
