#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

// What the station's own recordings take on the disk, so the check before a
// recording reckons with the pictures this camera makes of this lake rather
// than a guess that fits every camera.

// The picture size and frame count an AVI file's main header gives (the
// first bytes of the file). Nothing for another kind of file, or one cut
// short before its header was completed (no frames counted).
struct AviHeaderFigures {
    QSize size;
    int64_t frames = 0;
};
std::optional<AviHeaderFigures> ReadAviHeaderFigures(const QByteArray& firstBytes);

// The bytes of the disk a frame of `size` takes in the recordings in
// `directory`: the largest file size ÷ frames among the five most recently
// changed AVI files of that picture size (the sound and the file's index
// included). Nothing when there is none yet (a new directory, another size)
// or the directory cannot be read.
std::optional<double> RecordedBytesPerFrame(const QString& directory, QSize size);
