/*
 * Stands in for a capture device in screen tests. Operations that return a CaptureResult go
 * through `answer`, which hands back `failure` and changes nothing while that is set. Plain
 * setters, `disconnectDevice`, `stopStream` and `setOtherGridCameras` ignore `failure`.
 * Connecting, disconnecting and `stopSending` emit the device's signals, so a screen reacts as it
 * would to a camera. The public fields hold the lists and values the getters report, and a test
 * can change them between steps.
 */
#pragma once

#include "capture/capturedevice.h"

// A capture control for screen tests: its lists and current values are
// whatever the test puts in them, and every change a screen asks for is
// kept so the test can check it. Operations answer `failure` when set.
class ScriptedCapture final : public CaptureDevice {
public:
    // Returned as they stand; nothing here checks that `devices` and `paths` are the same length,
    // or that `device` or the other indices lie inside their lists.
    QStringList devices{QStringLiteral("Cam A"), QStringLiteral("Cam B")};
    QStringList paths{QStringLiteral("/dev/video0"), QStringLiteral("/dev/video1")};
    QStringList resolutionNames{QStringLiteral("640 x 480"), QStringLiteral("1280 x 720"), QStringLiteral("1920 x 1080")};
    QStringList colourNames{QStringLiteral("MJPG"), QStringLiteral("YUYV")};
    QStringList inputNames{QStringLiteral("Camera")};
    QStringList sound{QStringLiteral("Mic")};
    int device = 0;
    bool connected = false;
    // Starts at the second entry of `resolutionNames`.
    int resolution = 1;
    int colour = 0;
    int input = 0;
    int rate = 25;
    int limit = 0;
    int sampleRate = 22050;
    // Starts at -1, outside `sound`'s range, until a screen sets it.
    int soundDevice = -1;
    AudioFormat format{22050, 1, 16};
    bool previewOn = false;
    // While set, every operation routed through `answer` returns this failure and applies nothing.
    std::optional<CaptureFailure> failure;
    QString streamFile;
    bool recordingNow = false;
    // Reported by `statistics` as the captured and dropped counts until a test changes them.
    int64_t framesCapturedNow = 180;
    int64_t framesDroppedNow = 2;
    int64_t framesWrittenAtStop = 0; // queued frames that reach the file as it closes
    int preroll = 0;
    bool listenOffered = true;
    int64_t prerollFramesNow = 0;
    std::shared_ptr<FrameWatch> watch; // automatic capture's watch, set while armed
    QList<int> otherGrids;             // the cameras of grids 2 and 3 last set
    std::optional<CaptureFailure> otherGridsFailure;
    // Has its own failure, `otherGridsFailure`; `failure` does not affect it.
    CaptureResult setOtherGridCameras(const QList<int>& cameras) override
    {
        if (otherGridsFailure)
            return std::unexpected(*otherGridsFailure);
        otherGrids = cameras;
        return {};
    }

