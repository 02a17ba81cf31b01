#pragma once

#include "capture/avirecorder.h"
#include "capture/camerasinstep.h"
#include "capture/capturedevice.h"
#include "capture/framesource.h"
#include "capture/gridcamera.h"
#include "capture/soundsource.h"
#include "capture/stationcameras.h"
#include "capture/v4l2devices.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CameraFaults;

// The station's capture control: the Video4Linux2 cameras the system has,
// then "Rampscope Virtual Camera", always last. The connected camera runs
// while it is previewed, recorded or asked for a picture; its pictures go to
// the preview and the recorder on the camera's own thread, and reach the
// screen through queued signals only. A running camera is watched: one
// that ends by itself or sends no picture for a second ends the recording
// with what it holds and is disconnected (cameraStopped).
//
// The connected camera is grid 1's. The cameras of grids 2 and 3, when the
// station has them, run while it runs and record with it: the same start,
// pre-roll, time limit and stop, each into a file named after grid 1's.
class StationCapture final : public CaptureDevice {
    Q_OBJECT

public:
    using CameraFinder = std::function<QList<V4l2Device>()>;

    // A sound input: its name in the list, FFmpeg's device layer and the
    // device's name there.
    struct SoundInput {
        QString name;
        QByteArray layer;
        QByteArray url;
        bool operator==(const SoundInput&) const = default;
    };
    using SoundFinder = std::function<QList<SoundInput>()>;
    static constexpr const char* testToneName = "Rampscope Test Tone";

    // The station's sound inputs: the ALSA devices that capture, then the
    // test tone, always last.
    static QList<SoundInput> SystemSoundInputs();

    // Cameras come from `findCameras`, sound inputs from `findSound` (the
    // system's when empty); `deviceDirectory` and `soundDirectory` are
    // watched for devices plugged in or pulled out.
    explicit StationCapture(QObject* parent = nullptr);
    StationCapture(CameraFinder findCameras, const QString& deviceDirectory, SoundFinder findSound = {},
                   const QString& soundDirectory = {}, QObject* parent = nullptr);
    ~StationCapture() override;

    // Faults to put on whatever camera is connected: pulled out, silent, a
    // size refused. For tests and rehearsals; without them the camera is
    // left as it is.
    CameraFaults& cameraFaults() { return *faults_; }
    // The same for grid 2's or grid 3's camera (grid 1's: cameraFaults()).
    CameraFaults& gridCameraFaults(int grid);

    QStringList videoDevices() const override;
    QStringList videoDevicePaths() const override;
    int videoDeviceIndex() const override { return deviceIndex_; }
    void setVideoDeviceIndex(int index) override;
    CaptureResult connectDevice(int index) override;
    void disconnectDevice() override;
    bool isConnected() const override { return source_ != nullptr; }

    QStringList resolutions() const override;
    int resolutionIndex() const override { return resolutionIndex_; }
    CaptureResult setResolutionIndex(int index) override;
    QStringList colourFormats() const override;
    int colourFormatIndex() const override { return colourFormatIndex_; }
    CaptureResult setColourFormatIndex(int index) override;
    QStringList inputs() const override;
    int inputIndex() const override { return inputIndex_; }
    CaptureResult setInputIndex(int index) override;
    bool hasTuner() const override { return false; }
    int channelMinimum() const override { return 0; }
    int channelMaximum() const override { return 0; }
    int channel() const override { return 0; }
    CaptureResult setChannel(int channel) override;
    bool hasVideoDialog() const override { return false; }
    CaptureResult showVideoDialog() override;

    int frameRate() const override { return frameRate_; }
    void setFrameRate(int framesPerSecond) override;
    int timeLimit() const override { return timeLimit_; }
    void setTimeLimit(int seconds) override;

    QStringList videoCompressors() const override;
    int videoCompressorIndex() const override { return compressorIndex_; }
    CaptureResult setVideoCompressor(int index) override;
    bool videoCompressorHasDialog() const override { return false; }
    QStringList audioCompressors() const override { return {}; }
    CaptureResult setAudioCompressor(int index) override;

    QStringList audioDevices() const override;
    int audioDeviceIndex() const override { return audioDeviceIndex_; }
    void setAudioDeviceIndex(int index) override { audioDeviceIndex_ = index; }
    AudioFormat audioFormat() const override { return audioFormat_; }
    void setAudioFormat(const AudioFormat& format) override { audioFormat_ = format; }
    bool canListen() const override { return false; }
    void setListen(bool) override {}

    QStringList effects() const override { return {}; }
    int addEffect(const QString& name, const QString& slot) override;
    CaptureResult setEffect(int effect) override;
    void removeEffect() override {}

    CaptureResult setPreview(bool on) override;
    bool preview() const override { return preview_; }

    CaptureResult captureFrame(const FrameCaptureOptions& options) override;
    CaptureResult startStream(const QString& aviFile) override;
    void stopStream() override;
    bool isRecording() const override { return recorder_ != nullptr; }
    CaptureStatistics statistics() const override;
    void setPrerollSeconds(int seconds) override;
    int prerollSeconds() const override { return prerollSeconds_; }
    int64_t prerollFrames() const override;

