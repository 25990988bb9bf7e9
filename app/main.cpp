#include "Clorvane.h"
#include "FrenchTranslation.h"

#include <cstdio>
#include <QApplication>
#include <QIcon>

namespace {

// Without a display Qt stops with a message about platform plugins that tells a
// user nothing; this says what is missing and how to run the program anyway.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

constexpr const char* NoDisplayMessage =
    "clorvane : aucun écran graphique (DISPLAY et WAYLAND_DISPLAY sont vides) ; "
    "pour le lancer sans écran : xvfb-run -a build/app/clorvane\n";

} // namespace

int main(int argc, char** argv)
{
    if (!hasDisplay()) {
        std::fputs(NoDisplayMessage, stderr);
        return 1;
    }
    QApplication application(argc, argv);
    // Both windows take this icon; the desktop file name lets the desktop match
    // the running window with its menu entry.
    QApplication::setWindowIcon(QIcon(QStringLiteral(CLORVANE_ICON_RESOURCE)));
    QGuiApplication::setDesktopFileName(QStringLiteral(CLORVANE_APP_ID));
    FrenchTranslation::install(application);
    Clorvane window;
    window.show();
    return application.exec();
}
