# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the runners of this folder. "start_xvfb SCRATCH" starts Xvfb on a
# free display, its log in SCRATCH/xvfb.log, and sets xvfb_pid; it sets display
# once the server listens, and returns 1 if it never does.
start_xvfb() {
  local scratch=$1
  # Xvfb writes the number of a free display to the given descriptor once it
  # listens, so runs side by side never take the same display.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
  done
  [ -s "$scratch/display" ] || return 1
  display=:$(head -1 "$scratch/display")
}
