// The capture control's single pictures saved to files, and the sound
// inputs it offers.
#include "capture/stationcapture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

namespace {

// The file name of the nth picture when each picture gets the next number:
// "shot.jpg" becomes "shot1.jpg", "shot2.jpg" and so on.
QString NumberedFileName(const QString& fileName, int number)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return fileName.left(fileName.size() - suffix.size()) + QString::number(number) + suffix;
}

} // namespace

// The ALSA devices that capture are recorded through their "plug" devices,
// which convert to the rate and channels a recording asks for; the test
// tone tries recording sound without a sound card.
QList<StationCapture::SoundInput> StationCapture::SystemSoundInputs()
{
    QList<SoundInput> inputs;
    QFile pcm(QStringLiteral("/proc/asound/pcm"));
    if (pcm.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // "00-01: ALC3246 Analog : ALC3246 Analog : playback 1 : capture 1"
        for (const QByteArray& line : pcm.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            const QList<QByteArray> cardAndDevice = fields.value(0).trimmed().split('-');
            if (fields.size() < 3 || !line.contains("capture") || cardAndDevice.size() != 2)
                continue;
            const QByteArray url = "plughw:" + QByteArray::number(cardAndDevice[0].toInt()) + ','
                + QByteArray::number(cardAndDevice[1].toInt());
            inputs.append({QString::fromUtf8(fields[1].trimmed()), "alsa", url});
        }
    }
    inputs.append({QString::fromLatin1(testToneName), "lavfi", "sine=frequency=440:beep_factor=4"});
    return inputs;
}

QStringList StationCapture::audioDevices() const
{
    QStringList names;
    for (const SoundInput& input : soundInputs_)
        names.append(input.name);
    return names;
}

void StationCapture::finishPicture(QImage picture)
{
    const std::optional<PendingPicture> pending = std::exchange(pendingPicture_, std::nullopt);
    if (!pending)
        return;
    if (pending->stopCamera && source_ && !preview_ && !recorder_)
        (void)runCamera(false);
    const FrameCaptureOptions& options = pending->options;
    if (picture.isNull()) {
        Q_EMIT warning(QStringLiteral("The camera delivered no picture; nothing was saved to ") + options.fileName);
        return;
    }
    if (!options.caption.isEmpty()) {
        QPainter painter(&picture);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(options.captionLeft, options.captionTop + painter.fontMetrics().ascent()),
                         options.caption);
    }
    const QString fileName = options.autoIncrement ? NumberedFileName(options.fileName, ++pictureNumber_)
                                                   : options.fileName;
    QImageWriter writer(fileName);
    if (writer.format().isEmpty())
        writer.setFormat("jpg");
    writer.setQuality(std::clamp(options.quality, 1, 100));
    writer.setProgressiveScanWrite(options.progressive);
    if (!writer.write(picture)) {
        Q_EMIT warning(QStringLiteral("The picture could not be saved to %1: %2").arg(fileName, writer.errorString()));
        return;
    }
    Q_EMIT statusChanged(0, QStringLiteral("Picture saved to ") + fileName);
}
