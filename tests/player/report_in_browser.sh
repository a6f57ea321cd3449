#!/usr/bin/env bash
# Opens the report page of a run in a real headless browser and reads the page as the browser
# built it: every picture loaded, and the failed check is shown as failed. Then takes a shot
# away to see the page notice a picture that does not load.
# Usage: report_in_browser.sh PROGRAM BROWSER WORK_FOLDER
set -euo pipefail
# shellcheck source=browser_test_setup.sh
source "$(dirname "$0")/browser_test_setup.sh"

cat >"$work/script.txt" <<'SCRIPT'
goto HelloWorld
wait 1
shot shots/menu.png
expect-scene HelloWorld
shot "shots/second shot.png"
expect-scene level_screen
SCRIPT

status=0
"$program" run "$work/script.txt" --out "$work/out" --report >"$work/run.log" 2>&1 || status=$?
if [ "$status" -ne 1 ]; then
  echo "the run should fail its last check (exit 1), it gave $status" >&2
  cat "$work/run.log" >&2
  exit 1
fi

dom() {
  browser_dom "$1" "file://$work/out/report.html"
}

expect() {
  if ! grep -qF -- "$2" "$1"; then
    echo "not in the page as the browser built it: $2" >&2
    exit 1
  fi
}

dom whole >"$work/whole.html"
expect "$work/whole.html" 'data-images="2"'
expect "$work/whole.html" 'data-broken-images="0"'
expect "$work/whole.html" 'data-result="failed"'
expect "$work/whole.html" '<tr class="step failed" data-line="6" data-verdict="failed">'
expect "$work/whole.html" '<td class="verdict">failed</td>'
expect "$work/whole.html" '<tr class="step passed" data-line="4" data-verdict="passed">'

rm "$work/out/shots/second shot.png"
dom broken >"$work/broken.html"
expect "$work/broken.html" 'data-broken-images="1"'
expect "$work/broken.html" '1 of 2 pictures could not be loaded'
echo "the report loads in $browser with every picture, and shows the failed check as failed"
