#pragma once

#include <QImage>

#include <cstdint>

struct AVStream;

// A phone or action camera stores its pictures as the sensor sees them and
// says in the file how far a player turns them to show them upright (the
// camera was held sideways or upside down). The station shows, measures on
// and writes out the pictures as a player shows them.

// Quarter turns clockwise (0 to 3) that show the stream's pictures upright;
// 0 when the file says nothing or asks for a turn that is not a whole
// quarter, or a mirror image.
int QuarterTurnsOf(const AVStream* stream);
// The same for a display matrix as the file stores it (nine numbers).
int QuarterTurnsOf(const int32_t* displayMatrix);

// The picture turned clockwise by the given quarter turns, in its own format.
QImage TurnedClockwise(const QImage& picture, int quarterTurns);
