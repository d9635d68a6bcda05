#!/usr/bin/env bash
# Configures and builds Tavdesk (Release with debug info; a warning is an error) in ./build.
# With TAVDESK_SANITIZE=1 (as CI asks) it builds in ./build-asan instead, with the address
# and undefined-behaviour sanitizers, optimised a little less and with line tables only:
# the sanitizers' reports name file and line, and the build takes far less time than a
# full debug build.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${TAVDESK_SANITIZE:-0}" = 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVDESK_SANITIZE=ON -DTAVDESK_WERROR=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
  cmake --build build-asan -j"$(nproc)"
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVDESK_WERROR=ON >/dev/null
  cmake --build build -j"$(nproc)"
fi
