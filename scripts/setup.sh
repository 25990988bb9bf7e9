#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings a fresh Debian 12 or 13 machine to the point where Clorvane builds, runs
# and is tested. Only Debian packages are used; apt is touched only when one is missing.
# Not run as root, it installs through sudo; where there is no sudo it names
# the missing packages and the command to run as root, and fails.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-private-dev qt6-qpa-plugins qt6-wayland qt6-translations-l10n libqt6svg6
  libsodium-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev clang-format
  xvfb xauth imagemagick weston
  fonts-comic-neue fonts-urw-base35 fonts-liberation fonts-dejavu-core fontconfig
  desktop-file-utils appstream lintian dpkg-dev file libxml2-utils librsvg2-bin x11-utils
  util-linux procps jq acl strace
)
# Debian 13 keeps Qt's SVG plugins (the window's icon) apart from the SVG
# library, in a package that Debian 12 does not have.
release=$( (. /etc/os-release && echo "${VERSION_ID:-}") 2>/dev/null || true)
if [ "$release" != 12 ]; then
  packages+=(qt6-svg-plugins)
fi

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg -s "$p" 2>/dev/null | sed -n 's/^Status: //p')" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    cat >&2 <<EOF
These Debian packages are missing: ${missing[*]}
There is no sudo here to install them with. As root, run this command:
  apt-get update && apt-get install --no-install-recommends ${missing[*]} && fc-cache -s
then run your command (scripts/run.sh or scripts/test.sh) again as yourself.
EOF
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
  "${missing[@]}" || {
  echo "apt-get could not install them; on a release other than Debian 12 or 13 a package" \
    "may have another name (the list is in scripts/setup.sh)." >&2
  exit 1
}
# The install can leave the system's font cache out of date, and fontconfig
# then writes a cache of its own into the home of each user who starts a window.
"${sudo[@]}" fc-cache -s
