/*
 * Saves the frame on screen as a bitmap in the captures directory, named after the skier and the
 * jump number. It then records the saved picture in three places: a line in the results file, a
 * one-line companion file beside the picture, and a line in the measurement log. SavePicture stops
 * early only when the name is rejected or the bitmap is not written. Each of the three records is
 * attempted whatever the others did, and each failure is shown to the operator as a critical
 * message. The flags in PictureSaveOutcome tell the caller which steps succeeded.
 */
#include "measure/picturesave.h"

#include "settings/configstate.h"
#include "common/clock.h"
#include "common/filenamepart.h"
#include "common/operatordialogs.h"
#include "common/numbertext.h"
#include "common/paths.h"
#include "common/val.h"
#include "measure/jump.h"
#include "measure/measurementlog.h"

#include <QBuffer>
#include <QImage>

namespace {

// Trims blanks only, as the jump number box is padded with them.
QString withoutSurroundingBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Only spaces are trimmed, not tabs. " 2 " gives "2", and a text of blanks alone gives an
    // empty string.
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

void reportFailure(OperatorDialogs& dialogs, const QString& text)
{
    dialogs.message(text, {}, OperatorDialogs::Icon::Critical);
}

} // namespace

QString PictureFileName(const QString& skierName, const QString& jumpNumberText, const QString& pictureExtension)
{
    // For skier "Ann" and jump text " 3", the result is "Annjump3" followed by the configured
    // extension.
    return skierName + QStringLiteral("jump") + withoutSurroundingBlanks(jumpNumberText) + pictureExtension;
}

QString PicturePath(const ConfigState& config, const QString& skierName, const QString& jumpNumberText)
{
    return JoinPath(config.capturesDirectory, PictureFileName(skierName, jumpNumberText, config.pictureExtension));
}

QString PictureCompanionPath(const QString& picturePath)
{
    return picturePath + QStringLiteral(".info");
}

QString PictureCompanionLine(const QString& picturePath, const QString& skier, const QString& jumpText)
{
    return picturePath + QStringLiteral(", ") + skier + QStringLiteral(", ") + jumpText;
}

PictureOwner PictureOwnerOfJump(const Jump& jump)
{
    // The log's jump text is the attempt number reformatted by NumberText(Val()).
    return {jump.skier, jump.attempt, NumberText(Val(jump.attempt))};
}

PictureOwner PictureOwnerOfCaptureScreen(const QString& skierName, const QString& passText)
{
    // The capture screen's pass text is one ahead of the jump the picture belongs to: "3" gives
    // NumberText(2) for the log.
    return {skierName, passText, NumberText(Val(passText) - 1)};
}

std::expected<void, FileError> WriteBitmap(const QImage& image, const QString& path)
{
    if (image.isNull())
        return std::unexpected(FileError{path, QStringLiteral("there is no picture on the screen")});
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image is encoded into memory first, so the file is touched only once the whole bitmap
    // exists.
    buffer.open(QIODevice::WriteOnly);
    // The format is always BMP, whatever config.pictureExtension says.
    if (!image.save(&buffer, "BMP"))
        return std::unexpected(FileError{path, QStringLiteral("the picture could not be encoded as a bitmap")});
    return ReplaceFile(path, bytes);
}

PictureSaveOutcome SavePicture(const QImage& image, const PictureSaveRequest& request, const ConfigState& config,
                               OperatorDialogs& dialogs, const Clock& clock)
{
    PictureSaveOutcome outcome;
    // The boxes refuse such names as they are typed; one that came from a
    // file all the same never puts a picture outside the captures directory.
    const QString fileName = PictureFileName(request.Skier_name, request.Jump_no, config.pictureExtension);
    // A one-character piece or ".." is shown in quotes so it stands out in the sentence. Longer
    // pieces are shown bare.
    if (const std::optional<QString> piece = UnsafeFileNamePiece(fileName)) {
        reportFailure(dialogs, QStringLiteral("The picture was not saved: its file name %1 holds %2, which cannot be "
                                              "part of a file name. Correct the skier's name or the jump number and "
                                              "save it again.")
                                   .arg(fileName, piece->size() == 1 || *piece == QLatin1String("..")
                                                      ? QStringLiteral("\"%1\"").arg(*piece)
                                                      : *piece));
        // Nothing has been written at this point, and picturePath is still empty in the outcome.
        return outcome;
    }
    outcome.picturePath = PicturePath(config, request.Skier_name, request.Jump_no);
    // The path is shown to the operator before anything is written.
    dialogs.message(outcome.picturePath);

    if (auto written = WriteBitmap(image, outcome.picturePath); !written) {
        reportFailure(dialogs, QStringLiteral("The picture was not saved as %1 (%2). "
                                              "Check the captures directory in the configuration screen.")
                                   .arg(written.error().path, written.error().reason));
        // Here picturePath is set but pictureWritten stays false, and no record line is attempted.
        return outcome;
    }
    outcome.pictureWritten = true;

    // One timestamp serves both the results line and the log line, so the two agree.
    const QDateTime now = clock.now();
    if (auto appended = AppendLines(config.resultsFilePath, {PictureSavedResultsLine(now, outcome.picturePath)});
        appended)
        outcome.resultsLineWritten = true;
    else
        reportFailure(dialogs, PictureLineFailureMessage(appended.error()));

    // Beside the picture, so the log viewer finds it with the picture
    // whatever folder the program happens to be working in.
    const QString companionLine
        = PictureCompanionLine(outcome.picturePath, request.owner.skier, request.owner.jumpText);
    // The companion file is replaced, not appended to, so it holds exactly the one line for this
    // picture.
    if (auto replaced = ReplaceLines(PictureCompanionPath(outcome.picturePath), {companionLine}); replaced)
        outcome.companionWritten = true;
    else
        reportFailure(dialogs, QStringLiteral("The picture's companion file %1 was not written (%2).")
                                   .arg(replaced.error().path, replaced.error().reason));

    const QString logLine = PictureSavedLogLine(now, request.owner.skier, request.owner.logJumpText,
                                                request.distance, outcome.picturePath);
    if (auto appended = AppendLines(MeasurementLogPath(config), {logLine}); appended)
        outcome.logLineWritten = true;
    else
        reportFailure(dialogs, QStringLiteral("The saved picture was not entered in the measurement log %1 (%2).")
                                   .arg(appended.error().path, appended.error().reason));
    // Each flag is true only if its own step succeeded.
    return outcome;
}
