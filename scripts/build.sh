#!/usr/bin/env bash
# Configures and builds Tavdesk (Release with debug info; a warning is an error) in ./build.
# With TAVDESK_SANITIZE=1 (as CI asks) it builds in ./build-asan instead, with the address
# and undefined-behaviour sanitizers, optimised a little less and with line tables only:
# the sanitizers' reports name file and line, and the build takes far less time than a
# full debug build. A new build folder is built by Ninja, which starts the next file at once
# where make first walks every target's own makefile; a folder made before keeps the
# generator it was made with.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVDESK_WERROR=ON)
if [ "${TAVDESK_SANITIZE:-0}" = 1 ]; then
  dir=build-asan
  options+=(-DTAVDESK_SANITIZE=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
fi
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  options+=(-G Ninja)
fi
cmake -S . -B "$dir" "${options[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
