// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLabel>
#include <QWidget>

// The least a Qt program can do to put a window on the screen: the limit the
// main window's start-up is measured against. With --text the window shows one
// line of text, so its first paint also starts the font machinery, as any
// window with text must.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool withText = QCoreApplication::arguments().contains(QStringLiteral("--text"));
    QWidget empty;
    QLabel text(QStringLiteral("Clorvane"));
    QWidget& window = withText ? static_cast<QWidget&>(text) : empty;
    window.resize(667, 365);
    window.show();
    return application.exec();
}
