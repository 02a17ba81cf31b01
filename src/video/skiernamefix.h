#pragma once

#include "common/textfile.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>

class OperatorDialogs;

// A fresh recording whose name was prefixed with "X" (so an existing file
// was not overwritten) can be given the skier's real name: the operator
// types the name until it is not empty and names no other existing file.

inline const QString fixSkierNameTitle = QStringLiteral("Fix the skier's name");
QString FixSkierNamePrompt();
QString MustInputNamePrompt();
QString ExistingFileNamePrompt();
// Asked again for a name holding `piece`, which cannot be part of a file name.
QString UnsafeNamePrompt(const QString& piece);

struct FixedSkierName {
    QString name;
    QString videoPath; // videoDirectory + separator + name + "jump" + number + ".avi"
};

// Asks for the name (starting from `currentName`; what cannot be part of a
// file name is refused as typed, and asked again when it comes all the
// same) and builds the new path:
// jump 1 first, then, while that names another existing file, the capture
// screen's pass number. A path equal to the recording's own path is
// accepted as it is. A cancelled box counts as an empty answer.
FixedSkierName AskFixedSkierName(OperatorDialogs& dialogs, const QString& videoDirectory,
                                 const QString& recordedPath, const QString& currentName,
                                 const QString& passNumber,
                                 const std::function<bool(const QString&)>& fileExists);

// Renames the recording; nothing to do when the path is unchanged.
std::expected<void, FileError> RenameRecording(const QString& recordedPath, const QString& newPath);
