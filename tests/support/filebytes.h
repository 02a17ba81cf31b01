#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>

// The whole file as written, or "<missing>" when it cannot be read, so a
// test tells a missing file from an empty one.
inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// The whole file, or nothing when it cannot be read.
inline QByteArray FileBytesOrEmpty(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines as the station writes them: Latin-1, each ended by CR LF.
inline QByteArray CrLfBytes(std::initializer_list<QString> lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// Writes the bytes as the whole file; false when it cannot be written.
inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The first bytes of an AVI recording as the recorder writes them: the main
// header with its frame count, width and height.
inline QByteArray AviHeader(uint32_t frames, uint32_t width, uint32_t height)
{
    QByteArray header = QByteArray("RIFF\0\0\0\0AVI LIST\0\0\0\0hdrlavih", 28) + QByteArray(60, '\0');
    const std::pair<int, uint32_t> words[] = {{28, 56}, {48, frames}, {64, width}, {68, height}};
    for (const auto& [at, value] : words)
        for (int i = 0; i < 4; ++i)
            header[at + i] = char((value >> (8 * i)) & 0xff); // little-endian
    return header;
}
