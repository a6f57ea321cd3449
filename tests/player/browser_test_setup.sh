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
