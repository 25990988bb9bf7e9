// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"

#include <QByteArrayView>
#include <QString>

#include <initializer_list>

// Replaces the whole content of a regular file, or creates it.
//
// The new content is written to a file created beside the target, synced and
// renamed over it, so an interrupted or failed write leaves the earlier file as
// it was. The new file is given what the earlier one had: owner, group, mode,
// extended attributes and ACLs. A symbolic link is kept and its target
// replaced. Anything but a regular file or a missing one is refused untouched.
//
// When renaming cannot keep what the file is, the file is written in place
// instead: when it has other hard links (they would keep the old content),
// when its owner, group or attributes cannot be given to a new file, or when
// no file can be made in its folder. The earlier content is then first copied
// to safetyCopyFolder() and synced; the copy is removed once the new content
// is complete and synced, and kept, with its path in the error, when the
// write fails midway. Without a copy nothing is written.
namespace FileReplace {

WriteResult writeWhole(const QString& path, std::initializer_list<QByteArrayView> parts);

// $XDG_STATE_HOME/Clorvane, by default ~/.local/state/Clorvane: made owner-only.
QString safetyCopyFolder();

} // namespace FileReplace
