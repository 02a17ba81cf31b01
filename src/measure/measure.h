#pragma once

#include "settings/screenmode.h"
#include "grid/calibrationline.h"
#include "grid/overlay.h"
#include "measure/exchangedirectory.h"
#include "measure/jump.h"
#include "measure/landingmark.h"
#include "measure/measurestate.h"
#include "widgets/heldkeys.h"

#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class OperatorDialogs;
class QImage;
class Results;
struct CalibrationState;
struct ConfigState;
struct MeasureUi;

// The measurement screen ("Measure"): one still picture of the water with
// the grid overlay, the landing mark the operator clicks and nudges, and the
// Record button that turns the mark into the jump's result. The screen is
// built once and afterwards only hidden and shown; leaving it hides it and
// asks the application, by a signal, for the next screen.
class Measure final : public QMainWindow, public LineDrawingSurface {
    Q_OBJECT

public:
    // The calibration line tool draws here; the line stays until the next
    // show_the_grid clears the drawings.
    void drawLineTwips(double x1, double y1, double x2, double y2, const QColor& color) override;

    // What the screen works on, owned by the application object.
    struct Environment {
        ConfigState& config;
        CalibrationState& calibration;
        OperatorDialogs& dialogs;
        const Clock& clock;
        // The configuration's SCORIX box (the exchange folder is the
        // configuration's): result files are handed over only
        // while it is ticked.
        std::function<bool()> scoringLinkOn;
    };

    // The capture screen's skier name and pass number, which the picture
    // save of a picture that is no recorded jump's writes into the log and
    // the companion file.
    struct CaptureTexts {
        QString skierName;
        QString jumpText;
    };

    // The screen's load: Set_grid shown only for more than one grid,
    // optJumpOK selected, the readouts, FROZEN and the grid description
    // hidden.
    explicit Measure(Environment environment, QWidget* parent = nullptr);
    ~Measure() override;

    // A frame accepted on the frame selection screen: it becomes the
    // picture, with its size, and the screen is shown. Every record of it
    // (result line, scoring files, picture, companion and log line) names
    // the jump's skier and attempt, which the skier and jump boxes show and
    // keep while it is on the screen. Leaving then offers to save the
    // picture. A landing point proposed on it is put up as the landing mark,
    // with its distance, for the operator to record with Record Jump or to
    // replace by a click or an arrow.
    void openFrameToMeasure(const QImage& frame, const Jump& jump);

    // The recorded jump on the screen; nothing once the jump has ended or
    // another picture has taken its place.
    const std::optional<Jump>& jump() const { return m_jump; }

    // Why the picture on screen is there: SelectFrame (a frame of a recorded
    // video), PictureLoadMenu, PictureLog, or Measure and none once the
    // screen was left for the capture or the main screen.
    ScreenMode mode() const { return m_mode; }

    // show_the_grid: the overlay of the selected grid drawn afresh, the
    // far-buoy labels and grid_description set. A grid that cannot be drawn
    // is reported once and nothing is drawn.
    void show_the_grid();

    // One tick of keyTimer: each arrow key down, or pressed since the last
    // tick, moves the mark one pixel, in the order Left, Up, Right, Down.
    void pollArrowKeys();

    // One tick of loadTimer: the clipboard flag of the exchange directory.
    void pollClipboardFlag();

    // The capture screen and the scoring-system name file fill these. A new
    // skier name restarts the jump number at "1", as the operator's typing
    // does.
    void setSkierName(const QString& name);
    void setJumpNumberText(const QString& text);

    // The picture log viewer's "View Picture": the picture as background,
    // its size, the overlay and its path under the grid description.
    // Returns false, changing nothing, when the file is not a picture.
    bool viewLoggedPicture(const QString& path);
    // What the operator reads when a chosen file is not a picture.
    static QString notAPictureMessage(const QString& path);
    // What the operator reads when Paste finds no picture on the clipboard.
    static QString noClipboardPictureMessage();

    // Label colours, the barefoot / sit-ski indicator and the grid switch
    // (shown for more than one grid) from the configuration, as the
    // configuration screen sets them.
    void applyConfiguration();

