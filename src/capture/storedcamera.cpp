/*
 * Finds a remembered camera in a device list by its name and node, and builds the texts shown to
 * the operator when that camera is missing or turns up at another node. FindChosenCamera gives the
 * index and whether the node matched, and the message builders take the same CameraChoice.
 */
#include "capture/storedcamera.h"

std::optional<CameraMatch> FindChosenCamera(const QStringList& names, const QStringList& paths,
                                            const CameraChoice& choice)
{
    std::optional<CameraMatch> elsewhere;
    // All names are scanned. A match on both name and path returns at once; otherwise the first
    // name match at another node is kept. Example: names {A, A}, paths {/dev/video0, /dev/video2},
    // choice A at /dev/video2 gives {1, true}, while A at /dev/video4 gives {0, false}.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i] != choice.name)
            continue;
        // paths.value gives an empty string past the list's end, so a name without a path matches
        // only a choice with an empty path.
        if (paths.value(i) == choice.path)
            return CameraMatch{int(i), true};
        if (!elsewhere)
            elsewhere = CameraMatch{int(i), false};
    }
    return elsewhere;
}

QString MissingGridCameraMessage(int grid, const CameraChoice& choice)
{
    // An empty path, the virtual camera's, adds no node in brackets.
    const QString where = choice.path.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(choice.path);
    return QStringLiteral("The camera \"%1\"%2 of grid %3 is not connected: grid %3 is not recorded. Plug it in "
                          "and press Reconnect Camera on the capture screen, or choose another camera for grid %3 "
                          "in the main screen's video configuration.")
        .arg(choice.name, where)
        .arg(grid);
}

QString MissingCameraMessage(const CameraChoice& choice)
{
    const QString where = choice.path.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(choice.path);
    return QStringLiteral("The camera \"%1\"%2 that this station records with is not connected. No other camera "
                          "has been connected in its place. Plug it in and press Reconnect Camera on the capture "
                          "screen, or connect another camera in the main screen's video configuration.")
        .arg(choice.name, where);
}

QString CameraAtAnotherNodeQuestion(const CameraChoice& choice, const QString& foundPath)
{
    // An empty chosen or found path reads as "no device node" rather than a blank.
    const QString chosenAt = choice.path.isEmpty() ? QStringLiteral("no device node") : choice.path;
    return QStringLiteral("The camera \"%1\" that this station records with was at %2 and is not there now. A "
                          "camera of the same name is connected at %3: it may be the same camera plugged into "
                          "another port, or another camera of the same model filming another view, which this "
                          "station's grid would measure wrongly. Record with the camera at %3?")
        .arg(choice.name, chosenAt, foundPath.isEmpty() ? QStringLiteral("no device node") : foundPath);
}
