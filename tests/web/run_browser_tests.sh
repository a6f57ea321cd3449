#!/usr/bin/env bash
# Runs one of the browser page's test files: NODE PAGE_DIR PLAYER BROWSER WORK_FOLDER TEST_FILE.
set -euo pipefail
node=$1 page=$2 player=$3 browser=$4 work=$5 file=$6
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v "$node" >/dev/null 2>&1; then
  echo "no Node.js ('$node'): install it with scripts/install-deps.sh" >&2
  exit 1
fi
if [ ! -f "$page/index.html" ] || [ ! -f "$page/vellumire-core.wasm" ]; then
  echo "no built page in $page: build it with cmake --preset wasm32 && cmake --build --preset wasm32 --target vellumire_web" >&2
  exit 1
fi
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  echo "the test's Node packages are missing: npm ci --prefix $here" >&2
  exit 1
fi
if ! command -v "$browser" >/dev/null 2>&1; then
  echo "no browser '$browser': install it with scripts/install-deps.sh" >&2
  exit 1
fi
cd "$here"
VELLUMIRE_WEB_DIR=$page VELLUMIRE_PLAYER=$player VELLUMIRE_BROWSER=$(command -v "$browser") \
  VELLUMIRE_WORK=$work exec "$node" --test "$file"
