#!/usr/bin/env bash
# install_test.sh PYTHON PACKAGE_DIR PLAYER WORK_DIR: installs the package with pip into a new
# virtual environment in WORK_DIR and runs its examples there, the plugin loaded by its entry
# point (no -p, no PYTHONPATH).
set -euo pipefail
python=$1 package=$2 player=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
# pip builds in the folder it is given: a copy keeps the source tree clean.
cp -r "$package" "$work/src"
rm -rf "$work/src/build" "$work/src"/*.egg-info
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-index --no-build-isolation "$work/src"
cd "$work"
unset PYTHONPATH
# The package imported is the installed one.
"$work/venv/bin/python" -c 'import sys, vellumire; sys.exit(0 if vellumire.__file__.startswith(sys.argv[1]) else 1)' "$work/venv"
"$work/venv/bin/python" -m pytest -p no:cacheprovider -q --vellumire "$player" \
  --vellumire-keep "$work/failed" "$work/src/examples"
