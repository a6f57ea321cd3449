#!/usr/bin/env bash
# The long runs at length (the test command runs them bounded): 1000 kills of the game while it
# saves, an hour of simulated random play on each activity and on the front screens under
# AddressSanitizer + UBSan and the soak's reward thread under ThreadSanitizer, the demo tour over
# every hostile asset folder, and every fuzz target for a while. Figures are printed as "[kill]",
# "[soak]" and "[fuzz]" lines.
#   KILLS=1000 SOAK_SECONDS=3600 SEED=1 FUZZ_SECONDS=300 bash scripts/long.sh
set -euo pipefail
cd "$(dirname "$0")/.."

kills=${KILLS:-1000}
soak=${SOAK_SECONDS:-3600}
seed=${SEED:-1}
fuzz=${FUZZ_SECONDS:-300}
jobs=$(nproc)

bash scripts/install-deps.sh
for preset in asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" --target soak_tests
done
cmake --build --preset asan -j"$jobs" --target player_tests

echo "=== kills: $kills (asan)"
VELLUMIRE_KILLS=$kills VELLUMIRE_KILL_SEED=$seed \
  build/asan/tests/soak/soak_tests --gtest_filter='KillTest.*'
echo "=== soak: $soak simulated seconds per area, seed $seed (asan)"
VELLUMIRE_SOAK_SECONDS=$soak VELLUMIRE_SOAK_SEED=$seed \
  build/asan/tests/soak/soak_tests --gtest_filter='Areas/MonkeySoak.*'
echo "=== hostile asset folders: every row over the whole demo tour (asan)"
VELLUMIRE_HOSTILE_ALL_ROWS=1 \
  build/asan/tests/player/player_tests --gtest_filter='FullTour/HostileAssets.*'
echo "=== soak under ThreadSanitizer: $((soak / 10)) simulated seconds per area"
VELLUMIRE_SOAK_SECONDS=$((soak / 10)) VELLUMIRE_SOAK_SEED=$seed \
  build/tsan/tests/soak/soak_tests --gtest_filter='Areas/MonkeySoak.*'
if [ -x scripts/fuzz.sh ]; then
  echo "=== fuzzing: $fuzz s per target"
  bash scripts/fuzz.sh "$fuzz"
fi
