#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the build dir and checks its control data,
# its contents and lintian's verdict. The package is left in <output dir> for
# the test that installs it.
# Usage: check_package.sh <build dir> <output dir> <version> <application id> <SVG icon plugin>
set -euo pipefail
source "$(dirname "$0")/../../scripts/private_home.sh"
build=$1
out=$2
version=$3
app_id=$4
svg_plugin=$5

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# cpack, dpkg and lintian keep whatever they cache in a home of this test's own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
private_home "$scratch"
mkdir "$scratch/tmp"

rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
  cat "$out/cpack.log" >&2
  fail "cpack could not build the package"
}
deb=$out/clorvane_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb after cpack"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = clorvane ] || fail "package name is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version is $(field Version)"
[ "$(field Section)" = editors ] || fail "package section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "package has no maintainer"
# grep -q on a pipe would stop reading early and fail the pipeline.
grep -q "is not encryption" <<<"$(dpkg-deb -I "$deb")" || fail "description does not warn"

# The package of this machine that holds FILE (an absolute path, which ld.so
# may give under /lib where dpkg knows it under /usr/lib, or the other way).
owner() {
  local path found
  for path in "$1" "$(readlink -f "$1")" "/usr${1#/usr}" "${1#/usr}"; do
    found=$(dpkg-query -S "$path" 2>/dev/null | sed -n '1s/[:,].*//p') && [ -n "$found" ] &&
      echo "$found" && return 0
  done
  fail "no package of this machine holds $1"
}

# Run-time data Qt and the window load by name, the package of the SVG icon
# plugin Qt loads here, and the package of each library the binary links,
# which dpkg-shlibdeps must have found.
unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
# The libraries the binary names itself (not those they bring), where ld.so finds them.
needed=$(awk 'NR == FNR { if ($1 == "NEEDED") named[$2] = 1; next }
    $2 == "=>" && ($1 in named) { print $3 }' <(objdump -p "$unpacked/usr/bin/clorvane") \
  <(ldd "$unpacked/usr/bin/clorvane"))
[ -n "$needed" ] || fail "the packaged binary names no library ld.so finds"
wanted=(qt6-qpa-plugins qt6-wayland qt6-translations-l10n fonts-comic-neue fonts-urw-base35
  fonts-liberation)
wanted+=("$(owner "$svg_plugin")")
for lib in $needed; do
  wanted+=("$(owner "$lib")")
done
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for dep in "${wanted[@]}"; do
  grep -qx "$dep" <<<"$depends" || fail "package does not depend on $dep (Depends: $(field Depends))"
done
# The binary reads Qt's private document model: it depends on the exact Qt
# release, as the virtual package Qt's core library provides names it.
qt_core=$(grep -m1 '/libQt6Core\.so' <<<"$needed") || fail "the packaged binary does not link Qt's core"
abi=$(dpkg-query -W -f='${Provides}' "$(owner "$qt_core")" | grep -o 'qt6-base[a-z-]*-abi (= [^)]*)') ||
  fail "Qt's core package provides no release name"
field Depends | tr ',' '\n' | sed 's/^ *//' | grep -qxF "$abi" ||
  fail "package does not depend on $abi (Depends: $(field Depends))"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/clorvane ./usr/share/applications/$app_id.desktop \
  ./usr/share/icons/hicolor/scalable/apps/$app_id.svg ./usr/share/metainfo/$app_id.metainfo.xml \
  ./usr/share/mime/packages/$app_id.xml \
  ./usr/share/man/man1/clorvane.1.gz ./usr/share/doc/clorvane/copyright \
  ./usr/share/doc/clorvane/changelog.gz; do
  grep -qx "$path" <<<"$contents" || fail "package lacks $path"
done
stray=$(grep -v -e '/$' -e '^./usr/bin/clorvane$' -e '^./usr/share/' <<<"$contents" || true)
[ -z "$stray" ] || fail "package holds files outside /usr/bin and /usr/share: $stray"

grep -q ", stripped" <<<"$(file "$unpacked/usr/bin/clorvane")" || fail "the packaged binary is not stripped"

# lintian leaves files of its own in TMPDIR (mldbm-elf-*): it gets a folder
# that goes with this test.
lintian_log=$out/lintian.log
TMPDIR=$scratch/tmp lintian --tag-display-limit 0 "$deb" >"$lintian_log" 2>&1 || true
cat "$lintian_log"
if grep -q '^E:' "$lintian_log"; then
  fail "lintian reports errors"
fi
echo "$deb is complete"
