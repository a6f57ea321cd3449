#!/usr/bin/env bash
# The same trace on every platform: builds the headless runner for x86-64 (GCC with libstdc++,
# Clang with libc++), aarch64 (GCC, and Clang against the cross libstdc++, run under qemu) and
# wasm32 (emscripten, run under Node), runs every golden script (tests/golden/*.txt) and the demo
# tour's script (player/demo_tour.txt) on each, and compares byte for byte:
#   - the x86-64 GCC runs of the scripts as they are: the golden tests hold (golden_tests) and the
#     tour's trace has the stored checksum (tests/player/demo_tour_trace.checksum);
#   - every platform's run of each script without its shots (the lines turned into comments: the
#     targets draw nothing) against that reference run: the trace equal to the reference's with
#     its shot events left out, every dump and the settings file equal to the reference's.
# Then the unit suites of the aarch64 build run under qemu (QEMU_SUITES=0 leaves them out).
# EXTRA_PLATFORM="NAME|COMPILER|COMMAND" adds a runner built by hand to the table, e.g. a build
# with contraction on, to see the check catch it.
# Prints a table platform x compiler x script -> identical/differs; exits 1 on any difference or
# failure.
#   bash scripts/cross_check.sh            (BUILD_JOBS=N, default nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${BUILD_JOBS:-$(nproc)}
qemu_suites=${QEMU_SUITES:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cross_root=/usr/aarch64-linux-gnu

# shellcheck source=scripts/build_settings.sh
source scripts/build_settings.sh
# build PRESET TARGET...: configures and builds the targets of one preset, with its time.
build() {
  local preset=$1 start=$SECONDS
  shift
  echo "=== build: $preset ($*)"
  # shellcheck disable=SC2046
  cmake --preset "$preset" $(generator_args "$preset") "${configure_args[@]}" >/dev/null
  cmake --build "build/$preset" -j"$jobs" --target "$@"
  echo "=== $preset built in $((SECONDS - start)) s"
}

build default vellumire golden_tests
build clang-libcxx-player vellumire
build aarch64 vellumire all
build aarch64-clang vellumire
build wasm32 vellumire

# name|compiler|command prefix
platforms=(
  "x86-64|GCC 12, libstdc++|build/default/player/vellumire"
  "x86-64|Clang 14, libc++|build/clang-libcxx-player/player/vellumire"
  "aarch64 (qemu)|GCC 12, libstdc++|qemu-aarch64 -L $cross_root build/aarch64/player/vellumire"
  "aarch64 (qemu)|Clang 14, libstdc++|qemu-aarch64 -L $cross_root build/aarch64-clang/player/vellumire"
  "wasm32 (node)|emscripten 3.1.6, libc++|node --no-experimental-fetch build/wasm32/player/vellumire.js"
)
if [ -n "${EXTRA_PLATFORM:-}" ]; then
  platforms+=("$EXTRA_PLATFORM")
fi

# The scripts: the golden sessions and the demo tour, as they are and without their shots (the
# lines kept as comments, so that every other line keeps its number).
scripts=()
for golden in tests/golden/*.golden; do
  scripts+=("$(basename "$golden" .golden)|${golden%.golden}.txt")
done
scripts+=("demo_tour|player/demo_tour.txt")
mkdir -p "$work/scripts"
for entry in "${scripts[@]}"; do
  name=${entry%%|*}
  sed 's/^\([[:space:]]*\)shot /\1# (left out here) shot /' "${entry#*|}" >"$work/scripts/$name.txt"
done

status=0
rows=()
start=$SECONDS

# The reference: x86-64 GCC, the scripts as they are.
echo "=== reference: x86-64 GCC (golden tests, the tour's stored checksum)"
reference_ok=1
if ! build/default/tests/golden/golden_tests --gtest_brief=1 >"$work/golden.log" 2>&1; then
  cat "$work/golden.log"
  reference_ok=0
fi
for entry in "${scripts[@]}"; do
  name=${entry%%|*}
  code=0
  build/default/player/vellumire run "${entry#*|}" --out "$work/reference/$name" \
    >"$work/reference-$name.log" 2>&1 || code=$?
  echo "$code" >"$work/reference/$name.exit"
  if [ ! -f "$work/reference/$name/trace.jsonl" ]; then
    echo "--- the reference run of $name wrote no trace:"
    cat "$work/reference-$name.log"
    reference_ok=0
    continue
  fi
  grep -v '"type":"shot"' "$work/reference/$name/trace.jsonl" >"$work/reference/$name.trace" || true
done
tour_sum=$(python3 -c 'import sys, zlib
d = open(sys.argv[1], "rb").read()
print("crc32 %08x bytes %d" % (zlib.crc32(d), len(d)))' "$work/reference/demo_tour/trace.jsonl")
stored_sum=$(tr -d '\r\n' <tests/player/demo_tour_trace.checksum)
if [ "$tour_sum" != "$stored_sum" ]; then
  echo "--- the demo tour's trace is \"$tour_sum\", its stored checksum \"$stored_sum\""
  reference_ok=0
fi
if [ "$reference_ok" -eq 1 ]; then
  rows+=("x86-64|GCC 12, libstdc++ (scripts with shots)|goldens and tour checksum|identical")
else
  rows+=("x86-64|GCC 12, libstdc++ (scripts with shots)|goldens and tour checksum|DIFFERS")
  status=1
fi

# same NAME OUT: whether the shot-free run in OUT matches the reference of NAME; the first
# differences into the log.
same() {
  local name=$1 out=$2 ref=$work/reference/$1 ok=0 file
  if ! cmp -s "$ref.trace" "$out/trace.jsonl"; then
    echo "--- $name: the trace differs from the reference's:"
    diff "$ref.trace" "$out/trace.jsonl" | head -6 || true
    ok=1
  fi
  for file in "$ref"/*; do
    case $file in *.png | */trace.jsonl | *.mp4 | *.webm) continue ;; esac
    if ! cmp -s "$file" "$out/$(basename "$file")"; then
      echo "--- $name: $(basename "$file") differs from the reference's"
      ok=1
    fi
  done
  return $ok
}

