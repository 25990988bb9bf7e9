#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a private Xvfb display with Qt's X11 platform, for what
# the offscreen platform does not do (it drops every drag at once). Ends with 77,
# the skip status, saying why, when Xvfb cannot be started here. Xvfb and the
# program run in a private home and XDG folders in a scratch folder.
# Usage: run_under_x11.sh <program> [arguments...]
set -euo pipefail
source "$(dirname "$0")/../../scripts/private_home.sh"
skip=77
if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed (scripts/setup.sh installs it)"
  exit $skip
fi

scratch=$(mktemp -d)
chmod 700 "$scratch"
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
private_home "$scratch"

# Xvfb writes the number of a free display to the given descriptor once it
# listens, so runs side by side never take the same display.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
  echo "SKIP: Xvfb did not start: $(tail -3 "$scratch/xvfb.log")"
  exit $skip
fi

DISPLAY=:$(head -1 "$scratch/display") QT_QPA_PLATFORM=xcb "$@"
