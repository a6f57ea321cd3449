#!/usr/bin/env bash
# The long runs at length (the test command runs them bounded): 1000 kills of the game while it
# plays the unlock paths and saves, an hour of simulated random play on each activity and on the
# front screens under AddressSanitizer + UBSan (the areas in parallel, SOAK_JOBS at once) and the
# soak's reward thread under ThreadSanitizer, the demo tour over every hostile asset folder, and
# every fuzz target for a while. Figures are printed as "[kill]", "[soak]" and "[fuzz]" lines,
# with the wall time of each part.
# FUZZ_SECONDS=0 leaves the fuzzing out.
#   KILLS=1000 SOAK_SECONDS=3600 TSAN_SOAK_SECONDS=360 SEED=1 SOAK_JOBS=4 FUZZ_SECONDS=300 \
#     bash scripts/long.sh
set -euo pipefail
cd "$(dirname "$0")/.."

kills=${KILLS:-1000}
soak=${SOAK_SECONDS:-3600}
tsan_soak=${TSAN_SOAK_SECONDS:-$((soak / 10))}
seed=${SEED:-1}
soak_jobs=${SOAK_JOBS:-4}
fuzz=${FUZZ_SECONDS:-300}
jobs=${BUILD_JOBS:-$(nproc)}
areas="front spa makeup dressup"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1"

bash scripts/install-deps.sh
for preset in asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" --target soak_tests
done
cmake --build --preset asan -j"$jobs" --target player_tests

# soak PRESET SECONDS: every area for SECONDS simulated seconds, SOAK_JOBS areas at once; each
# activity also as one visit of SECONDS.
soak() {
  local preset=$1 seconds=$2 failed=0 area
  # shellcheck disable=SC2086
  printf '%s\n' $areas | xargs -P "$soak_jobs" -I{} bash -c \
    'VELLUMIRE_SOAK_SECONDS=$1 VELLUMIRE_SOAK_SEED=$2 "build/$3/tests/soak/soak_tests" \
       --gtest_filter="Areas/MonkeySoak.*/{}:Activities/LongVisit.*/{}" >"$4/{}.log" 2>&1; \
       echo $? >"$4/{}.status"' \
    _ "$seconds" "$seed" "$preset" "$logs" || true
  for area in $areas; do
    grep -E '^\[soak\]|^\[  (FAILED|     OK) \]|ERROR: |WARNING: ThreadSanitizer|runtime error' \
      "$logs/$area.log" || true
    if [ "$(cat "$logs/$area.status" 2>/dev/null || echo 1)" != 0 ]; then
      echo "--- $area failed ($preset):"
      cat "$logs/$area.log"
      failed=1
    fi
  done
  return $failed
}

status=0
start=$SECONDS
echo "=== kills: $kills (asan)"
VELLUMIRE_KILLS=$kills VELLUMIRE_KILL_SEED=$seed \
  build/asan/tests/soak/soak_tests --gtest_filter='KillTest.*' || status=1
echo "=== kills took $((SECONDS - start)) s"

start=$SECONDS
echo "=== soak: $soak simulated seconds per area, seed $seed, $soak_jobs at once (asan)"
soak asan "$soak" || status=1
echo "=== soak took $((SECONDS - start)) s"

echo "=== hostile asset folders: every row over the whole demo tour (asan)"
VELLUMIRE_HOSTILE_ALL_ROWS=1 \
  build/asan/tests/player/player_tests --gtest_filter='FullTour/HostileAssets.*' || status=1

start=$SECONDS
echo "=== soak under ThreadSanitizer: $tsan_soak simulated seconds per area"
soak tsan "$tsan_soak" || status=1
echo "=== tsan soak took $((SECONDS - start)) s"

if [ "$fuzz" -gt 0 ] && [ -x scripts/fuzz.sh ]; then
  echo "=== fuzzing: $fuzz s per target"
  bash scripts/fuzz.sh "$fuzz" || status=1
fi
exit $status
