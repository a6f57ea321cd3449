#!/usr/bin/env bash
# Builds the browser version (the wasm32 preset's page) and serves it on 127.0.0.1.
# Usage: bash scripts/web.sh [--port N] [--assets DIR] [--no-serve]
#   --port N      the port to serve on (default 8080)
#   --assets DIR  real art and sound files, served beside the page as assets/ (placeholders for
#                 every image that is not there)
#   --no-serve    build only
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
assets=""
serve=1
while [ $# -gt 0 ]; do
  case $1 in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    --assets) assets=${2:?--assets needs a folder}; shift 2 ;;
    --assets=*) assets=${1#--assets=}; shift ;;
    --no-serve) serve=0; shift ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: --port $port is not a port number (1 to 65535)" >&2
  exit 2
fi
if [ -n "$assets" ] && [ ! -d "$assets" ]; then
  echo "web.sh: --assets $assets is not a folder" >&2
  exit 2
fi

bash scripts/install-deps.sh
export NODE_PATH=/usr/share/nodejs
# shellcheck source=scripts/build_settings.sh
source scripts/build_settings.sh
cmake --preset wasm32 $(generator_args wasm32) >/dev/null
cmake --build --preset wasm32 --target vellumire_web -j"$(nproc)"
site=build/wasm32/web
rm -f "$site/assets"
if [ -n "$assets" ]; then
  ln -s "$(cd "$assets" && pwd)" "$site/assets"
fi
if [ "$serve" -eq 0 ]; then
  echo "the page is in $site"
  exit 0
fi
echo "Vellumire in the browser: http://127.0.0.1:$port/  (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
