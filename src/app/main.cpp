#include "app/rampscope.h"
#include "settings/settingsstore.h"
#include "app/stationicon.h"
#include "common/clock.h"
#include "common/qtoperatordialogs.h"
#include "common/version.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before any window: works on a machine without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(qPrintable(VersionLine(QStringLiteral("rampscope"))));
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rampscope Measurement"));
    QApplication::setApplicationVersion(ProgramVersion());
    // Every screen and the task bar take the application's icon.
    QApplication::setWindowIcon(StationIcon());
    // On Wayland the task bar finds the desktop entry, and its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("rampscope"));

    SettingsStore settings;
    QtOperatorDialogs dialogs;
    SystemClock clock;
    Rampscope rampscope(settings, dialogs, clock);
    // Without a save-video directory the operator has chosen to leave.
    if (!rampscope.start())
        return 0;
    return QApplication::exec();
}
