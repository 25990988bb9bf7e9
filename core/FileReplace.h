// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <initializer_list>

// Replaces the whole content of a regular file, or creates it.
//
// The new content is written to a file created beside the target, with no name
// where the file system allows (else a hidden temporary name), synced, named
// and renamed over it, so an interrupted or failed write leaves the earlier
// file as it was and, but for the instant before the rename, no copy under
// another name. A temporary that a killed save left is removed by the next
// save of the same target. The new file is given what the earlier one had:
// owner, group, mode, extended attributes and exactly its ACL (none, where it
// had none, whatever the folder's default ACL gives). A symbolic link is kept
// and its target replaced, except a link the kernel's protected_symlinks rule
// would not follow (one in a sticky folder any user may write, owned neither
// by the user nor by the folder's owner): that is refused, naming the link and
// its owner. Anything but a regular file or a missing one is refused untouched.
//
// When renaming cannot keep what the file is, the file is written in place
// instead: when it has other hard links (they would keep the old content),
// when its owner, group or attributes cannot be given to a new file, or when
// no file can be made in its folder. The earlier content is then first copied
// to safetyCopyFolder() and synced; the copy is removed once the new content
// is complete and synced, and kept, with its path in the error, when the
// write fails midway. Without a copy nothing is written. A content given up
// midway is undone from the copy. The file is locked
// for this: a second save in place of it waits a moment for the first, then
// is refused (FileError::Kind::Busy).
namespace FileReplace {

// The new content of a file, made while it is written, a piece at a time.
class Content {
public:
    // Takes one piece; false, with errno set, when it could not be written.
    using Sink = std::function<bool(QByteArrayView)>;

    virtual ~Content() = default;
    // Gives the whole content to `sink`, in order, and returns true; false
    // when it stopped: the sink failed, or the content was given up.
    virtual bool produce(const Sink& sink) = 0;
    // Whether the content may take the earlier file's place, asked once:
    // after it was written whole to the new file, or, where the file is
    // written in place, before a byte of it is written. False gives the save
    // up (FileError::Kind::GivenUp) as a content that stops does.
    virtual bool accept() { return true; }
};

WriteResult writeWhole(const QString& path, Content& content);
WriteResult writeWhole(const QString& path, std::initializer_list<QByteArrayView> parts);

// For the program's start, as it changes the whole process: a write past the
// file-size limit (ulimit -f) then fails with EFBIG, as on a full disk, instead
// of the signal the system sends ending the program.
void ignoreFileSizeSignal();

// $XDG_STATE_HOME/Clorvane, by default ~/.local/state/Clorvane: made owner-only.
QString safetyCopyFolder();

} // namespace FileReplace
