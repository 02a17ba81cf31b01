#pragma once

#include "common/textfile.h"

#include <QString>

#include <expected>

class Clock;
class OperatorDialogs;
class QImage;
struct ConfigState;
struct Jump;

// A saved picture's name: Skier_name + "jump" + Jump_no without its
// surrounding blanks + pictureExtension ("TestSkierjump2.bmp").
QString PictureFileName(const QString& skierName, const QString& jumpNumberText,
                        const QString& pictureExtension);

// The picture's full path in the captures directory.
QString PicturePath(const ConfigState& config, const QString& skierName, const QString& jumpNumberText);

// The companion beside a picture: picture path + ".info".
QString PictureCompanionPath(const QString& picturePath);

// The companion's one line: picture path, ", ", skier, ", ", jump number
// text.
QString PictureCompanionLine(const QString& picturePath, const QString& skier, const QString& jumpText);

// Who and which jump a saved picture's companion and log line name.
struct PictureOwner {
    QString skier;
    QString jumpText;     // the companion's, as written
    QString logJumpText;  // the log line's "Jump: " item, as written
};

// A frame of a recorded jump: the jump's skier and attempt, in the log in
// the number form (" 2").
PictureOwner PictureOwnerOfJump(const Jump& jump);

// A picture that is no recorded jump's (loaded, pasted, from the log): the
// capture screen's skier and pass number; its log line names the pass
// before, as the capture screen has moved on once a jump is recorded.
PictureOwner PictureOwnerOfCaptureScreen(const QString& skierName, const QString& passText);

// Writes the image whole as a Windows bitmap to the path (whatever the
// path's extension says), through a temporary file. Fails for an empty
// image, a missing directory or a failed write; nothing is left then.
std::expected<void, FileError> WriteBitmap(const QImage& image, const QString& path);

// What a picture save writes: the name's skier and jump number and the
// distance as the measurement screen shows them, and whom the companion and
// the log line name.
struct PictureSaveRequest {
    QString Skier_name;
    QString Jump_no;
    QString distance; // the distance box
    PictureOwner owner;
};

struct PictureSaveOutcome {
    QString picturePath;
    bool pictureWritten = false;
    bool resultsLineWritten = false;
    bool companionWritten = false;
    bool logLineWritten = false;

    bool complete() const { return pictureWritten && resultsLineWritten && companionWritten && logLineWritten; }
};

// The Save Picture command: shows the picture path (OK box), writes the
// displayed image there as a bitmap, then the results-file line, the
// companion file beside the picture and the log line. Each failure is
// reported to the operator in its own message; when the picture itself
// cannot be written nothing else is written. The outcome says what was.
PictureSaveOutcome SavePicture(const QImage& image, const PictureSaveRequest& request, const ConfigState& config,
                               OperatorDialogs& dialogs, const Clock& clock);
