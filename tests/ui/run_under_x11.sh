#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a private Xvfb display with Qt's X11 platform, for what
# the offscreen platform does not do (it drops every drag at once). Ends with 77,
# the skip status, saying why, when Xvfb cannot be started here. Xvfb and the
# program run in a private home and XDG folders in a scratch folder.
# Usage: run_under_x11.sh <program> [arguments...]
set -euo pipefail
source "$(dirname "$0")/../../scripts/private_home.sh"
source "$(dirname "$0")/xvfb.sh"
skip=77
if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed (scripts/setup.sh installs it)"
  exit $skip
fi

scratch=$(mktemp -d)
chmod 700 "$scratch"
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
  fi
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
private_home "$scratch"

if ! start_xvfb "$scratch"; then
  echo "SKIP: Xvfb did not start: $(tail -3 "$scratch/xvfb.log")"
  exit $skip
fi
# Under AddressSanitizer, D-Bus and the X11 libraries Qt loads for xcb keep
# allocations to the end, which LeakSanitizer would report; the window tests
# run offscreen with leak checks on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@"
