#pragma once

#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "grid/gridcontext.h"
#include "grid/gridscreeneffects.h"
#include "grid/gridsetupfields.h"

#include <QString>
#include <QTemporaryDir>

class OperatorDialogs;
class QTextStream;

// The state a headless run works on. Settings and, unless a results file
// is named, the set-up report go to a scratch folder that vanishes with the
// run: the tool never touches the station's own settings.
struct HeadlessStation {
    QTemporaryDir scratch;
    SettingsStore settings{scratch.filePath(QStringLiteral("settings.ini"))};
    CalibrationState calibration;
    ConfigState config;
    GridSetupFields fields;
    GridScreenEffects screens;
    SystemClock clock;

    // resultsFile empty: the set-up report goes to the scratch folder.
    explicit HeadlessStation(const QString& resultsFile);

    GridContext context(OperatorDialogs& dialogs);
};

// Loads the set-up file (with its check buoy) as grid 1, as the
// configuration load does. A load that goes well shows no message, so any
// message (a file that cannot be loaded, a set-up report that cannot be
// written to --results) is a failure, and the first one is its line on err
// ("rampscope-cli: ..."). Returns false then.
bool LoadGridForCommand(HeadlessStation& station, const QString& path, QTextStream& err);
