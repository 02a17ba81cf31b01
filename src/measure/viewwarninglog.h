#pragma once

#include "common/textfile.h"

#include <QDateTime>
#include <QString>

#include <expected>

struct ConfigState;
struct Jump;

// The measurement log's lines of the view check (print zones), the
// recording's path last so the log viewers find it:
//   a recording whose view moved: date; time; "Skier: " + skier; "Jump: " +
//   attempt (both only for a named jump); "View warning: " + the warning as
//   the operator read it; "File: " + the recording;
//   a jump recorded under that warning: date; time; "Skier: "; "Jump: ";
//   "Measured under the view warning"; "File: " + the recording.
QString ViewWarningLogLine(const QDateTime& moment, const Jump& jump, const QString& warning);
QString MeasuredUnderViewWarningLine(const QDateTime& moment, const Jump& jump);

// Appends a line to today's measurement log; the failure, for the operator,
// when it cannot.
std::expected<void, FileError> AppendMeasurementLogLine(const ConfigState& config, const QString& line);
