#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavdesk on its default home.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
TAVDESK_SANITIZE=0 bash scripts/build.sh
exec ./build/tavdesk "$@"
