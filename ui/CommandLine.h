// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the program is asked on its command line: at most one file, or its help
// or version. Qt takes its own options out of the arguments first.
namespace CommandLine {

struct Request {
    enum class Action { ShowWindow, Help, Version, Refuse };
    Action action = Action::ShowWindow;
    // ShowWindow: the file to load or open once the window is shown, made
    // absolute against the current folder (and otherwise left as given), or
    // empty.
    QString file;
    // Help, Version, Refuse: the text to print, whole lines.
    QString text;
};

// `arguments` come after the program's own name, `program` is that name as it
// was started. Help and version win over everything else; an unknown option or
// more than one file is refused.
Request parse(const QString& program, const QStringList& arguments, const QString& currentFolder);

} // namespace CommandLine
