#include "capture/storedcamera.h"

std::optional<int> FindChosenCamera(const QStringList& names, const QStringList& paths, const CameraChoice& choice)
{
    std::optional<int> elsewhere;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i] != choice.name)
            continue;
        if (paths.value(i) == choice.path)
            return int(i);
        if (!elsewhere)
            elsewhere = int(i);
    }
    return elsewhere;
}

QString MissingCameraMessage(const CameraChoice& choice)
{
    const QString where = choice.path.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(choice.path);
    return QStringLiteral("The camera \"%1\"%2 that this station records with is not connected. No other camera "
                          "has been connected in its place. Plug it in and press Reconnect Camera on the capture "
                          "screen, or connect another camera in the main screen's video configuration.")
        .arg(choice.name, where);
}