    // "C&apture Next Jump" (button and menu) is offered only while the
    // station has a capture screen to go to.
    void setCaptureScreenAvailable(bool available);

    // The configuration screen's skier name file: the Skier_name list
    // replaced, the name being typed kept.
    void setSkierNames(const QStringList& names);

    // The magnifier switched on or off, as its own check box would.
    void setMagnifierOn(bool on);

    // The capture screen's skier and pass as they change. Until the first,
    // the screen's own skier and the next jump number (the capture screen
    // moves on after each recording) stand in.
    void setCaptureTexts(const CaptureTexts& texts);

    const MeasureState& state() const { return m_state; }
    // The landing mark as last drawn, with its three lines.
    const std::optional<ImpactMark>& impactMark() const { return m_impact; }
    bool impactLinesVisible() const { return m_impactLinesVisible; }
    Results* resultsWindow() const { return m_results; }

Q_SIGNALS:
    // Record Jump wrote the jump's result; the video path of the frame it
    // was measured on, empty for a picture from elsewhere.
    void jumpRecorded(const QString& videoPath);
    void captureScreenRequested();
    void mainScreenRequested();
    void calibrationToolRequested();
    void pictureLogRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The window's close button leaves the screen the way its exit does,
    // so the operator is never left without a screen.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void load();

    // The controls and MeasureState: the screen's texts are gathered before
    // every operation and shown again after it.
    void gatherState();
    void showState();

    // Picture sources.
    void setPicture(const QImage& picture);
    void applyPictureSize(const QImage& picture);
    void loadPictureFile();
    void freezeOnClipboard();
    void freezeOnSnapshot();
    void freeze();
    QImage clipboardPicture() const;

    void selectNextGrid();
    void endJump();
    void leave(bool toCapture);
    void offerPictureSaveOnLeaving();
    void savePicture();
    QImage displayedImage();
    void showResults();

    // Landing mark.
    void pressOnPicture(QPointF twips);
    void moveMark(MarkMove move);
    bool drawImpactMark(bool reportFault);
    void updateReadouts(QPointF twips);
    void showProposedLanding(PicturePoint landing);
    // The line saying why no landing point is proposed.
    void showWithheldLanding(const QString& why);
    // The proposal's line with the distance on the selected grid; hidden
    // once the mark is the operator's.
    void showProposalDistance();
    void dropProposal();
    void paintOverlay(QPainter& painter);

    // Recording.
    void record();
    void offerFrozenPictureSave();
    void clickStatusOption(StatusOption option);
    void toggleVerify();
    void skierNameEdited(const QString& text);

    void fitPictureArea();
    // The boxes that name the jump show the recorded jump's skier and
    // attempt, and cannot be changed, while it is on the screen.
    void holdJumpIdentity();
    void showJumpIdentity();

    // The scoring system's folder as the configuration names it now.
    ExchangeDirectory exchange() const;

    Environment m_env;
    std::unique_ptr<MeasureUi> m_ui;
    MeasureState m_state;
    std::optional<CaptureTexts> m_captureTexts;
    ScreenMode m_mode = ScreenMode::none;
    std::optional<Jump> m_jump; // the recorded jump on the screen

    std::optional<ImpactMark> m_impact;
    bool m_impactLinesVisible = false;
    // The landing mark standing is the station's proposal, not yet the
    // operator's.
    bool m_proposalShown = false;

    // What show_the_grid last drew; nothing before the first call or after
    // a grid that could not be drawn.
    struct DrawnOverlay {
        MeasureOverlay overlay;
        OverlayStyle style;
    };
    std::optional<DrawnOverlay> m_overlay;
    QString m_lastOverlayFault;
    struct CalibrationStroke {
        ScreenLine line;
        QColor color;
    };
    std::vector<CalibrationStroke> m_calibrationLines;

    QSize m_fittedFrame{640, 480};
    QString m_loadedPictureName; // the picture file last chosen on LoadPict
    bool m_showingState = false;

    // Arrow keys held down, and pressed since the last keyTimer tick.
    HeldKeys m_heldKeys;

    Results* m_results = nullptr;
};
