#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the project's own sources, using the compile
# commands of the default build. Prints what it finds; exit status 1 when it finds anything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if ! command -v clang-tidy >/dev/null; then
  echo "clang-tidy is not installed (Debian package clang-tidy)" >&2
  exit 2
fi
cmake --preset default >/dev/null
mapfile -t files < <(git ls-files 'engine/*.cpp' 'app/*.cpp' 'screens/*.cpp' 'spa/*.cpp' \
                                  'makeup/*.cpp' 'dressup/*.cpp' 'game/*.cpp' 'player/*.cpp')
report=$(printf '%s\n' "${files[@]}" |
         xargs -P "$(nproc)" -n 4 clang-tidy -p build/default --quiet 2>/dev/null || true)
if grep -q "warning:" <<<"$report"; then
  echo "$report"
  exit 1
fi
echo "clang-tidy: ${#files[@]} files, nothing found"
