/*
 * Carries out the start-up steps that need no screen. ObtainVideoDirectory fills
 * ConfigState.videoDirectory, and WriteSessionStartLine depends on it: with no directory set, the
 * session line is skipped. EmergencyReset works through a fixed table of keys, asking about each
 * one in table order and writing only the keys the operator confirms. ConfiguredForText maps a
 * typed frame rate to the configuration label.
 */
#include "app/startup.h"

#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "capture/storedcamera.h"
#include "common/clock.h"
#include "common/datetext.h"
#include "common/operatordialogs.h"
#include "common/paths.h"
#include "common/val.h"
#include "common/zoneline.h"

#include <array>

namespace {

using Answer = OperatorDialogs::Answer;

// key is the stored setting, label is shown before its stored value in the question, and
// resetValue is written when the operator answers Yes.
struct ResetRow {
    const char* key;
    const char* label;
    const char* resetValue;
};

// In the order the operator is asked. logpath also empties logfile, device
// the camera's name and node.
constexpr std::array<ResetRow, 8> resetRows{{
    {"logpath", "Logpath = ", ""},
    {"barefoot", "barefoot = ", "0"},
    {"compression", "compression = ", "0"},
    {"device", "device = ", "0"},
    {"framerate", "framerate = ", "0"},
    {"grid1File", "Grid 1 File = ", ""},
    {"grid2File", "Grid 2 File = ", ""},
    {"grid3File", "Grid 3 File = ", ""},
}};

// Only an explicit Yes counts; every other answer the dialog returns leaves the setting as it is.
bool askReset(OperatorDialogs& dialogs, const QString& question)
{
    return dialogs.message(question, QStringLiteral("Emergency Parameter Reset"),
                           OperatorDialogs::Icon::Question, OperatorDialogs::Buttons::YesNo, Answer::No)
        == Answer::Yes;
}

bool isExistingDirectory(const QString& txtVideoDirText)
{
    return PathExistsByKind(VideoDirectoryFromText(txtVideoDirText), 1);
}

} // namespace

// The two confirmations gate everything: declining either one returns before any setting is read
// or written.
void EmergencyReset(SettingsStore& settings, OperatorDialogs& dialogs)
{
    if (!askReset(dialogs, QStringLiteral("Do you want to reset all parameters to install values?")))
        return;
    if (!askReset(dialogs, QStringLiteral("Are you certain? This means you are crashing and can't operate")))
        return;

    for (const ResetRow& row : resetRows) {
        const QString key = QString::fromLatin1(row.key);
        // The stored value is read only to show it in the question; an absent key shows as 0.
        const QString stored = settings.ReadSetting(key, QStringLiteral("0"));
        // A No skips only this row; the loop goes on to the next key.
        if (!askReset(dialogs, QString::fromLatin1(row.label) + stored + QStringLiteral(" Clear it?")))
            continue;
        settings.WriteSetting(key, QString::fromLatin1(row.resetValue));
        // The same Yes that resets logpath also empties logfile.
        if (key == QLatin1String("logpath"))
            settings.WriteSetting(QStringLiteral("logfile"), QString());
        // The camera is kept by its name and node beside its index: reset,
        // the station takes the first camera again.
        if (key == QLatin1String("device"))
            for (const char* camera : {cameraNameKey, cameraPathKey})
                if (!settings.ReadSetting(QLatin1String(camera)).isEmpty())
                    settings.WriteSetting(QLatin1String(camera), QString());
    }
}

QString VideoDirectoryFromText(const QString& text)
{
    return StripOneTrailingSeparator(text.trimmed());
}

std::optional<QString> ObtainVideoDirectory(SettingsStore& settings, OperatorDialogs& dialogs,
                                            ConfigState& config)
{
    // The existence check uses the trimmed form, the one the directory is
    // used by afterwards: outer blanks typed into txtVideoDir are kept in
    // logpath, and must not make a good directory look missing.
    QString txtVideoDir = settings.ReadSetting(QStringLiteral("logpath"));
    // The stored logpath is accepted only when it is non-empty and names an existing directory.
    // Otherwise videoDirectory is cleared first, so a cancelled prompt leaves it empty.
    if (txtVideoDir.isEmpty() || !isExistingDirectory(txtVideoDir)) {
        config.videoDirectory.clear();
        for (;;) {
            const std::optional<QString> typed = dialogs.inputDirectory(
                QStringLiteral("No Correct Save Video Directory has been set.  Please put in the path "
                               "of the Save Video Directory here."),
                QStringLiteral("Input Save Video Files Path"));
            // A cancel returns before ApplyVideoDirectoryText runs, so logpath is not written.
            if (!typed)
                return std::nullopt;
            txtVideoDir = *typed;
            if (isExistingDirectory(txtVideoDir))
                break;
            dialogs.message(QStringLiteral("You entered an invalid path - try  again"));
        }
    }
    ApplyVideoDirectoryText(settings, config, txtVideoDir);
    // This overrides the value ApplyVideoDirectoryText just set: the running directory loses its
    // outer blanks, while logpath keeps the text as typed.
    config.videoDirectory = VideoDirectoryFromText(txtVideoDir);
    return txtVideoDir;
}

// No trimming happens here, so outer blanks typed into the box stay in videoDirectory until
// ObtainVideoDirectory runs at the next start-up.
void ApplyVideoDirectoryText(SettingsStore& settings, ConfigState& config, const QString& text)
{
    config.videoDirectory = StripOneTrailingSeparator(text);
    settings.WriteSetting(QStringLiteral("logpath"), text);
}

QString LogFileNameFor(const QDate& date)
{
    return MakeDatedFileName(QStringLiteral("JumpMeasurementLog"), date);
}

void SetTodaysLogFileName(ConfigState& config, const Clock& clock)
{
    config.logFileName = LogFileNameFor(clock.now().date());
}

std::expected<void, FileError> WriteSessionStartLine(ConfigState& config, SettingsStore& settings,
                                                     const Clock& clock)
{
    // Success with nothing written; logFileName is not filled in either.
    if (config.videoDirectory.isEmpty())
        return {};
    const QDateTime now = clock.now();
    // A name already set, for example by SetTodaysLogFileName, is kept even if the clock's date
    // has changed since.
    if (config.logFileName.isEmpty())
        config.logFileName = LogFileNameFor(now.date());

    const QString line = ZoneLine()
                             .item(DateText(now.date()))
                             .item(TimeText(now.time()))
                             .item(QStringLiteral("Rampscope Measurement Session started  "))
                             .text();
    auto appended = AppendLines(JoinPath(config.videoDirectory, config.logFileName), {line});
    // Returning here, before WriteSetting, is what leaves logfile at its previous value when the
    // append fails.
    if (!appended)
        return appended;
    settings.WriteSetting(QStringLiteral("logfile"), config.logFileName);
    return {};
}

QString SessionStartFailureMessage(const FileError& error)
{
    return QStringLiteral("The session start could not be written to the measurement log %1 (%2). "
                          "Check that the Save Video Directory still exists.")
        .arg(error.path, error.reason);
}

// Each threshold overrides the one below it, so the highest one reached wins. For example, "30"
// gives R, "20" gives L, "12" gives Normal/C, and "4" keeps designText.
QString ConfiguredForText(const QString& rateText, const QString& designText)
{
    const double rate = Val(rateText);
    QString text = designText;
    if (rate >= 5)
        text = QStringLiteral("Currently Configured for Normal/C");
    if (rate >= 15)
        text = QStringLiteral("Currently Configured for L");
    if (rate >= 25)
        text = QStringLiteral("Currently Configured for R");
    return text;
}
