#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a program under run_under_weston.sh as an ordinary user (uid 65534
# when started as root) whose font cache is out of date and not theirs to
# rewrite, as after a package install that left a system font folder newer
# than its cache: every fontconfig client (weston's shell, the Qt program)
# then writes a cache of its own under $XDG_CACHE_HOME, or ~/.cache. The home
# the wrapper was started with must stay empty. Ends with 77 when the wrapper
# skips.
# Usage: check_weston_home.sh <run_under_weston.sh> <Qt program>
set -euo pipefail
wrapper=$1
program=$2
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for tool in fc-cache fc-match; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
[ -f "$font" ] || { echo "SKIP: no $font (scripts/setup.sh installs it)"; exit 77; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
source "$(dirname "$0")/../../scripts/ordinary_user.sh"

# The ordinary user may have no way into the checkout (a clone in a folder of
# root's own), so the wrapper, the scripts it sources and the program (linked
# to the system's libraries only) run from a copy here.
mkdir -p "$work/tree/tests/ui" "$work/tree/scripts"
cp "$program" "$work/tree/"
program=$work/tree/$(basename "$program")
cp "$wrapper" "$(dirname "$wrapper")/xvfb.sh" "$work/tree/tests/ui/"
cp "$(dirname "$wrapper")/../../scripts/private_home.sh" "$work/tree/scripts/"
wrapper=$work/tree/tests/ui/$(basename "$wrapper")

# A font folder whose system cache the one who runs the program may not
# rewrite. As root: a cache made by root in a folder of root's, then the font
# folder changed after it, so that the cache is out of date. An ordinary user
# cannot close a folder of their own to fontconfig (it opens it again), so the
# system's own cache folder stands in, where no cache of this font folder is.
# Either way the other cache folders are those of the system's configuration.
mkdir "$work/fonts"
cp "$font" "$work/fonts/"
if [ ${#as_user[@]} -gt 0 ]; then
  system_cache=$work/system-cache
  mkdir "$system_cache"
else
  system_cache=/var/cache/fontconfig
  [ -d "$system_cache" ] && [ ! -w "$system_cache" ] ||
    { echo "SKIP: no system font cache folder closed to this user"; exit 77; }
fi
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$work/fonts</dir>
  <cachedir>$system_cache</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <cachedir>~/.fontconfig</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE=$work/fonts.conf
if [ ${#as_user[@]} -gt 0 ]; then
  touch -d '-1 hour' "$work/fonts"
  fc-cache "$work/fonts"
  touch "$work/fonts"
fi

# in_home HOME COMMAND...: runs COMMAND as the ordinary user with only HOME set
# of the folders a program keeps its files in.
in_home() {
  local home=$1
  shift
  mkdir -m 700 "$home"
  [ ${#as_user[@]} -eq 0 ] || chown 65534:65534 "$home"
  "${as_user[@]}" env -i PATH="$PATH" HOME="$home" FONTCONFIG_FILE="$FONTCONFIG_FILE" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} "$@"
}

# The cache must really be out of date for this user: a fontconfig client
# started in a home of its own leaves a cache there.
in_home "$work/bare-home" fc-match sans >/dev/null
[ -n "$(ls -A "$work/bare-home/.cache/fontconfig" 2>/dev/null)" ] ||
  fail "fc-match left no font cache in its home: the system cache is not out of date for it"

status=0
in_home "$work/home" bash "$wrapper" timeout 5 "$program" >"$work/log" 2>&1 || status=$?
case $status in
  124) ;; # the program was still up after 5 s, as it should be
  77) cat "$work/log"; exit 77 ;;
  *) cat "$work/log" >&2; fail "the program under $wrapper ended with status $status" ;;
esac
written=$(find "$work/home" -mindepth 1)
[ -z "$written" ] || fail "these were written into the home $wrapper was started with:
$written"
echo "the home stays empty under $wrapper with an out-of-date font cache"
