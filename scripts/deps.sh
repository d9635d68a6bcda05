#!/usr/bin/env bash
# Installs the Debian packages Tavdesk needs to build, run and test.
# Only packages that are missing are installed, so a second call is quick. Each package is
# named here: nothing is left to another package's recommendations, which are not installed.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config
  # The format check lists the sources with git.
  git
  # Builds: a compiler cache shared by every build of the machine, a fast linker, and
  # clang for CI's second compiler check. clang compiles with the sanitizer build's flags,
  # and abseil's headers (through libphonenumber's) then include clang's own sanitizer
  # headers, which come with its runtime package.
  ccache mold clang libclang-rt-14-dev clang-format python3
  qt6-base-dev qt6-charts-dev qt6-multimedia-dev libqt6opengl6-dev libxkbcommon-dev libgl-dev
  libqt6sql6-sqlite libsqlite3-dev
  libxlsxwriter-dev zlib1g-dev mdbtools-dev libphonenumber-dev libicu-dev libsodium-dev
  # A finished report is handed to the system's print queue (CUPS).
  libcups2-dev
  # Playback of call recordings (Qt Multimedia's GStreamer backend: wave parser, audio
  # conversion and the automatic audio sink).
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  qt6-translations-l10n
  xvfb xauth fonts-wqy-zenhei openbox
  # The window-manager test reads stacking and window properties and clicks like a person.
  x11-utils xdotool
  # The print-queue test starts a print server of its own and adds a queue to it.
  cups-daemon cups-client
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
