#!/usr/bin/env bash
# Sourced by the tests that open a page in a real headless browser. Takes the test's arguments
# PROGRAM BROWSER WORK_FOLDER into $program, $browser and $work, checks that the browser is
# there and empties the work folder.
program=$1
browser=$2
work=$3

if ! command -v "$browser" >/dev/null 2>&1; then
  echo "no browser '$browser': install it with scripts/install-deps.sh" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"

# browser_dom NAME URL [FLAG...]: prints the page at URL as the browser has it after loading
# (its scripts have run), with a profile of its own ($work/profile-NAME) and its messages in
# $work/browser-NAME.log.
browser_dom() {
  local name=$1 url=$2
  shift 2
  local flags=(--headless --disable-gpu --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$work/profile-$name"
    --virtual-time-budget=10000 --dump-dom "$@")
  if [ "$(id -u)" -eq 0 ]; then
    flags+=(--no-sandbox)
  fi
  timeout 120 "$browser" "${flags[@]}" "$url" 2>"$work/browser-$name.log"
}

# played_video HTML WHAT: the first <video> of the page dump HTML into $video and the length the
# browser read of its movie into $duration; fails the test, naming WHAT, when there is no video,
# the browser could not play it or told no length.
played_video() {
  local html=$1 what=$2
  video=$(grep -o '<video[^>]*>' "$html" | head -n 1 || true)
  if [ -z "$video" ]; then
    echo "$what has no <video> element" >&2
    exit 1
  fi
  if [[ "$video" == *data-broken* ]]; then
    echo "the browser could not play the movie of $what: $video" >&2
    exit 1
  fi
  duration=$(sed -n 's/.*data-duration="\([^"]*\)".*/\1/p' <<<"$video")
  if [ -z "$duration" ]; then
    echo "the browser told no length of the movie of $what: $video" >&2
    exit 1
  fi
}
