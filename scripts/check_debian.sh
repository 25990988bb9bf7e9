#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the README's two commands on a fresh Debian release as a newcomer would,
# in a root made with debootstrap from the machine's own Debian mirror, entered
# in a mount and process namespace of its own (the host's /dev, a fresh /proc,
# /sys read-only, an empty tmpfs /tmp). The tree is cloned from this work
# tree's HEAD into the home of an ordinary user, "newcomer", who has no sudo:
#   1. newcomer: bash scripts/test.sh  stops in setup, naming one command for root;
#   2. root runs that command as printed;
#   3. newcomer: bash scripts/run.sh   without a display: names the xvfb-run command;
#   4. newcomer: xvfb-run -a bash scripts/run.sh  the window shows (screenshot kept);
#   5. newcomer: bash scripts/test.sh  every phase passes;
#   6. the newcomer's home holds nothing new but the clone and its build folders.
# Each step is timed; the logs and the screenshot are kept. Needs root on the host.
#
#   bash scripts/check_debian.sh [RELEASE...]   (default: trixie; bookworm works too)
#
#   CLORVANE_DEBIAN_DIR  where the roots and logs are kept (default /var/tmp/clorvane-debian):
#                        RELEASE-base, debootstrap's root, is made once and copied for
#                        each run; RELEASE-run is the run's root, left for a look;
#                        RELEASE-logs the logs. Remove the folder to start from nothing.
#   CLORVANE_DEBIAN_MIRROR  the mirror (default: the first deb.debian.org/debian of apt's sources)
#   CLORVANE_JOBS        jobs for the builds inside (default 4)
# Not part of CI: it downloads a release and takes 15 to 30 minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${CLORVANE_DEBIAN_DIR:-/var/tmp/clorvane-debian}
jobs=${CLORVANE_JOBS:-4}
releases=("$@")
[ ${#releases[@]} -gt 0 ] || releases=(trixie)

if [ "$(id -u)" -ne 0 ]; then
  echo "check_debian.sh makes a root with debootstrap and enters it: run it as root." >&2
  exit 1
fi
for tool in debootstrap unshare chroot git; do
  if ! command -v "$tool" >/dev/null; then
    echo "check_debian.sh needs $tool (apt-get install --no-install-recommends debootstrap)." >&2
    exit 1
  fi
done
mirror=${CLORVANE_DEBIAN_MIRROR:-$(cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null |
  grep -oE 'https?://deb\.debian\.org/debian/?( |$)' | sed -n '1s/ //gp' || true)}
mirror=${mirror:-http://deb.debian.org/debian}
mkdir -p "$dir"

# The steps inside the root, run there as root by the namespace's first process.
steps=$(
  cat <<'STEPS'
set -uo pipefail
logs=/var/log/clorvane-check
mkdir -p "$logs"
user_home=/home/newcomer
as_user() {
  runuser -u newcomer -- env -i HOME="$user_home" USER=newcomer LOGNAME=newcomer SHELL=/bin/bash \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 CLORVANE_JOBS="$CLORVANE_JOBS" "$@"
}
results=()
timed() { # NAME EXPECT(pass|fail) COMMAND...: runs it, logs it, records its time and verdict
  local name=$1 expect=$2 start=$SECONDS status=0
  shift 2
  echo ">>> $name"
  "$@" >"$logs/$name.log" 2>&1 </dev/null || status=$?
  local took=$((SECONDS - start)) verdict=ok
  if [ "$expect" = pass ] && [ "$status" -ne 0 ]; then verdict=FAILED; fi
  if [ "$expect" = fail ] && [ "$status" -eq 0 ]; then verdict=FAILED; fi
  results+=("$(printf '%-28s %4d min %02d s  status %3d  %s' "$name" $((took / 60)) $((took % 60)) "$status" "$verdict")")
  tail -n 4 "$logs/$name.log" | sed 's/^/    /'
  return 0
}
home_listing() { # what the home holds, the clone left out
  (cd "$user_home" && find . -path ./clorvane -prune -o -print | sort)
}
home_listing >"$logs/home-before.txt"

cd "$user_home/clorvane"
timed 1-test-without-packages fail as_user bash scripts/test.sh
command=$(sed -n '/As root, run this command:/{n;s/^ *//;p;q}' "$logs/1-test-without-packages.log")
if [ -z "$command" ]; then
  echo "The first run named no command for root." | tee -a "$logs/1-test-without-packages.log"
  results+=("FAILED: no command for root was printed")
else
  echo "$command" >"$logs/root-command.txt"
  # As printed; apt's question is answered yes.
  root_command() {
    yes | DEBIAN_FRONTEND=noninteractive bash -c "$command"
    return "${PIPESTATUS[1]}"
  }
  timed 2-root-command pass root_command
  echo "$(dpkg -l | grep -c '^ii') packages installed" >>"$logs/2-root-command.log"
fi
timed 3-run-without-display fail as_user bash scripts/run.sh
grep -q 'xvfb-run -a' "$logs/3-run-without-display.log" ||
  results+=("FAILED: 3-run-without-display named no xvfb-run command")
# The window under Xvfb: started, given time to show, photographed, closed.
window() {
  as_user xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    bash scripts/run.sh & pid=$!
    for _ in $(seq 120); do
      xwininfo -root -tree 2>/dev/null | grep -q "Clorvane" && break
      kill -0 $pid 2>/dev/null || exit 1
      sleep 1
    done
    sleep 2
    xwininfo -root -tree | grep -i "clorvane" | head -3
    import -window root /tmp/window.png
    kill $pid; wait $pid; exit 0'
}
timed 4-run-under-xvfb pass window
cp /tmp/window.png "$logs/window.png" 2>/dev/null || results+=("FAILED: no screenshot of the window")
home_listing >"$logs/home-after-window.txt"
timed 5-test pass as_user bash scripts/test.sh
home_listing >"$logs/home-after.txt"
if ! diff -u "$logs/home-before.txt" "$logs/home-after.txt" >"$logs/home.diff"; then
  results+=("FAILED: the home changed beyond the clone: $(grep -c '^+\./' "$logs/home.diff") new entries (home.diff)")
fi
du -sh "$user_home/clorvane"/build* >"$logs/build-sizes.txt" 2>/dev/null || true
du -sch "$user_home/clorvane"/build* 2>/dev/null | tail -1 >>"$logs/build-sizes.txt" || true
printf '%s\n' "${results[@]}" >"$logs/summary.txt"
STEPS
)

summaries=()
failed=0
for release in "${releases[@]}"; do
  base=$dir/$release-base
  run=$dir/$release-run
  logs=$dir/$release-logs
  if [ ! -e "$base/.complete" ]; then
    echo "=== debootstrap $release from $mirror ==="
    rm -rf "$base"
    debootstrap "$release" "$base" "$mirror" >"$dir/$release-debootstrap.log" 2>&1 || {
      tail -n 20 "$dir/$release-debootstrap.log" >&2
      exit 1
    }
    touch "$base/.complete"
  fi
  echo "=== $release: a fresh copy of its root ==="
  rm -rf "$run" "$logs"
  cp -a "$base" "$run"
  rm -f "$run/.complete"
  cp /etc/resolv.conf "$run/etc/resolv.conf"
  chroot "$run" useradd -m -s /bin/bash newcomer
  git clone -q "$root" "$run/home/newcomer/clorvane"
  chroot "$run" chown -R newcomer:newcomer /home/newcomer/clorvane
  printf '%s\n' "$steps" >"$run/root/check-steps.sh"

  echo "=== $release: the README's commands, as a newcomer ==="
  CLORVANE_JOBS=$jobs unshare --mount --pid --fork --propagation private bash -c '
    set -e
    run=$1
    mount --rbind /dev "$run/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$run/dev/shm"
    mount -t proc proc "$run/proc"
    mount --rbind /sys "$run/sys"
    mount -o remount,bind,ro "$run/sys"
    mount -t tmpfs -o mode=1777 tmpfs "$run/tmp"
    exec chroot "$run" /bin/bash /root/check-steps.sh' bash "$run" || true
  mkdir -p "$logs"
  cp -a "$run/var/log/clorvane-check/." "$logs/"
  echo "--- $release ($(. "$run/etc/os-release" && echo "$PRETTY_NAME")): logs in $logs"
  cat "$logs/summary.txt"
  sed -n '/^=== summary ===/,$p' "$logs/5-test.log" 2>/dev/null
  if [ ! -s "$logs/summary.txt" ] || grep -q FAILED "$logs/summary.txt"; then
    failed=1
    summaries+=("$release: FAILED")
  else
    summaries+=("$release: both commands as the README says")
  fi
done
printf '%s\n' "${summaries[@]}"
exit "$failed"
