#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program as a client of a real Wayland compositor: weston with its
# X11 back end inside a private Xvfb (its headless back end gives clients no
# seat, so no keyboard focus and no activation). The X display stays reachable
# through DISPLAY, for tests of the fall-back to X11. Ends with 77, the skip
# status, saying why, when weston cannot be started here. Xvfb, weston, its
# shell and the program all run in a private home and XDG folders in a scratch
# folder, so that none of them writes into the home it was started with.
# Usage: run_under_weston.sh <program> [arguments...]
set -euo pipefail
source "$(dirname "$0")/../../scripts/private_home.sh"
source "$(dirname "$0")/xvfb.sh"
skip=77
for tool in Xvfb weston; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
    exit $skip
  fi
done

scratch=$(mktemp -d)
chmod 700 "$scratch"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
private_home "$scratch"

started=yes
start_xvfb "$scratch" || started=no
pids+=("$xvfb_pid")
if [ $started = no ]; then
  echo "SKIP: Xvfb, for weston's X11 back end, did not start: $(tail -3 "$scratch/xvfb.log")"
  exit $skip
fi

socket=clorvane-test
DISPLAY=$display weston --backend=x11-backend.so --use-pixman --socket=$socket --width=1280 \
  --height=800 --idle-time=0 --log="$scratch/weston.log" >/dev/null 2>&1 &
weston=$!
pids+=($weston)
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  kill -0 "$weston" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; then
  echo "SKIP: weston did not start: $(tail -5 "$scratch/weston.log" 2>/dev/null)"
  exit $skip
fi

# Under AddressSanitizer, the Wayland client library, D-Bus and the graphics
# drivers Qt loads for Wayland keep allocations to the end, which LeakSanitizer
# would report; the same window tests run offscreen with leak checks on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

status=0
# An absolute socket path: the test program moves XDG_RUNTIME_DIR into a
# private home of its own before it connects.
DISPLAY=$display WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$socket QT_QPA_PLATFORM=wayland "$@" || status=$?
if ! kill -0 "$weston" 2>/dev/null; then
  echo "FAIL: weston ended during the test: $(tail -5 "$scratch/weston.log")" >&2
  exit 1
fi
exit $status
