// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <initializer_list>

// Replaces the whole content of a regular file, or creates it.
//
// The new content is written to a file created beside the target by the one
// replace step (ReplaceStep): with no name where the file system allows (else
// a hidden temporary name no user would choose), synced, named and renamed
// over it, the folder synced after, so an interrupted or failed write leaves
// the earlier file as it was and, but for the instant before the rename, no
// copy under another name. A temporary that a killed save left is removed by
// the next save of the same target. The new file is given what the earlier one had:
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

// Where a save's new content goes, a piece at a time: each piece is written
// after the one before, a few MiB at a time, so that a caller can make the
// content in pieces and never hold it whole.
class Sink {
public:
    explicit Sink(int fd)
        : m_fd(fd)
    {
    }
    // False with errno set when the piece could not be written: nothing more
    // is to be pushed then.
    bool write(QByteArrayView piece);
    qint64 size() const { return m_size; }
    // Some byte has reached the file.
    bool wroteSome() const { return m_wroteSome; }

private:
    int m_fd;
    qint64 m_size = 0;
    bool m_wroteSome = false;
};

// Pushes the whole new content into the sink; false when it could not, with
// errno set: the sink's own reason, or the caller's (ENOMEM for memory it could
// not get, reported as FileError::Kind::OutOfMemory; ECANCELED for a content
// given up, FileError::Kind::GivenUp, the earlier file as it was).
using Content = std::function<bool(Sink& sink)>;

// Called once the new content is complete and on disk, just before it takes
// the target's place (the rename, or the first byte written in place), for
// what must be on disk before the new file is (a password's entry): a save
// that fails before then has not called it. It cannot stop the save.
using BeforeItTakesThePlace = std::function<void()>;

// Whether the new content may take the earlier file's place, asked once,
// before `before`: after it was pushed whole into the new file, or, where the
// file is written in place, before a byte of it is written. False gives the
// save up, as a content that gives up does.
using Accept = std::function<bool()>;

WriteResult writeWhole(const QString& path, const Content& content,
                       const BeforeItTakesThePlace& before = {}, const Accept& accept = {});
// The same, for content already in memory.
WriteResult writeWhole(const QString& path, std::initializer_list<QByteArrayView> parts,
                       const BeforeItTakesThePlace& before = {});

// For the program's start, as it changes the whole process: a write past the
// file-size limit (ulimit -f) then fails with EFBIG, as on a full disk, instead
// of the signal the system sends ending the program.
void ignoreFileSizeSignal();

// $XDG_STATE_HOME/Clorvane, by default ~/.local/state/Clorvane: made owner-only.
QString safetyCopyFolder();

} // namespace FileReplace
