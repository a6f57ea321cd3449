#!/usr/bin/env bash
# A suite's report in a real headless browser: the index links one page per script, and each
# page's movie (--movie) loads and plays for the script's game time within one movie frame.
# Usage: suite_movie_in_browser.sh PROGRAM BROWSER WORK_FOLDER EXAMPLES_FOLDER
set -euo pipefail
examples=$4
# shellcheck source=browser_test_setup.sh
source "$(dirname "$0")/browser_test_setup.sh"

"$program" run "$examples" -j 3 --out "$work/out" --report --movie run.mp4 \
  >"$work/suite.log" 2>&1 || {
  echo "the suite failed:" >&2
  cat "$work/suite.log" >&2
  exit 1
}
browser_dom index "file://$work/out/index.html" >"$work/index.html"
pages=$(grep -o 'href="[^"]*/report.html"' "$work/index.html" | sed 's/href="\(.*\)"/\1/')
count=$(wc -w <<<"$pages")
expected=$(ls "$examples"/*.txt | wc -l)
if [ "$count" -ne "$expected" ]; then
  echo "the index links $count pages, not $expected" >&2
  exit 1
fi
for page in $pages; do
  folder=$(dirname "$page")
  # The game time of the whole run: each process's clock to its restart, then the last one's.
  game=$(sed -n 's/^{"t":\([0-9.e+-]*\),.*"type":"\(restart\|end\)".*/\1/p' \
    "$work/out/$folder/trace.jsonl" | awk '{ s += $1 } END { printf "%.6f", s }')
  browser_dom "$folder" "file://$work/out/$page" --autoplay-policy=no-user-gesture-required \
    >"$work/$folder.html"
  played_video "$work/$folder.html" "the page $page"
  if ! awk -v d="$duration" -v g="$game" 'BEGIN { x = d - g; if (x < 0) x = -x; exit !(x <= 1 / 30) }'; then
    echo "$page: the browser reads $duration s of movie; the game time is $game s" >&2
    exit 1
  fi
  echo "$page: its movie plays in $browser, $duration s for $game s of game time"
done
