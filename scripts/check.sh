#!/usr/bin/env bash
# The checks CI runs beside the build: every source formatted as .clang-format says, and
# every file of the tree compiled by clang as well (syntax and warnings only, from the
# compile commands of the build: ./build, or ./build-asan with TAVDESK_SANITIZE=1; run
# scripts/build.sh first). `check.sh format` or `check.sh clang` runs one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
dir=build
if [ "${TAVDESK_SANITIZE:-0}" = 1 ]; then
  dir=build-asan
fi

if [ "$what" = all ] || [ "$what" = format ]; then
  echo "== clang-format"
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
fi

if [ "$what" = all ] || [ "$what" = clang ]; then
  echo "== clang"
  python3 scripts/clangcheck.py "$dir/compile_commands.json"
fi
