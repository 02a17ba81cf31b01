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
// Grid 2's and grid 3's cameras, when they have their own: the same two
// keys with the grid's number in front.
inline constexpr const char* gridCameraNameKeys[] = {"grid2DeviceName", "grid3DeviceName"};
inline constexpr const char* gridCameraPathKeys[] = {"grid2DevicePath", "grid3DevicePath"};

// What the operator is told when a grid's own camera is missing.
QString MissingGridCameraMessage(int grid, const CameraChoice& choice);

// A camera of the chosen camera's name found in a device list.
struct CameraMatch {
    int index = 0;
    // At the node it was chosen at. A camera of the same name at another
    // node may be the station's camera plugged into another port, or
    // another camera of the same model filming another view: only the
    // operator can tell.
    bool sameNode = false;

    bool operator==(const CameraMatch&) const = default;
};

// Where the chosen camera is in a device list (names and paths side by
// side): the same name at the same node, else the first of the same name at
// another node. Nothing when no camera of that name is there: a camera of
// another name at the old node is another camera.
std::optional<CameraMatch> FindChosenCamera(const QStringList& names, const QStringList& paths,
                                            const CameraChoice& choice);

// What the operator is told when the chosen camera is missing.
QString MissingCameraMessage(const CameraChoice& choice);

// What the operator is asked before a camera of the chosen camera's name at
// another node is used in its place (Yes/No).
QString CameraAtAnotherNodeQuestion(const CameraChoice& choice, const QString& foundPath);
inline const QString cameraAtAnotherNodeTitle = QStringLiteral("Another Camera?");
