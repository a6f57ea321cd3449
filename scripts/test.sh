#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs the whole test suite twice with GCC:
# in the default build and in the AddressSanitizer + UndefinedBehaviorSanitizer build. Then the
# suites that call in from other threads (labelled "threads") run again under ThreadSanitizer.
# Last, the whole suite once more built with Clang, and the game core alone built with Clang
# against libc++ (the phone's toolchain) with its launch check.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
status=0
for preset in default asan; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  echo "=== tests: $preset"
  if ! ctest --preset "$preset" -j"$jobs" --timeout 900; then
    status=1
  fi
done

echo "=== build: tsan (threaded suites)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$jobs" --target app_tests jni_tests
echo "=== tests: tsan (threaded suites)"
if ! ctest --preset tsan -j"$jobs" --timeout 900 -L threads; then
  status=1
fi
for preset in clang clang-libcxx; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  echo "=== tests: $preset"
  if ! ctest --preset "$preset" -j"$jobs" --timeout 900; then
    status=1
  fi
done
exit $status
