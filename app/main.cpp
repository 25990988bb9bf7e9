// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clorvane.h"
#include "CommandLine.h"
#include "FileReplace.h"
#include "FrenchTranslation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QList>
#include <QStringList>

namespace {

// Without a display Qt stops with a message about platform plugins that tells a
// user nothing; this says what is missing and how to run the program anyway.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The hint names the program as it was started, so that it can be pasted
// back into the same shell.
QString noDisplayMessage(const QString& program)
{
    QString command = program;
    const bool plain = std::all_of(command.cbegin(), command.cend(), [](QChar c) {
        return c.isLetterOrNumber() || QStringLiteral("/._-+").contains(c);
    });
    if (!plain)
        command = u'\'' + command.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    return QStringLiteral(
               "clorvane : aucun écran graphique (DISPLAY et WAYLAND_DISPLAY sont vides) ; "
               "pour le lancer sans écran : xvfb-run -a %1\n")
        .arg(command);
}

// Qt tries Wayland first when a Wayland session is named and X11 after it when
// DISPLAY is set, so nothing is added to that order here: a QT_QPA_PLATFORM
// set by the program would also pass to every program it starts. When every
// platform fails, Qt ends the process with an abort and an English message
// about reinstalling; this one says which displays were tried.
QString platformFailureMessage()
{
    QStringList tried;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            tried.append(
                QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name)));
    }
    return QStringLiteral(
               "clorvane : l'écran graphique ne peut pas être ouvert (%1) ; vérifiez "
               "ces variables et, pour Wayland, que le paquet qt6-wayland est installé\n")
        .arg(tried.join(QStringLiteral(", ")));
}

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage> heldMessages;
QtMessageHandler qtHandler = nullptr;

void print(const QString& text, std::FILE* stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

void replayHeldMessages()
{
    for (const HeldMessage& held : heldMessages)
        qtHandler(held.type,
                  QMessageLogContext(nullptr, 0, nullptr,
                                     held.category.isNull() ? nullptr : held.category.constData()),
                  held.text);
    heldMessages.clear();
}

// While the platform starts, Qt's reports are held back: they are given out
// as they came once it has started, and replaced by the program's one line
// when it cannot (QT_DEBUG_PLUGINS=1 still shows them, for a developer).
void holdStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        heldMessages.append({type, QByteArray(context.category), text});
        return;
    }
    if (!qEnvironmentVariableIsEmpty("QT_DEBUG_PLUGINS")) {
        replayHeldMessages();
        qtHandler(QtWarningMsg, context, text);
    }
    print(platformFailureMessage(), stderr);
    // Qt aborts once this handler returns from a fatal message.
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    const QString program = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QStringLiteral("clorvane");
    // Help and version are answered before anything needs a display, and
    // arguments that would be refused are refused without one too.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine::Request early =
        CommandLine::parse(program, CommandLine::withoutQtOptions(arguments), QDir::currentPath());
    if (early.action == CommandLine::Request::Action::Help ||
        early.action == CommandLine::Request::Action::Version) {
        print(early.text, stdout);
        return 0;
    }
    if (!hasDisplay()) {
        if (early.action == CommandLine::Request::Action::Refuse) {
            print(early.text, stderr);
            return 2;
        }
        print(noDisplayMessage(program), stderr);
        return 1;
    }
    // A save past the file-size limit then fails with a message, like one on a
    // full disk, and the editor keeps its text.
    FileReplace::ignoreFileSizeSignal();
    qtHandler = qInstallMessageHandler(holdStartMessages);
    QApplication application(argc, argv);
    qInstallMessageHandler(qtHandler);
    replayHeldMessages();
    // The rest once Qt has taken its own options (-platform, -style...) out.
    const CommandLine::Request request =
        CommandLine::parse(program, QCoreApplication::arguments().mid(1), QDir::currentPath());
    if (request.action == CommandLine::Request::Action::Refuse) {
        print(request.text, stderr);
        return 2;
    }
    // Both windows take this icon; the desktop file name lets the desktop match
    // the running window with its menu entry.
    QApplication::setWindowIcon(QIcon(QStringLiteral(CLORVANE_ICON_RESOURCE)));
    QGuiApplication::setDesktopFileName(QStringLiteral(CLORVANE_APP_ID));
    FrenchTranslation::install(application);
    Clorvane window;
    window.show();
    // Once the window is up, so that a password prompt has it to stand on.
    if (!request.file.isEmpty())
        QMetaObject::invokeMethod(
            &window, [&window, file = request.file] { window.openFile(file); },
            Qt::QueuedConnection);
    return application.exec();
}