    QStringList videoDevices() const override { return devices; }
    QStringList videoDevicePaths() const override { return paths; }
    int videoDeviceIndex() const override { return device; }
    void setVideoDeviceIndex(int index) override { device = index; }
    CaptureResult connectDevice(int index) override
    {
        return answer([&] {
            // The index and connected state are set before the signal, so slots that ask
            // `isConnected` or `videoDeviceIndex` already see the new camera.
            device = index, connected = true;
            Q_EMIT connectionChanged(true);
        });
    }
    void disconnectDevice() override
    {
        // Never fails, and turns the preview off together with the connection.
        connected = previewOn = false;
        Q_EMIT connectionChanged(false);
    }
    bool isConnected() const override { return connected; }
    QStringList resolutions() const override { return resolutionNames; }
    int resolutionIndex() const override { return resolution; }
    CaptureResult setResolutionIndex(int i) override { return answer([&] { resolution = i; }); }
    QStringList colourFormats() const override { return colourNames; }
    int colourFormatIndex() const override { return colour; }
    CaptureResult setColourFormatIndex(int i) override { return answer([&] { colour = i; }); }
    QStringList inputs() const override { return inputNames; }
    int inputIndex() const override { return input; }
    CaptureResult setInputIndex(int i) override { return answer([&] { input = i; }); }
    bool hasTuner() const override { return false; }
    int channelMinimum() const override { return 0; }
    int channelMaximum() const override { return 0; }
    int channel() const override { return 0; }
    // The channel, dialog, compressor, effect and still-capture operations change nothing, but
    // they still fail while `failure` is set.
    CaptureResult setChannel(int) override { return answer([] {}); }
    bool hasVideoDialog() const override { return false; }
    CaptureResult showVideoDialog() override { return answer([] {}); }
    int frameRate() const override { return rate; }
    void setFrameRate(int r) override { rate = r; }
    int timeLimit() const override { return limit; }
    void setTimeLimit(int s) override { limit = s; }
    QStringList videoCompressors() const override { return {QStringLiteral("MJPEG")}; }
    int videoCompressorIndex() const override { return 0; }
    CaptureResult setVideoCompressor(int) override { return answer([] {}); }
    bool videoCompressorHasDialog() const override { return false; }
    QStringList audioCompressors() const override { return {}; }
    CaptureResult setAudioCompressor(int) override { return answer([] {}); }
    QStringList audioDevices() const override { return sound; }
    int audioDeviceIndex() const override { return soundDevice; }
    void setAudioDeviceIndex(int i) override { soundDevice = i; }
    AudioFormat audioFormat() const override { return format; }
    void setAudioFormat(const AudioFormat& f) override { format = f; }
    bool canListen() const override { return listenOffered; }
    void setListen(bool) override {}
    QStringList effects() const override { return {QStringLiteral("Mirror")}; }
    // Adding an effect always answers -1.
    int addEffect(const QString&, const QString&) override { return -1; }
    CaptureResult setEffect(int) override { return answer([] {}); }
    void removeEffect() override {}
    CaptureResult setPreview(bool on) override { return answer([&] { previewOn = on; }); }
    bool preview() const override { return previewOn; }
    CaptureResult captureFrame(const FrameCaptureOptions&) override { return answer([] {}); }
    CaptureResult startStream(const QString& file) override
    {
        // Keeps the file name a screen asked for and reports recording from then on.
        return answer([&] { streamFile = file, recordingNow = true; });
    }
    void stopStream() override
    {
        // Adds `framesWrittenAtStop` on every call, so stopping twice counts those frames twice.
        framesCapturedNow += framesWrittenAtStop;
        recordingNow = false;
    }
    bool isRecording() const override { return recordingNow; }
    // The last two statistics values are fixed at 0 and 6000.
    CaptureStatistics statistics() const override { return {framesCapturedNow, framesDroppedNow, 0, 6000}; }
    void setPrerollSeconds(int seconds) override { preroll = seconds; }
    int prerollSeconds() const override { return preroll; }
    int64_t prerollFrames() const override { return prerollFramesNow; }
    bool setFrameWatch(std::shared_ptr<FrameWatch> w) override
    {
        // Always accepted; passing an empty pointer clears the watch.
        watch = std::move(w);
        return true;
    }

    // Lets a test raise `deviceChanged` as if a device had come or gone.
    void announce(Category category, Change change, int index, const QString& name)
    {
        Q_EMIT deviceChanged(category, change, index, name);
    }
    // The camera stops as the station's does: the recording ended, the
    // camera disconnected, then told.
    void stopSending(const QString& reason)
    {
        // The order lets `cameraStopped`'s slots see a camera that is neither recording nor
        // connected, and `connectionChanged(false)` comes before it.
        recordingNow = false;
        disconnectDevice();
        Q_EMIT cameraStopped(reason);
    }

private:
    // Checks `failure` before `apply`, so a failing operation leaves every field as it was.
    template <typename Apply> CaptureResult answer(Apply apply)
    {
        if (failure)
            return std::unexpected(*failure);
        apply();
        return {};
    }
};
