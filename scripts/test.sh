#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs the whole test suite twice with GCC:
# in the default build and in the AddressSanitizer + UndefinedBehaviorSanitizer build. Then the
# suites that call in from other threads (labelled "threads") and the bounded long runs (labelled
# "long": kills, soak with its reward thread) run again under ThreadSanitizer. Last, the suite
# once more built with Clang, and the game core alone built with Clang against libc++ (the
# phone's toolchain) with its launch check, and the libFuzzer targets run briefly under
# AddressSanitizer + UBSan. After the default build, the same trace on every platform
# (scripts/cross_check.sh: x86-64 GCC and Clang + libc++, aarch64 under qemu with its unit
# suites, wasm32 under Node). Ends with one pass/fail line per build.
#
# The browser page is built first (the wasm32 preset, Debian's emscripten) with its test's Node
# packages (npm ci, pinned by tests/web/package-lock.json). The whole suite runs in the sanitizer
# build. The tests that play the whole program with a real browser (labelled "browser") run
# there and not in the default build; the Clang build leaves out those and the long runs
# ("long"), which the GCC builds run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
# Test programs wait for files, pipes, child programs and the browser now and then: one more at
# once than there are processors keeps them busy. Not the fuzz targets, which run for a fixed time.
test_jobs=$((jobs + 1))
status=0
# shellcheck source=scripts/build_settings.sh
source scripts/build_settings.sh
summary=()

# suite NAME PRESET "BUILD ARGS" "CTEST ARGS" [TEST JOBS]: builds and tests one preset, adds its
# summary line.
suite() {
  local name=$1 preset=$2 build_args=$3 ctest_args=$4 ctest_jobs=${5:-$test_jobs}
  local log generator
  log=$(mktemp)
  generator=$(generator_args "$preset")
  echo "=== build: $name"
  # shellcheck disable=SC2086
  if ! { cmake --preset "$preset" $generator "${configure_args[@]}" >/dev/null && cmake --build --preset "$preset" -j"$jobs" $build_args; }; then
    summary+=("$name: FAILED (the build failed)")
    status=1
    rm -f "$log"
    return
  fi
  echo "=== tests: $name"
  local ok=1
  # shellcheck disable=SC2086
  ctest --preset "$preset" -j"$ctest_jobs" --timeout 900 $ctest_args 2>&1 | tee "$log" || ok=0
  local counts
  counts=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)
  local failed=${counts%% tests failed*}
  local total=${counts##* out of }
  if [ -z "$counts" ]; then
    summary+=("$name: FAILED (no test ran)")
    status=1
  elif [ "$ok" -eq 1 ] && [ "$failed" -eq 0 ]; then
    summary+=("$name: passed ($total tests)")
  else
    summary+=("$name: FAILED ($failed of $total tests failed)")
    status=1
  fi
  rm -f "$log"
}

# The browser page (the wasm32 preset's web/ folder) and the Node packages of its test, which the
# browser tests of the suites below play.
web_page() {
  echo "=== build: web page (wasm32)"
  if ! { cmake --preset wasm32 $(generator_args wasm32) >/dev/null &&
    cmake --build --preset wasm32 -j"$jobs" --target vellumire_web &&
    npm ci --prefix tests/web --no-audit --no-fund; }; then
    summary+=("web page: FAILED (the build or npm ci failed)")
    status=1
  fi
}

web_page
suite "default (no browser)" default "" "-LE browser"
echo "=== cross-platform traces"
cross_start=$SECONDS
if bash scripts/cross_check.sh; then
  summary+=("cross-platform traces: identical ($((SECONDS - cross_start)) s)")
else
  summary+=("cross-platform traces: FAILED (see the table above)")
  status=1
fi
suite asan asan "" ""
suite "tsan (threaded suites)" tsan "--target app_tests jni_tests soak_tests" "-L threads|long"
suite "clang (no browser, no long runs)" clang "" "-LE browser|long"
suite clang-libcxx clang-libcxx "" ""
suite "fuzz (8 s a target)" fuzz "--target fuzz_script fuzz_settings fuzz_particles fuzz_manifest fuzz_run" "-L fuzz" "$jobs"

echo "=== summary"
for line in "${summary[@]}"; do
  echo "$line"
done
exit $status
