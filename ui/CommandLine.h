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
    // ShowWindow: the file to load or open once the window is shown, named
    // as the file dialog names it (taken in the current folder when relative,
    // and cleaned), or empty.
    QString file;
    // Help, Version, Refuse: the text to print, whole lines.
    QString text;
};

// `arguments` come after the program's own name, `program` is that name as it
// was started. Help and version win over everything else; an unknown option,
// more than one file, or the address of a file of another computer is refused.
Request parse(const QString& program, const QStringList& arguments, const QString& currentFolder);

// The arguments without the options that Qt's application takes out of them
// when it starts (-platform NAME, -style=NAME, -reverse...), so that they can
// be judged where Qt cannot start: without a display. Qt takes each with one
// dash or two.
QStringList withoutQtOptions(const QStringList& arguments);

} // namespace CommandLine