for platform in "${platforms[@]}"; do
  IFS='|' read -r where compiler command <<<"$platform"
  echo "=== $where, $compiler"
  for entry in "${scripts[@]}"; do
    name=${entry%%|*}
    out=$work/runs/$(echo "$where $compiler" | tr -c 'a-zA-Z0-9' '_')/$name
    result=identical
    mkdir -p "$(dirname "$out")"
    code=0
    # shellcheck disable=SC2086
    $command run "$work/scripts/$name.txt" --out "$out" >"$out.log" 2>&1 || code=$?
    if [ "$code" != "$(cat "$work/reference/$name.exit" 2>/dev/null)" ]; then
      echo "--- $name exited with $code, the reference with $(cat "$work/reference/$name.exit" 2>/dev/null):"
      tail -5 "$out.log"
      result=DIFFERS
    fi
    if [ ! -f "$out/trace.jsonl" ]; then
      echo "--- $name did not run:"
      cat "$out.log"
      result=DIFFERS
    elif ! same "$name" "$out"; then
      result=DIFFERS
    fi
    [ "$result" = identical ] || status=1
    rows+=("$where|$compiler|$name|$result")
  done
done
echo "=== the runs took $((SECONDS - start)) s"

if [ "$qemu_suites" = 1 ]; then
  start=$SECONDS
  echo "=== the aarch64 unit suites under qemu"
  if ctest --preset aarch64 -j"$((jobs + 1))" --timeout 900 >"$work/qemu.log" 2>&1; then
    rows+=("aarch64 (qemu)|GCC 12, libstdc++|unit suites: $(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$work/qemu.log" | sed 's/.* out of /all /') passed|passed")
  else
    grep -E 'tests failed|\(Failed\)|\*\*\*' "$work/qemu.log" || cat "$work/qemu.log"
    rows+=("aarch64 (qemu)|GCC 12, libstdc++|unit suites|FAILED")
    status=1
  fi
  echo "=== the qemu suites took $((SECONDS - start)) s"
fi

echo "=== the same trace everywhere"
printf '%-16s %-44s %-28s %s\n' platform compiler script result
for row in "${rows[@]}"; do
  IFS='|' read -r where compiler name result <<<"$row"
  printf '%-16s %-44s %-28s %s\n' "$where" "$compiler" "$name" "$result"
done
exit $status
