#include "measure/measurezoom.h"

#include "widgets/picturecanvas.h"

#include <QRectF>

MeasureZoom::MeasureZoom(PictureCanvas* canvas)
    : QObject(canvas)
    , m_canvas(canvas)
{
    connect(canvas, &PictureCanvas::viewChanged, this, &MeasureZoom::remember);
}

void MeasureZoom::frameOpened(std::optional<QPointF> proposedMarkTwips)
{
    m_frame.reset(); // the steps below are no choice of the operator's
    m_keptCentre.reset();
    if (m_used && m_used->fitted) {
        m_canvas->fit();
    } else if (m_used) {
        const PictureViewport& view = m_canvas->viewport();
        const QPointF centre
            = proposedMarkTwips ? view.pictureAt(m_canvas->viewAt(*proposedMarkTwips)) : m_used->centre;
        // Zooming in may bring the scroll bars, which narrow the view at once:
        // centred again on the view that is left.
        for (int tries = 0; tries < 3; ++tries) {
            const QSize before = view.viewSize();
            m_canvas->zoomTo(m_used->scale, centre);
            if (view.viewSize() == before)
                break;
        }
        m_keptCentre = centre;
    }
    m_viewSize = m_canvas->viewport().viewSize();
    if (m_canvas->hasPicture())
        m_frame = m_canvas->picture().cacheKey();
    keep();
}

void MeasureZoom::remember()
{
    if (!m_frame || !m_canvas->hasPicture() || m_canvas->picture().cacheKey() != *m_frame || m_recentring)
        return;
    const QSize viewSize = m_canvas->viewport().viewSize();
    if (m_keptCentre && viewSize != m_viewSize) {
        // The view changed size under the frame just opened (the scroll
        // bars came, the window took its size): the same point stays in
        // the middle.
        m_viewSize = viewSize;
        m_recentring = true;
        m_canvas->zoomTo(m_canvas->viewport().scale(), *m_keptCentre);
        m_recentring = false;
    } else if (viewSize == m_viewSize) {
        m_keptCentre.reset(); // the operator zoomed or panned: the view is theirs
    }
    m_viewSize = viewSize;
    keep();
}

void MeasureZoom::keep()
{
    const PictureViewport& view = m_canvas->viewport();
    m_used = Used{view.fitted(), view.scale(), view.pictureAt(QRectF(QPointF(), QSizeF(view.viewSize())).center())};
}
