#pragma once

#include <QByteArray>

struct CourseTruth;

// The pieces the truth files beside generated recordings are written from.

// A number with at most `decimals` decimals and no trailing zeros (the
// digits beyond are rounding noise); never "-0".
QByteArray TruthNumber(double value, int decimals);
// "[a, b]".
QByteArray TruthPair(double a, double b, int decimals);
// The "buoys" member: upper_left, upper_right, lower_left, lower_right and
// check, each {"survey": [X, Y], "pixel": [x, y]} on a line of its own,
// indented as a member of the file's object, up to its closing brace.
QByteArray TruthBuoys(const CourseTruth& truth);
