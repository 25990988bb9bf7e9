// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

// Why a document or settings file could not be read or written: the path as the caller gave
// it and the system's own reason. The caller decides what the user sees.
struct FileError {
    enum class Kind {
        System,        // `reason` says why
        TooShort,      // a secured document of fewer than 2 bytes
        NotRegular,    // a folder, pipe, device or socket: nothing was read or written
        TooLarge,      // `size` bytes, more than the `limit` a document may have
        OutOfMemory,   // no memory for the `size` bytes of the file
        NoSafetyCopy,  // the earlier file could not be copied to `keptCopy` (a folder) before
                       // writing over it in place, so nothing was written; `reason` says why
        WrittenInPart, // the write in place failed after it had begun; the earlier
                       // content is in `keptCopy`
        Unparseable,   // a settings file that does not parse: it is never written over
        ForeignLink,   // `link`, a symbolic link on the way, lies in a sticky folder any user
                       // may write and belongs to `linkOwner`, neither the user nor the
                       // folder's owner: it is not followed, and nothing was written
        Busy,          // another save in place of the same file held it for too long;
                       // nothing was written
        BrokenLink,    // `link`, a symbolic link on the way, leads to `linkTarget`, which is
                       // not there (or, with `linkTarget` empty, back to itself): where a
                       // missing file means something (no settings yet), it is not taken
                       // for one, and nothing was read or written
        TooManyLines,  // a settings file of more than `limit` lines: never read or written
        // The lock file beside a settings file, at `lockFile`, is not one a writer
        // may use: nothing was written.
        LockIsLink,     // a symbolic link
        LockNotRegular, // a folder, pipe, device or socket (`node` says which)
        LockNotOwned,   // another user's file
        NoDocument,     // not the system's failure but the program's rule: a settings
                        // entry needs a document path, and none was given; nothing
                        // was read or written
        GivenUp,        // the content was given up (cancelled, or not accepted) before it
                        // took the earlier file's place: the earlier file is as it was;
                        // or a read was given up midway by its progress
    };
    // Why a settings file does not parse, for Kind::Unparseable.
    enum class Flaw {
        None,
        NoEquals,        // a line that is neither a heading, an entry nor a ";" comment
        UnclosedHeading, // a "[" heading with no "]"
    };
    // What a path that is not a regular file is.
    enum class Node { Other, Folder, Pipe, Device, Socket };

    FileError() = default;
    FileError(Kind kind, QString path, QString reason)
        : kind(kind)
        , path(std::move(path))
        , reason(std::move(reason))
    {
    }

    // A failure of the system's, with its reason for `errorNumber`.
    void setSystemReason(int errorNumber)
    {
        kind = Kind::System;
        reason = qt_error_string(errorNumber);
    }

    Kind kind = Kind::System;
    QString path;
    QString reason; // the system's errorString(), for Kind::System (empty when it gave none)
    Node node = Node::Other;
    qint64 size = 0;
    qint64 limit = 0;
    QString keptCopy;
    QString link;       // for Kind::ForeignLink and BrokenLink
    QString linkOwner;  // the link's owner, by name where the system has one
    QString linkTarget; // for Kind::BrokenLink: where the link leads, made absolute
    QString lockFile;   // for the lock kinds
    // For Kind::Unparseable: the first line that does not parse (from 1) and why.
    qsizetype line = 0;
    Flaw flaw = Flaw::None;
    // For a failed write: a file holding the new content that could not be
    // removed (a folder where names can be added but none removed).
    QString leftover;
    // For a failed write: a file was there before, and is as it was.
    bool earlierFileKept = false;
};

struct ReadResult {
    bool ok = false;
    QByteArray bytes;
    FileError error;
};

struct WriteResult {
    bool ok = false;
    FileError error;
};
