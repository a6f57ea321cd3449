#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SEEDS SECONDS [RANDOM_SEED]: runs a libFuzzer target for SECONDS over a
# working copy of its seed corpus (the seeds in the repository stay as they are) and prints one
# "[fuzz]" line with the inputs it ran. A crash leaves its input as crash-* in the working folder
# and fails. With RANDOM_SEED the fuzzer's mutations follow that seed (the bounded runs of the test
# suite), so a run explores the same inputs each time; without it every run explores anew.
set -euo pipefail
fuzzer=$1 seeds=$2 seconds=$3 random_seed=${4:-}
name=$(basename "$fuzzer")
work=$(pwd)/$name-work
mkdir -p "$work"
log=$(mktemp)
status=0
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/" ${random_seed:+-seed="$random_seed"} "$work" "$seeds" >"$log" 2>&1 || status=$?
runs=$(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$log" | grep -Eo '[0-9]+$' || echo "?")
echo "[fuzz] $name: $runs inputs in $seconds s (status $status)"
if [ "$status" -ne 0 ]; then
  tail -60 "$log"
fi
rm -f "$log"
exit "$status"