    bool setFrameWatch(std::shared_ptr<FrameWatch> watch) override;

    // What "Rampscope Virtual Camera" films from its next connection on:
    // the source `open` makes (a generated day of jumps, for rehearsals and
    // tests), or the documented course when empty.
    void setVirtualScene(std::function<std::unique_ptr<FrameSource>()> open);

    // The cameras of grids 2 and 3 (in that order; fewer for fewer grids),
    // each an index of videoDevices() or -1 for a grid without a camera of
    // its own; none by default. They run while grid 1's camera runs and
    // record with it at every startStream into InStepCapturePath of its
    // file, at its size and rate. A grid's camera that cannot run or record
    // is told by its grid number (warning) and leaves the others recording.
    // Fails, naming the grid, for an index not in the list or a camera
    // another grid has (the virtual camera excepted: it films for any
    // number of grids); taken when no recording is under way.
    CaptureResult setOtherGridCameras(const QList<int>& devices) override;
    // How each camera's last recording went, grid 1 first: its file, the
    // station time of its frame 0 (frames of the views are matched by it)
    // and its figures. Empty before the first recording.
    const std::vector<CamerasInStep::Take>& lastTakes() const { return lastTakes_; }

    // What the pre-roll holds now: JPEG bytes and pictures.
    int64_t prerollBytesKept() const;
    int prerollPicturesKept() const;

Q_SIGNALS:
    // The camera's, the recorder's or a sound input's thread left something
    // for this object's thread (see takeWork).
    void workWaiting(QPrivateSignal);

private:
    struct Feed;
    struct PendingPicture {
        FrameCaptureOptions options;
        bool stopCamera = false; // the camera ran only for this picture
    };

    void rescanCameras();
    void rescanSound();
    FrameSource::Format chosenFormat() const;
    // A resolution, colour format or input chosen from the `offered` ones;
    // a camera that refuses it goes back to the previous one.
    CaptureResult chooseFormat(int& chosen, int index, qsizetype offered, const QString& what);
    CaptureResult runCamera(bool wanted);
    CaptureResult restartCamera();
    // What the other threads left: preview and single pictures, a camera or
    // a recording that ended by itself.
    void takeWork();
    void watchCamera();
    // The connected camera stopped sending pictures: the recording ends
    // with what it holds, the camera is disconnected, and cameraStopped told.
    void cameraFailed(const QString& reason);
    // `cameraReason`: the camera stopped sending pictures.
    void endRecording(bool byItself, const QString& cameraReason = {});
    void finishPicture(QImage picture);
    void resetPreroll(bool cameraRuns);
    // The other grids' cameras follow grid 1's: run, record, stop.
    void runOtherGrids(bool wanted);
    void recordOtherGrids(const QString& grid1Path);
    // Ends their recordings; `grid1` is grid 1's take.
    void endOtherGrids(CamerasInStep::Take grid1);
    std::unique_ptr<GridCamera> openCamera(int index, std::shared_ptr<CameraFaults> faults) const;

    CameraFinder findCameras_;
    std::function<std::unique_ptr<FrameSource>()> virtualScene_;
    SoundFinder findSound_;
    QString soundDirectory_;
    QList<StationCamera> cameras_;
    QList<SoundInput> soundInputs_;
    std::unique_ptr<SoundSource> sound_; // while a recording with sound runs
    int deviceIndex_ = 0;
    int connectedIndex_ = -1;
    std::shared_ptr<CameraFaults> faults_;
    std::unique_ptr<GridCamera> source_; // grid 1's camera
    // Changes with every start of the camera and every recording, so news
    // from one that has gone is recognised as old.
    int cameraGeneration_ = 0;
    int recordingGeneration_ = 0;
    int64_t cameraStartedUs_ = 0;
    QList<QSize> sizes_;
    QStringList pixelFormats_;
    int resolutionIndex_ = -1;
    int colourFormatIndex_ = -1;
    int inputIndex_ = 0;
    int frameRate_ = 30;
    int timeLimit_ = 0;
    int compressorIndex_ = 0;
    int audioDeviceIndex_ = -1;
    AudioFormat audioFormat_{44100, 2, 16};
    bool preview_ = false;
    std::shared_ptr<Feed> feed_;
    std::shared_ptr<AviRecorder> recorder_; // the camera's thread holds it while it hands a picture over
    QString recordingPath_;
    CaptureStatistics lastStatistics_;
    int prerollSeconds_ = 0;
    int64_t lastPrerollFrames_ = 0;
    std::vector<std::unique_ptr<GridCamera>> otherCameras_; // grids 2 and 3
    std::unique_ptr<CamerasInStep> otherGrids_;             // while grid 1's camera runs
    std::vector<int> otherGridNumbers_;
    std::array<std::shared_ptr<CameraFaults>, 2> otherFaults_; // grids 2 and 3
    std::vector<CamerasInStep::Take> lastTakes_;
    int pictureNumber_ = 0;
    std::optional<PendingPicture> pendingPicture_;
    QFileSystemWatcher deviceWatcher_;
    QTimer statisticsTimer_;
    QTimer cameraWatch_;
};
