#pragma once

#include <QObject>
#include <QPointF>
#include <QSize>

#include <optional>

class PictureCanvas;

// The zoom of the measurement screen, carried from one jump to the next:
// an operator who measures at 1:1 (or wheeled in to 2:1) finds each new
// jump's frame at that zoom, centred on the proposed landing mark when the
// station proposes one and otherwise where the last frame was centred,
// which is where landings are. Zooming a picture from elsewhere (a file,
// the clipboard, the picture log) is not carried.
class MeasureZoom final : public QObject {
public:
    explicit MeasureZoom(PictureCanvas* canvas);

    // A jump's frame is on the canvas (and the screen shown): the zoom last
    // used on a jump's frame comes back, with the proposed mark (twips of
    // the frame) in the middle when given. The first frame stays fitted.
    void frameOpened(std::optional<QPointF> proposedMarkTwips);

private:
    // The canvas's scale, pan or size changed: kept while the frame is the
    // jump's.
    void remember();
    void keep();

    struct Used {
        bool fitted = true;
        double scale = 1.0;
        QPointF centre; // picture pixels in the middle of the view
    };

    PictureCanvas* m_canvas;
    // The jump's frame whose zoom is followed (its image key).
    std::optional<qint64> m_frame;
    std::optional<Used> m_used;
    // The picture point the frame was opened on, held in the middle until
    // the operator zooms or pans.
    std::optional<QPointF> m_keptCentre;
    QSize m_viewSize;
    bool m_recentring = false;
};
