#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The camera a station records with, remembered by its name and the device
// node it was found at, so that another camera (above all the virtual one)
// is never taken for it when it is missing or the list has moved.
struct CameraChoice {
    QString name;
    QString path; // empty for the virtual camera
};

// The settings keys that keep it, beside the list index "device".
inline constexpr const char* cameraNameKey = "deviceName";
inline constexpr const char* cameraPathKey = "devicePath";

// Where the chosen camera is in a device list (names and paths side by
// side): the same name at the same node, else the same name at another node
// (plugged into another port). Nothing when no camera of that name is there:
// a camera of another name at the old node is another camera.
std::optional<int> FindChosenCamera(const QStringList& names, const QStringList& paths, const CameraChoice& choice);

// What the operator is told when the chosen camera is missing.
QString MissingCameraMessage(const CameraChoice& choice);
