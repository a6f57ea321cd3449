#!/usr/bin/env bash
# Builds the Release preset, runs every benchmark and prints one table: each figure, its value,
# its target and the ratio to its floor where it has one, and the machine's core count. Extra
# arguments go to every benchmark program (for instance --benchmark_repetitions=5); JOBS sets
# the build's parallel jobs (default: every core). The reports stay in build/release/bench/
# reports/. Timings depend on the machine and on what else runs on it: read them, do not gate on
# them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"

bash "$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset release >/dev/null)
names=()
for src in "$root"/bench/*.cpp; do
  names+=("$(basename "$src" .cpp)")
done
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${names[@]}" bench_table >/dev/null
reports="$build/bench/reports"
mkdir -p "$reports"
for name in "${names[@]}"; do
  echo "=== $name" >&2
  # Repetitions of a program's benchmarks run in turns, so that a figure and its floor meet the
  # same moods of a shared machine.
  "$build/bench/$name" --benchmark_out="$reports/$name.json" --benchmark_out_format=json \
    --benchmark_enable_random_interleaving=true "$@" >&2
done
"$build/bench/bench_table" "$reports"/*.json
