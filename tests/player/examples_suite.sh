#!/usr/bin/env bash
# The example scripts of docs/examples/ as one suite: three at once, one index page, one JUnit
# result that a JUnit reader accepts with one suite per script, named by its file.
# Usage: examples_suite.sh PROGRAM PYTHON EXAMPLES_FOLDER WORK_FOLDER
set -euo pipefail
program=$1
python=$2
examples=$3
work=$4
rm -rf "$work"
mkdir -p "$work"

"$program" run "$examples" -j 3 --out "$work/out" --report --junit "$work/junit.xml" \
  >"$work/suite.log" 2>&1 || {
  echo "the suite of the examples failed:" >&2
  cat "$work/suite.log" >&2
  exit 1
}
names=()
for script in "$examples"/*.txt; do
  names+=("$script")
  page="$work/out/$(basename "$script" .txt)/report.html"
  if [ ! -s "$page" ]; then
    echo "no report page for $script ($page)" >&2
    exit 1
  fi
  if ! grep -q "href=\"$(basename "$script" .txt)/report.html\"" "$work/out/index.html"; then
    echo "the index does not link $page" >&2
    exit 1
  fi
done
"$python" "$(dirname "$0")/junit_reader.py" "$work/junit.xml" "${names[@]}"
grep -q "suite: ${#names[@]} scripts, ${#names[@]} passed, 0 failed" "$work/suite.log" || {
  echo "the suite's summary is not the examples' count:" >&2
  cat "$work/suite.log" >&2
  exit 1
}
