#pragma once

#include "common/textfile.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>

class OperatorDialogs;
struct Jump;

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
    QString attempt;
    QString videoPath; // videoDirectory + separator + name + "jump" + attempt + ".avi"
};

// Asks for the name (starting from the recorded skier's; what cannot be part
// of a file name is refused as typed, and asked again when it comes all the
// same) and builds the new
// path on the skier's next attempt (`nextAttempt`: 1 for a skier not seen
// today, never an attempt already taken), asking again while that names an
// existing file. The recorded skier's own name keeps the recording as it is.
// A cancelled box counts as an empty answer.
FixedSkierName AskFixedSkierName(OperatorDialogs& dialogs, const QString& videoDirectory, const Jump& recorded,
                                 const std::function<QString(const QString& name)>& nextAttempt,
                                 const std::function<bool(const QString&)>& fileExists);

// Renames the recording; nothing to do when the path is unchanged.
std::expected<void, FileError> RenameRecording(const QString& recordedPath, const QString& newPath);
