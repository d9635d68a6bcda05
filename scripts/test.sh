#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (no display needed). With
# TAVDESK_SANITIZE=1 (as CI asks) the build and the run are the sanitizers' (build-asan):
# a bad address, a leak at exit or undefined behaviour fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
dir=build
if [ "${TAVDESK_SANITIZE:-0}" = 1 ]; then
  dir=build-asan
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
export QT_QPA_PLATFORM=offscreen
# One test works on each processor at a time (each takes a slot of "processors"); the tests
# that mostly wait (tests/CMakeLists.txt names them) run beside those, up to four at once.
processors=$(nproc)
spec=$(mktemp)
trap 'rm -f "$spec"' EXIT
printf '{"version": {"major": 1, "minor": 0}, "local": [{"processors": [{"id": "all", "slots": %d}]}]}\n' \
  "$processors" >"$spec"
ctest --test-dir "$dir" --output-on-failure -j"$((processors + 4))" --resource-spec-file "$spec"
