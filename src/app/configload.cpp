/*
 * Rules the configuration load relies on that need no screen: turning stored setting text into a
 * grid count, label colour, tournament type or save mode, building the dated results path, naming
 * and checking grid set-up files, and reloading every configured grid. Each function stands alone.
 * LabelColorFromSettings is the only one that writes to the settings store, and only when no
 * colour is stored.
 */
#include "app/configload.h"

#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "app/startup.h"
#include "common/datetext.h"
#include "common/paths.h"
#include "common/val.h"
#include "grid/calibrationstate.h"
#include "grid/gridcontext.h"
#include "grid/gridfileoperations.h"
#include "grid/transform.h"

int GridCountFromSetting(const QString& text)
{
    // Any value Val gives other than exactly 2 or 3, such as 0 or 2.5, gives 1.
    const double value = Val(text);
    if (value == 2)
        return 2;
    if (value == 3)
        return 3;
    return 1;
}

QString ResultsFilePathFor(const QString& txtVideoDirText, const QDate& date)
{
    return JoinPath(VideoDirectoryFromText(txtVideoDirText),
                    MakeDatedFileName(QStringLiteral("JumpMeasurementResults"), date));
}

QString LabelColorFromSettings(SettingsStore& settings)
{
    const QString stored = settings.ReadSetting(QStringLiteral("labelcolor"));
    // A missing colour is stored as "default". An unknown one is read as "default" but left in the
    // store as it is.
    if (stored.isEmpty()) {
        settings.WriteSetting(QStringLiteral("labelcolor"), QStringLiteral("default"));
        return QStringLiteral("default");
    }
    if (stored == QLatin1String("white") || stored == QLatin1String("black")
        || stored == QLatin1String("yellow"))
        return stored;
    return QStringLiteral("default");
}

void ApplyTournamentTypeSetting(ConfigState& config, const QString& value)
{
    const TournamentType type = TournamentTypeFromSetting(value);
    config.barefootMode = type == TournamentType::Barefoot;
    config.sitSkiMode = type == TournamentType::SitSki;
}

QString GridFileKey(int grid)
{
    // Grid 2 gives "grid2File".
    return QStringLiteral("grid%1File").arg(grid);
}

GridFileStatus GridFileStatusOf(const SettingsStore& settings, int grid)
{
    return PathExistsByKind(settings.ReadSetting(GridFileKey(grid)), 0) ? GridFileStatus::Present
                                                                         : GridFileStatus::Missing;
}

QString GridStatusPicture(GridFileStatus status)
{
    return status == GridFileStatus::Present ? QStringLiteral("SmallSmiley.jpg")
                                             : QStringLiteral("SmallCaution.jpg");
}

namespace {

// Clears reportInProgress however the reload ends.
class ReportInProgress {
public:
    explicit ReportInProgress(ConfigState& config) : m_config(config) { m_config.reportInProgress = true; }
    ~ReportInProgress() { m_config.reportInProgress = false; }
    ReportInProgress(const ReportInProgress&) = delete;
    ReportInProgress& operator=(const ReportInProgress&) = delete;

private:
    ConfigState& m_config;
};

} // namespace

void ReloadConfiguredGrids(GridContext& context, const GridFileLoader& load)
{
    // reportInProgress stays true across every load and is cleared on return or on an exception.
    const ReportInProgress guard(context.config);
    // Runs from the highest grid down, so currentGrid ends on the lowest grid that has a file.
    // Grids whose file is missing are skipped without touching currentGrid.
    for (int grid = CalibrationState::maxGrids; grid >= 1; --grid) {
        const QString path = context.settings.ReadSetting(GridFileKey(grid));
        if (!PathExistsByKind(path, 0))
            continue;
        context.calibration.currentGrid = grid;
        // An empty loader falls back to load_grid_file_by_path.
        if (load)
            load(context, path, grid);
        else
            load_grid_file_by_path(context, path, grid);
    }
}

QString SaveModeFromSetting(const QString& value)
{
    // Only an exact "Save" or "NoSave" is kept; anything else, including an empty value, becomes
    // "Ask".
    if (value == QLatin1String("Save") || value == QLatin1String("NoSave"))
        return value;
    return QStringLiteral("Ask");
}
