#!/usr/bin/env bash
# Builds the benchmarks in the default (optimised) build and runs each of them. Extra arguments
# go to every benchmark program, for instance --benchmark_repetitions=5 or a --benchmark_filter.
# Timings depend on the machine and on what else runs on it: read them, do not gate on them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset default >/dev/null)
names=()
for src in "$root"/bench/*.cpp; do
  names+=("$(basename "$src" .cpp)")
done
cmake --build "$root/build/default" -j"$(nproc)" --target "${names[@]}"
for name in "${names[@]}"; do
  echo "=== $name"
  "$root/build/default/bench/$name" "$@"
done
