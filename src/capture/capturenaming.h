#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// How a jump's recording is named: the skier's name, "jump", the jump
// number, ".avi", in the save-video directory. An existing recording is
// never overwritten.
struct CaptureName {
    QString skierName;
    QString jumpText;
    QString path;
    bool changed = false; // the name or number had to change to find a free file
};

using FileExists = std::function<bool(const QString& path)>;

// Where grid `grid`'s camera records the take whose grid 1 recording is
// `grid1Path` (a name of CaptureFilePath): grid 1 into that file, grid k
// into it with ".camK.avi" added ("Smithjump1.avi.cam2.avi"), so the
// recorded-name parsing, which stops at the first ".avi", reads the same
// skier and attempt, and a listing sorts a take's views together, before
// the skier's next attempt.
QString InStepCapturePath(const QString& grid1Path, int grid);

// The recording's path; one trailing separator of the directory and the
// blanks around the jump number are dropped.
QString CaptureFilePath(const QString& videoDirectory, const QString& skierName, const QString& jumpText);

// The attempt a skier's next recording takes (see NextAttemptText).
using AttemptFor = std::function<QString(const QString& skierName)>;

// Before a recording: while the file exists the skier's name gets an "X" in
// front, which starts the jump number again: at the X-name's own next
// attempt when `attemptFor` is given, otherwise at "1".
CaptureName FreeCaptureName(const QString& videoDirectory, const QString& skierName, const QString& jumpText,
                            const FileExists& exists, const AttemptFor& attemptFor = {});

// When the capture screen is first shown: while the file exists the jump
// number goes up by one.
CaptureName NextFreeJump(const QString& videoDirectory, const QString& skierName, const QString& jumpText,
                         const FileExists& exists);

// The start frame hint when the operator never tapped "Contact": the middle
// of the recording, rate x seconds / 2 rounded half to even.
int64_t MiddleOfRecording(const QString& rateText, double seconds);
