#!/usr/bin/env bash
# Configures and builds Tavdesk in ./build (Release with debug info; a warning is an error).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVDESK_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
