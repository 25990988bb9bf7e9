// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchWindow.h"

#include "Clorvane.h"
#include "ModalDriver.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

namespace BenchWindow {

QPlainTextEdit* editor(Clorvane& window)
{
    // Found by object name among the window's children; qFatal ends the program when there is
    // none, so callers use the result without a null check.
    auto* text = window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    if (!text)
        qFatal("the window has no editor Text1");
    return text;
}

QAction* entry(Clorvane& window, const char* name)
{
    auto* action = window.findChild<QAction*>(QLatin1String(name));
    if (!action)
        qFatal("the window has no menu entry %s", name);
    return action;
}

void show(Clorvane& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window was never shown");
    settle();
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

qint64 loadThroughMenu(Clorvane& window, const QString& path)
{
    QElapsedTimer sinceAccepted;
    ModalDriver driver;
    driver.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        // The name goes into the dialog's name field itself: selectFile leaves
        // that field as it is once it has the focus, which the dialog gives it
        // as soon as its window is active (sooner on a busy machine), and an
        // empty field makes accept() do nothing until the driver gives up.
        const QFileInfo file(path);
        dialog->setDirectory(file.absolutePath());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            qFatal("the file dialog has no name field");
        name->setText(file.fileName());
        sinceAccepted.start();
        // Through QDialog, where accept() is public; QFileDialog's own runs.
        static_cast<QDialog*>(dialog)->accept();
        if (dialog->isVisible())
            qFatal("the file dialog did not take %s", qPrintable(path));
    });
    entry(window, "mnucharg")->trigger();
    settle();
    if (!sinceAccepted.isValid())
        qFatal("the load dialog never came: %s", qPrintable(driver.problems()));
    return sinceAccepted.nsecsElapsed();
}

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line "VmHWM:   51200 kB" gives 51200; being a high-water mark, it covers start-up as well
    // as the load.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+)"))
                                              .match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace BenchWindow
