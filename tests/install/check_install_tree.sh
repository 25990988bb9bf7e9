#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch DESTDIR under /usr and checks that every
# desktop file lands where the desktop looks for it and passes its validator.
# Usage: check_install_tree.sh <build dir> <application id>
set -euo pipefail
source "$(dirname "$0")/../../scripts/private_home.sh"
build=$1
app_id=$2

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The validators, the renderer and man keep whatever they cache out of the
# user's home.
private_home "$stage/user"
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
root=$stage/usr

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect_file() {
  [ -f "$root/$1" ] || fail "not installed: /usr/$1"
}

bin=bin/clorvane
desktop=share/applications/$app_id.desktop
icon=share/icons/hicolor/scalable/apps/$app_id.svg
metainfo=share/metainfo/$app_id.metainfo.xml
mime=share/mime/packages/$app_id.xml
for f in "$bin" "$desktop" "$icon" "$metainfo" "$mime" share/man/man1/clorvane.1.gz \
  share/doc/clorvane/copyright share/doc/clorvane/changelog.gz; do
  expect_file "$f"
done
[ -x "$root/$bin" ] || fail "/usr/$bin is not executable"

desktop-file-validate "$root/$desktop" || fail "desktop-file-validate rejects $desktop"
# The menu finds the program and the icon only through these two keys.
grep -qx "Exec=clorvane %f" "$root/$desktop" || fail "$desktop does not start clorvane with the file"
grep -qx "Icon=$app_id" "$root/$desktop" || fail "$desktop does not name the icon $app_id"

appstreamcli validate --no-net "$root/$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$root/$metainfo" ||
  fail "$metainfo does not launch $app_id.desktop"
grep -q "not encryption" "$root/$metainfo" || fail "$metainfo does not warn in English"
grep -q "pas un chiffrement" "$root/$metainfo" || fail "$metainfo does not warn in French"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$root/$metainfo" ||
    fail "$metainfo does not name the licence"
grep -qx "License: GPL-3+" "$root/share/doc/clorvane/copyright" ||
    fail "the copyright file does not name the licence"

# A double-click on a .sec file starts the program: the desktop file claims the
# type that the shared-mime-info definition gives every *.sec name.
mime_type=application/x-clorvane-sec
grep -qx "MimeType=$mime_type;" "$root/$desktop" || fail "$desktop does not claim $mime_type"
xmllint --noout "$root/$mime" || fail "$mime is not well-formed XML"
update-mime-database "$root/share/mime" || fail "update-mime-database rejects $mime"
grep -qx "$mime_type:\*.sec" "$root/share/mime/globs" || fail "*.sec is not $mime_type after update-mime-database"
# A file manager shows the type's icon, which is installed, or the generic one.
grep -qx "$mime_type:$app_id" "$root/share/mime/icons" || fail "$mime_type has no icon of its own"
grep -qx "$mime_type:x-office-document" "$root/share/mime/generic-icons" ||
  fail "$mime_type has no generic icon"
grep -q "<mediatype>$mime_type</mediatype>" "$root/$metainfo" || fail "$metainfo does not name $mime_type"

xmllint --noout "$root/$icon" || fail "$icon is not well-formed XML"
rsvg-convert -w 48 -h 48 "$root/$icon" -o "$stage/icon.png" || fail "$icon does not render"
[ -s "$stage/icon.png" ] || fail "$icon renders to nothing"

# man exits 0 on troff mistakes, so its warnings are the verdict.
man_warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z \
  "$root/share/man/man1/clorvane.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the manual page has mistakes: $man_warnings"
echo "installed tree under $stage/usr is complete and valid"
