#!/usr/bin/env bash
# Builds the player and runs its demo tour headless on the built-in placeholder art. The trace,
# the shots, tour.png and report.html land in ./vellumire-out/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset default >/dev/null)
cmake --build "$root/build/default" -j"$(nproc)" --target vellumire
"$root/build/default/player/vellumire" "$@"
