/*
 * Builds the state a headless command works on and loads a set-up file into it. The constructor
 * points the results file at the scratch folder, or at the named file made absolute. context
 * bundles the station's members with the dialogs given. LoadGridForCommand loads through that
 * context as grid 1 and turns the first message shown into one line on err.
 */
#include "cli/headlessstation.h"

#include "cli/clidialogs.h"
#include "common/paths.h"
#include "grid/gridfileoperations.h"

#include <QFileInfo>
#include <QTextStream>

HeadlessStation::HeadlessStation(const QString& resultsFile)
{
    config.resultsFilePath = resultsFile.isEmpty() ? scratch.filePath(QStringLiteral("results.txt"))
                                                   : QFileInfo(resultsFile).absoluteFilePath();
}

GridContext HeadlessStation::context(OperatorDialogs& dialogs)
{
    // The context holds the station's members, so the station must outlive it.
    return GridContext{calibration, config, settings, fields, dialogs, screens, clock};
}

bool LoadGridForCommand(HeadlessStation& station, const QString& path, QTextStream& err)
{
    const auto fail = [&](QString message) {
        message.replace(QLatin1Char('\r'), QLatin1Char(' '));
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
        err << "rampscope-cli: " << message << '\n';
        return false;
    };
    if (!FileIsPresent(path))
        return fail(QStringLiteral("cannot read ") + path);
    CliDialogs dialogs;
    GridContext context = station.context(dialogs);
    station.config.reportInProgress = true;
    const bool ready = load_grid_file_by_path(context, path, 1);
    station.config.reportInProgress = false;
    // Any message counts as failure even when the load reported the grid ready, and only the first
    // one is printed.
    if (!dialogs.shown().isEmpty())
        return fail(dialogs.shown().front().text);
    if (!ready)
        return fail(QStringLiteral("the grid is not ready"));
    return true;
}
