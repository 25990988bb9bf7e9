// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For core/ alone: the one way a file is replaced by rename, for documents and
// for the settings file alike, and the one rule for the symbolic links on the
// way to either.

#include "Descriptor.h"
#include "FileReplace.h"
#include "FileResult.h"

#include <QByteArray>
#include <QString>

#include <functional>

// `path` with every symbolic link on the way followed, one name at a time, so
// that no link is followed that the kernel's protected_symlinks rule would
// refuse (one in a sticky folder any user may write, owned neither by the user
// nor by the folder's owner): an absolute path with no link in it; its last
// name need not exist. Empty on failure, with `error` filled: Kind::ForeignLink
// for such a link, else the system's reason. With `refuseBroken`, for a file
// whose absence means something (the settings file), a link whose target, or a
// folder on the way to it, is missing, or that leads back to itself, is refused
// as Kind::BrokenLink (`link`, `linkTarget`), while a folder missing on the
// path as given is not a failure: it is for the writer to make.
QString followLinks(const QString& path, FileError& error, bool refuseBroken);

// Makes `folder` and any missing folder above it, owner-only (mode 0700) as the
// base directory rules ask, whatever the umask; false with errno set.
bool makeOwnerOnlyFolders(const QString& folder);

// Replaces `target`, a path with no link on its way, by a new file made beside
// it: unnamed where the file system allows, else under a temporary name no
// user would choose; written a piece at a time, synced, checked, named, and
// renamed over the target, whose folder is then synced. An interrupted or
// failed replacement leaves the earlier file as it was and, but for the
// instant before the rename, no copy under another name; what a killed one
// left is removed by the next replacement of the same target, by that name
// alone. Every name is taken relative to the folder, so a target whose path
// fits the system's limit can be replaced however long its path.
class ReplaceStep {
public:
    enum class State {
        Ready,      // the new file is made, with what `keep` gave it
        NotMade,    // no file could be made in the folder, or none could be renamed
                    // or removed there once made (EPERM); errorNumber() says why
        CannotKeep, // `keep` failed; errorNumber() says why, and the file is gone
    };
    // Gives the new file, open as `fd`, what it must have (owner, mode,
    // attributes); false with errno set.
    using Keep = std::function<bool(int fd)>;
    // Whether the new file, open for reading and writing as `fd` and synced,
    // holds what was pushed: false with errno set, or 0 when it does not hold it.
    using Check = std::function<bool(int fd)>;

    // Removes what killed replacements of `target` left, then makes the new file.
    ReplaceStep(const QString& target, const Keep& keep);
    // A new file never finished is taken away with its name, if it has one.
    ~ReplaceStep();
    ReplaceStep(const ReplaceStep&) = delete;
    ReplaceStep& operator=(const ReplaceStep&) = delete;

    State state() const { return m_state; }
    int errorNumber() const { return m_errorNumber; }

    // Pushes the content into the new file, syncs and names it, runs `check`
    // on it, then renames it over the target and syncs the folder. On failure the new file is
    // removed and `result` says why; a named file that could not be removed is named in `leftover`.
    // Once only, on a Ready step.
    WriteResult finish(WriteResult result, const FileReplace::Content& content,
                       const Check& check = {});

private:
    bool name();

    State m_state = State::NotMade;
    int m_errorNumber = 0;
    Descriptor m_folder;
    Descriptor m_file;
    QString m_folderPath;
    QByteArray m_targetName; // the target's name in its folder
    QByteArray m_lead;       // the start of the new file's temporary name
    QByteArray m_name;       // its temporary name, once it has one
};
