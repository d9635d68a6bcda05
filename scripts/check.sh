#!/usr/bin/env bash
# The checks CI runs beside the build: every source formatted as .clang-format says, and
# every file of the tree compiled by clang as well (syntax and warnings only, from the
# compile commands of ./build: run scripts/build.sh first).
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== clang"
python3 scripts/clangcheck.py build/compile_commands.json
