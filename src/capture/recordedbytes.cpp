/*
 * Estimates what a frame of a given size takes on disk from the station's own AVI recordings.
 * RecordedBytesPerFrame lists the directory newest first and reads each file's first bytes through
 * ReadAviHeaderFigures for its picture size and frame count. It keeps the largest file size per
 * frame among the recordings that match.
 */
#include "capture/recordedbytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

// RIFF "AVI ", LIST "hdrl", then the main header "avih" whose 56 bytes hold
// the frame count at 16 and the width and height at 32 and 36.
constexpr qsizetype mainHeaderAt = 32;
constexpr qsizetype headerBytes = mainHeaderAt + 56;
// Recordings looked at: the newest of this size, among so many files.
constexpr int recordingsCompared = 5;
constexpr int filesLookedAt = 50;

uint32_t word(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + at);
}

bool tagAt(const QByteArray& bytes, qsizetype at, const char* tag)
{
    return bytes.mid(at, 4) == QByteArray(tag, 4);
}

} // namespace

std::optional<AviHeaderFigures> ReadAviHeaderFigures(const QByteArray& firstBytes)
{
    // Every tag sits at a fixed offset, and the length check keeps every word read below within
    // the bytes.
    if (firstBytes.size() < headerBytes || !tagAt(firstBytes, 0, "RIFF") || !tagAt(firstBytes, 8, "AVI ")
        || !tagAt(firstBytes, 12, "LIST") || !tagAt(firstBytes, 20, "hdrl") || !tagAt(firstBytes, 24, "avih"))
        return std::nullopt;
    const QSize size(int(word(firstBytes, mainHeaderAt + 32)), int(word(firstBytes, mainHeaderAt + 36)));
    const AviHeaderFigures figures{size, int64_t(word(firstBytes, mainHeaderAt + 16))};
    // A header without frames or with an empty size is refused, which also keeps the division
    // below away from zero.
    if (figures.frames <= 0 || figures.size.isEmpty())
        return std::nullopt;
    return figures;
}

std::optional<double> RecordedBytesPerFrame(const QString& directory, QSize size)
{
    if (directory.isEmpty() || !size.isValid())
        return std::nullopt;
    const QFileInfoList files = QDir(directory).entryInfoList({QStringLiteral("*.avi")}, QDir::Files, QDir::Time);
    std::optional<double> largest;
    int compared = 0;
    for (qsizetype i = 0; i < files.size() && i < filesLookedAt && compared < recordingsCompared; ++i) {
        QFile file(files[i].filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<AviHeaderFigures> figures = ReadAviHeaderFigures(file.read(headerBytes));
        if (!figures || figures->size != size)
            continue;
        ++compared;
        // The whole file counts, headers and index included: 30000000 bytes over 300 frames gives
        // 100000.
        const double perFrame = double(files[i].size()) / double(figures->frames);
        largest = std::max(largest.value_or(0.0), perFrame);
    }
    return largest;
}
