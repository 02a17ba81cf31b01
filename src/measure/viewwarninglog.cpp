/*
 * Builds the measurement log's two view-warning lines and appends lines to the log. Both lines
 * start from the same zoned head: date, time and, for a named jump, skier and attempt.
 * AppendMeasurementLogLine writes to the file MeasurementLogPath names for the configuration.
 */
#include "measure/viewwarninglog.h"

#include "common/datetext.h"
#include "common/zoneline.h"
#include "measure/jump.h"
#include "measure/measurementlog.h"
#include "settings/configstate.h"

namespace {

ZoneLine jumpLine(const QDateTime& moment, const Jump& jump)
{
    ZoneLine line;
    line.item(DateText(moment.date())).item(TimeText(moment.time()));
    // An unnamed jump leaves both items out, so its line goes straight from the time to the
    // warning.
    if (jump.named())
        line.item(QStringLiteral("Skier: ") + jump.skier).item(QStringLiteral("Jump: ") + jump.attempt);
    return line;
}

} // namespace

QString ViewWarningLogLine(const QDateTime& moment, const Jump& jump, const QString& warning)
{
    return jumpLine(moment, jump)
        .item(QStringLiteral("View warning: ") + warning)
        .item(QStringLiteral("File: ") + jump.recordingPath)
        .text();
}

QString MeasuredUnderViewWarningLine(const QDateTime& moment, const Jump& jump)
{
    return jumpLine(moment, jump)
        .item(QStringLiteral("Measured under the view warning"))
        .item(QStringLiteral("File: ") + jump.recordingPath)
        .text();
}

std::expected<void, FileError> AppendMeasurementLogLine(const ConfigState& config, const QString& line)
{
    return AppendLines(MeasurementLogPath(config), {line});
}
