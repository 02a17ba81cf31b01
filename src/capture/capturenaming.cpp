/*
 * Builds the names of jump recordings and finds a free one through the caller's `exists` test, so
 * none of these functions touches the disk itself; it also works out the start-frame hint.
 */
#include "capture/capturenaming.h"

#include "common/paths.h"
#include "common/val.h"

#include <cmath>

QString CaptureFilePath(const QString& videoDirectory, const QString& skierName, const QString& jumpText)
{
    return JoinPath(StripOneTrailingSeparator(videoDirectory),
                    skierName + QStringLiteral("jump") + jumpText.trimmed() + QStringLiteral(".avi"));
}

QString InStepCapturePath(const QString& grid1Path, int grid)
{
    // Grid 0 and below are treated as grid 1 and get the plain path.
    return grid <= 1 ? grid1Path : grid1Path + QStringLiteral(".cam%1.avi").arg(grid);
}

CaptureName FreeCaptureName(const QString& videoDirectory, const QString& skierName, const QString& jumpText,
                            const FileExists& exists, const AttemptFor& attemptFor)
{
    CaptureName name{skierName, jumpText, CaptureFilePath(videoDirectory, skierName, jumpText), false};
    // Each pass puts one more X in front: when "Smith" jump "2" is taken and no attemptFor is
    // given, the next try is "XSmith" jump "1", then "XXSmith" jump "1".
    while (exists(name.path)) {
        name.changed = true;
        name.skierName.prepend(QLatin1Char('X'));
        name.jumpText = attemptFor ? attemptFor(name.skierName) : QStringLiteral("1");
        name.path = CaptureFilePath(videoDirectory, name.skierName, name.jumpText);
    }
    return name;
}

CaptureName NextFreeJump(const QString& videoDirectory, const QString& skierName, const QString& jumpText,
                         const FileExists& exists)
{
    CaptureName name{skierName, jumpText, CaptureFilePath(videoDirectory, skierName, jumpText), false};
    while (exists(name.path)) {
        name.changed = true;
        // The number Val reads from jumpText goes up by one per taken file: "4" tries "5", then
        // "6".
        name.jumpText = QString::number(int64_t(Val(name.jumpText)) + 1);
        name.path = CaptureFilePath(videoDirectory, name.skierName, name.jumpText);
    }
    return name;
}

int64_t MiddleOfRecording(const QString& rateText, double seconds)
{
    // nearbyint under the default rounding mode rounds halves to even: rate "25" over 1 second
    // gives 12.5, so 12.
    return int64_t(std::nearbyint(Val(rateText) * seconds / 2));
}
