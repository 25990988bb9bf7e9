#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the package left by check_package.sh on this machine as a user would,
# starts the installed program and checks that it stays up with its window
# shown, then takes the package off again unless it was there before.
# Usage: check_installed_package.sh <package dir> <version>
set -euo pipefail
skip_code=77
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package on this machine needs root"
  exit $skip_code
fi
deb=$1/clorvane_$2_$(dpkg --print-architecture).deb
version=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$deb" ] || fail "no package at $deb"

installed() { [ "$(dpkg-query -W -f '${Status}' clorvane 2>/dev/null)" = 'install ok installed' ]; }
apt_get() {
  # Waits for a concurrent apt or dpkg instead of failing on its lock.
  DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=120 "$@"
}

was_installed=no
installed && was_installed=yes
scratch=$(mktemp -d)
cleanup() {
  rm -rf "$scratch"
  if [ "$was_installed" = no ] && installed; then
    apt_get purge clorvane >/dev/null
  fi
}
trap cleanup EXIT

# --reinstall: a package of the same version from an earlier run must not
# stand in for the one just built.
apt_get install --reinstall --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 || {
  cat "$scratch/apt.log" >&2
  fail "apt-get could not install $deb"
}
installed || fail "clorvane is not installed after apt-get"
[ "$(dpkg-query -W -f '${Version}' clorvane)" = "$version" ] || fail "another version is installed"
dpkg --verify clorvane || fail "installed files differ from the package"

# A clean environment, so that nothing from the build (plugin or library paths)
# helps the installed program, and a scratch home, so the real one is untouched.
mkdir -m 700 "$scratch/home" "$scratch/run"
run_clean() {
  env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" "$@"
}

# The version is answered in a terminal with no display at all.
[ "$(run_clean /usr/bin/clorvane --version)" = "Clorvane $version" ] ||
  fail "the installed program does not answer --version with Clorvane $version"

# The desktop's triggers have taken in the type of .sec files and the program
# that opens it (where the machine has the tools they run).
mime_type=application/x-clorvane-sec
if [ -f /usr/share/mime/globs ]; then
  grep -qx "$mime_type:\*.sec" /usr/share/mime/globs || fail "the mime database does not know *.sec"
  grep -qx "$mime_type:org.clorvane.Clorvane" /usr/share/mime/icons ||
    fail "the mime database gives $mime_type no icon"
fi
if [ -f /usr/share/applications/mimeinfo.cache ]; then
  grep -q "^$mime_type=.*org.clorvane.Clorvane.desktop" /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database does not open $mime_type with Clorvane"
fi

status=0
run_clean QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/clorvane >"$scratch/offscreen.log" 2>&1 ||
  status=$?
if [ "$status" -ne 124 ]; then
  cat "$scratch/offscreen.log" >&2
  fail "the installed program ended by itself (status $status) instead of showing its window"
fi

# On a real X server the window can be seen: its title and the icon the
# desktop shows for it.
cat >"$scratch/on_x.sh" <<'EOF'
set -u
/usr/bin/clorvane >"$1/x.log" 2>&1 &
pid=$!
window=
for _ in $(seq 50); do
  window=$(xwininfo -root -tree | awk '/ "Clorvane": / {print $1; exit}')
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
verdict=0
if [ -z "$window" ]; then
  echo "FAIL: no window titled Clorvane appeared" >&2
  cat "$1/x.log" >&2
  verdict=1
elif ! grep -q '^_NET_WM_ICON(CARDINAL) = ' <<<"$(xprop -id "$window" _NET_WM_ICON)"; then
  echo "FAIL: the Clorvane window has no icon" >&2
  verdict=1
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $verdict
EOF
run_clean xvfb-run -a -s "-screen 0 1024x768x24" bash "$scratch/on_x.sh" "$scratch" ||
  fail "the installed program did not show its window on X"
echo "the installed package starts and shows its window"
