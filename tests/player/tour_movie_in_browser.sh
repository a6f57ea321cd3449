#!/usr/bin/env bash
# Plays the demo tour's movie from its report page in a real headless browser: the page's
# <video> must load the movie, and the length the browser reads from it must be the tour's game
# time within one movie frame.
# Usage: tour_movie_in_browser.sh PROGRAM BROWSER WORK_FOLDER
set -euo pipefail
# shellcheck source=browser_test_setup.sh
source "$(dirname "$0")/browser_test_setup.sh"

"$program" --out "$work/out" >"$work/tour.log" 2>&1 || {
  echo "the tour failed:" >&2
  cat "$work/tour.log" >&2
  exit 1
}
if [ ! -s "$work/out/tour.mp4" ]; then
  echo "the tour wrote no tour.mp4" >&2
  exit 1
fi

# The game clock at the end of the tour: the "t" of the trace's last event.
game=$(tail -n 1 "$work/out/trace.jsonl" | sed -n 's/^{"t":\([0-9.e+-]*\),.*/\1/p')
if [ -z "$game" ]; then
  echo "no game time in the trace's last line" >&2
  exit 1
fi

browser_dom tour "file://$work/out/report.html" --autoplay-policy=no-user-gesture-required \
  >"$work/page.html"

played_video "$work/page.html" "the report"
case "$video" in
  *'src="tour.mp4"'*) ;;
  *) echo "the report's video is not tour.mp4: $video" >&2; exit 1 ;;
esac
# The video comes before the timeline on the page.
video_at=$(grep -bo '<video' "$work/page.html" | head -n 1 | cut -d: -f1)
timeline_at=$(grep -bo '<svg' "$work/page.html" | head -n 1 | cut -d: -f1 || true)
if [ -n "$timeline_at" ] && [ "$timeline_at" -lt "$video_at" ]; then
  echo "the timeline comes before the movie" >&2
  exit 1
fi
if ! awk -v d="$duration" -v g="$game" 'BEGIN { x = d - g; if (x < 0) x = -x; exit !(x <= 1 / 30) }'; then
  echo "the browser reads $duration s of movie; the tour's game time is $game s" >&2
  exit 1
fi
echo "the tour's movie plays in $browser: $duration s for $game s of game time"
