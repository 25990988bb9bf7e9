#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs setup.sh as an ordinary user (uid 65534 when started as root) on a
# machine that lacks a package, with PATH holding only the tools setup.sh
# needs, a dpkg that reports the package "jq" missing, and an apt-get and,
# where asked, a sudo that only write down how they were called. Without sudo
# the script must name what is missing and the command for root, and fail
# before apt is touched, and the command it prints must do the install as
# printed; with sudo it installs through it. Then checks that the packages
# of the tools the tests run are in its list.
# Usage: check_setup.sh <setup.sh>
set -euo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
source "$(dirname "$0")/../../scripts/ordinary_user.sh"
cp "$setup" "$work/setup.sh"

mkdir "$work/bin"
for tool in bash cat id sed sh; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
cat >"$work/bin/dpkg" <<'FAKE'
#!/bin/sh
# Called as "dpkg -s PACKAGE"; the packages named in MISSING are not installed.
for p in $MISSING; do
  if [ "$2" = "$p" ]; then
    echo "dpkg-query: package '$2' is not installed" >&2
    exit 1
  fi
done
printf 'Package: %s\nStatus: install ok installed\n' "$2"
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
FAKE
cat >"$work/bin/fc-cache" <<'FAKE'
#!/bin/sh
echo "fc-cache $*" >>"$CALLS"
FAKE
cat >"$work/sudo" <<'FAKE'
#!/bin/sh
echo "sudo $*" >>"$CALLS"
exec "$@"
FAKE
chmod 755 "$work/bin/dpkg" "$work/bin/apt-get" "$work/bin/fc-cache" "$work/sudo"

failed=0
# check NAME SUDO(yes|no) MISSING STATUS CALLS LINE: runs setup.sh and
# compares its exit status, the calls written down and a line of its output
# (an empty LINE: it printed nothing).
check() {
  local name=$1 with_sudo=$2 missing=$3 want_status=$4 want_calls=$5 want_output=$6
  rm -f "$work/bin/sudo" "$work/calls"
  touch "$work/calls"
  chmod 666 "$work/calls"
  if [ "$with_sudo" = yes ]; then
    ln -s "$work/sudo" "$work/bin/sudo"
  fi
  local status=0
  "${as_user[@]}" env -i PATH="$work/bin" HOME=/nonexistent MISSING="$missing" \
    CALLS="$work/calls" "$work/bin/bash" "$work/setup.sh" >"$work/output" 2>&1 || status=$?
  local calls
  calls=$(cat "$work/calls")
  local output_ok=yes
  if [ -z "$want_output" ]; then
    [ -s "$work/output" ] && output_ok=no
  elif ! grep -qxF -- "$want_output" "$work/output"; then
    output_ok=no
  fi
  if [ "$status" != "$want_status" ] || [ "$calls" != "$want_calls" ] || [ "$output_ok" = no ]; then
    echo "setup.sh, $name: exit status $status (expected $want_status)"
    echo "  calls: ${calls:-none}"
    echo "  expected: ${want_calls:-none}"
    echo "  expected the line: ${want_output:-(no output)}"
    sed 's/^/  said: /' "$work/output"
    failed=1
  fi
}

check "nothing missing" no "" 0 "" ""
command="apt-get update && apt-get install --no-install-recommends xauth jq && fc-cache -s"
check "no sudo" no "xauth jq" 1 "" "  $command"
# The line printed for root, run as printed, updates the package lists first
# and the system's font cache last.
rm -f "$work/calls"
PATH="$work/bin" CALLS="$work/calls" sh -c "$command"
if [ "$(cat "$work/calls")" != "apt-get update
apt-get install --no-install-recommends xauth jq
fc-cache -s" ]; then
  echo "setup.sh, the command printed for root: it ran"
  sed 's/^/  /' "$work/calls"
  failed=1
fi
check "with sudo" yes "jq" 0 \
  "sudo apt-get update -q
apt-get update -q
sudo apt-get install -y -q --no-install-recommends jq
apt-get install -y -q --no-install-recommends jq
sudo fc-cache -s
fc-cache -s" "Installing: jq"

# The tools the tests run beyond the build's, each with the package it comes
# from: setup.sh must install every one of those packages.
listed=$(sed -n '/^packages=(/,/^)/p' "$setup")
for pair in setfacl:acl getfacl:acl strace:strace prlimit:util-linux setpriv:util-linux \
  unshare:util-linux xvfb-run:xvfb weston:weston; do
  tool=${pair%%:*} package=${pair#*:}
  if ! grep -qw -- "$package" <<<"$listed"; then
    echo "setup.sh does not install $package, which the tests need for $tool"
    failed=1
  fi
done

if [ "$failed" = 0 ]; then
  echo "setup.sh: every case as expected"
fi
exit "$failed"
