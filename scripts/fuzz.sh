#!/usr/bin/env bash
# Runs every libFuzzer target (the script parser, whole script runs, the settings-file reader, the
# particle-definition reader, the asset manifest) for SECONDS each (default 300) under AddressSanitizer + UBSan, one
# after the other, and prints a "[fuzz]" line per target with the inputs it ran. A crash leaves
# its input in build/fuzz/fuzz/fuzz_NAME-work/crash-*; make it a regression case in the suite.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target fuzz_script fuzz_run fuzz_settings fuzz_particles fuzz_manifest
cd build/fuzz/fuzz
status=0
for name in script run settings particles manifest; do
  bash ../../../fuzz/run_fuzzer.sh "./fuzz_$name" "../../../fuzz/corpus/$name" "$seconds" || status=1
done
exit $status
