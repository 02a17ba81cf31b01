#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

// What the station needs before a jump is recorded, checked when the
// capture screen is entered and again at Start: a video directory that
// exists and takes files, room on its disk for the recordings to come, and a
// camera. Pure: the folder's state is handed in, so tests need no full disk.

// The video directory as the system reports it.
struct VideoFolder {
    bool exists = false;
    bool writable = false;
    std::optional<int64_t> bytesFree; // unknown when the system cannot tell
};

// Looks at the directory on this system.
VideoFolder ProbeVideoFolder(const QString& directory);

// One recording: its picture size, frames a second and seconds (the chosen
// length and the pre-roll), and what a frame of that size took in the
// station's recent recordings (RecordedBytesPerFrame), when it has any.
struct RecordingShape {
    QSize size;
    int rate = 0;
    double seconds = 0;
    std::optional<double> recordedBytesPerFrame;
};

// The bytes a recording of that shape may take on the disk, reckoned on the
// generous side: a quarter more a frame than the recent recordings took;
// without any, half a byte a pixel (JPEG pictures of a lake with a moving
// skier, from any camera).
int64_t RecordingBytes(const RecordingShape& shape);

// "1280 x 720" as the resolution list names sizes; an invalid size for any
// other text.
QSize SizeOfResolution(const QString& name);

struct PreflightVerdict {
    enum class Level { Ready, Warn, Refuse };
    Level level = Level::Ready;
    QString message; // empty when ready; otherwise every finding, one paragraph each
};

// Refused: no directory, a directory that takes no files, a disk without room
// for one recording, no camera connected. Warned: room for fewer than ten
// recordings.
PreflightVerdict CheckBeforeRecording(const QString& directory, const VideoFolder& folder,
                                      const RecordingShape& shape, bool cameraConnected);
