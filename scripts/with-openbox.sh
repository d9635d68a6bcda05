#!/usr/bin/env bash
# Runs a command on an X display of its own (Xvfb, 1366x768) under the openbox window
# manager, so that a test sees what a real window manager does with the program's windows:
# stacking, frames, focus. Exits 77 (a skipped test) when Xvfb, openbox or the X tools the
# test reads and clicks with (xprop, xdotool) are missing.
set -euo pipefail
for tool in Xvfb openbox xprop xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (scripts/deps.sh installs it)" >&2
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number: parallel runs never meet.
Xvfb -displayfd 5 -screen 0 "${TAVDESK_SCREEN:-1366x768x24}" -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# openbox with its own (empty) configuration home: the system's default settings.
XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
export TAVDESK_WINDOW_MANAGER=openbox
"$@"
