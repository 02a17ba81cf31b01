/*
 * Lets the operator rename a fresh recording to the skier's real name. askName keeps asking until
 * the answer is non-empty and UnsafeFileNamePiece finds nothing in it. AskFixedSkierName builds
 * the attempt and the video path from that name, and asks again while the path names another
 * existing file. RenameRecording then moves the file to that path.
 */
#include "video/skiernamefix.h"

#include "common/filenamepart.h"
#include "common/operatordialogs.h"
#include "common/paths.h"
#include "measure/jump.h"

#include <QFile>

QString FixSkierNamePrompt()
{
    return QStringLiteral("The skier's name was changed to prevent overwriting ")
        + QStringLiteral("an existing file. You can change the skier's name here if you want. ")
        + QStringLiteral("Just modify it in the input box to what it should be. ");
}

QString MustInputNamePrompt()
{
    return QStringLiteral("You must input a name. ") + QStringLiteral("Please try again ");
}

QString ExistingFileNamePrompt()
{
    return QStringLiteral("I am sorry, there is ") + QStringLiteral("an existing file using that name and jump.  ")
        + QStringLiteral("Please try again ");
}

QString UnsafeNamePrompt(const QString& piece)
{
    return FileNamePieceRefusal(piece) + QStringLiteral(". ") + QStringLiteral("Please try again ");
}

namespace {

// The name names the recording's file in the video directory: one that
// would put it elsewhere is asked again (offered without what was refused).
QString askName(OperatorDialogs& dialogs, const QString& prompt, const QString& initial)
{
    // A cancelled dialog gives nullopt, which becomes an empty name and so leads to the must-input
    // prompt.
    QString name = dialogs.inputFileNamePart(prompt, fixSkierNameTitle, initial).value_or(QString());
    for (;;) {
        if (name.isEmpty())
            name = dialogs.inputFileNamePart(MustInputNamePrompt(), fixSkierNameTitle).value_or(QString());
        else if (const std::optional<QString> piece = UnsafeFileNamePiece(name))
            name = dialogs.inputFileNamePart(UnsafeNamePrompt(*piece), fixSkierNameTitle,
                                             WithoutUnsafeFileNamePieces(name))
                       .value_or(QString());
        else
            return name;
    }
}

QString videoPathFor(const QString& directory, const QString& name, const QString& jump)
{
    return JoinPath(directory, name + QStringLiteral("jump") + jump + QStringLiteral(".avi"));
}

} // namespace

FixedSkierName AskFixedSkierName(OperatorDialogs& dialogs, const QString& videoDirectory, const Jump& recorded,
                                 const std::function<QString(const QString& name)>& nextAttempt,
                                 const std::function<bool(const QString&)>& fileExists)
{
    const QString directory = StripOneTrailingSeparator(videoDirectory);
    QString name = askName(dialogs, FixSkierNamePrompt(), recorded.skier);
    for (;;) {
        // The name it was recorded under: nothing to rename, and the
        // recording is not an attempt taken before itself.
        if (name == recorded.skier)
            return {name, recorded.attempt, recorded.recordingPath};
        // The path is built from the name and its next attempt: name Ann with attempt 2 gives
        // Annjump2.avi in the directory.
        FixedSkierName fixed{name, nextAttempt(name), {}};
        fixed.videoPath = videoPathFor(directory, fixed.name, fixed.attempt);
        // The recording's own path is accepted even though that file exists, because
        // RenameRecording then does nothing.
        if (fixed.videoPath == recorded.recordingPath || !fileExists(fixed.videoPath))
            return fixed;
        // This time the box starts empty, so a new name must be typed.
        name = askName(dialogs, ExistingFileNamePrompt(), QString());
    }
}

std::expected<void, FileError> RenameRecording(const QString& recordedPath, const QString& newPath)
{
    // QFile::rename fails when the target already exists, so an unchanged path must return before
    // the call.
    if (recordedPath == newPath)
        return {};
    QFile recording(recordedPath);
    if (!recording.rename(newPath))
        return std::unexpected(FileError{recordedPath, recording.errorString()});
    return {};
}
