#pragma once

#include <QPoint>
#include <QPointF>

#include <vector>

class QImage;

// The middle of the skis' band down the picture, to a fraction of a pixel,
// column by column from `from` to `to` along the skis' line from `tail`.
// Seen from the shore both skis lie across the picture as one band a few
// pixels high (`bandPixels`): the near ski's lower edge bounds it below,
// the far ski's upper edge above. In each column the picture less the water
// either side of the band (a few rows above and below it, so foam around
// the skis counts as water) gives the band's weight row by row: in
// brightness where the skis stand out in it (JPEG keeps the colours in
// blocks of two rows), in colour where they do not. Only the run of rows
// around the strongest that look like skis counts, not a streak of foam or
// a wake's line beside it; its centroid is the band's middle. JPEG smears an
// edge, but evenly on both sides, so the centroid stays where the band is
// where an edge's half height would not.
//
// `picture` (Format_BGR888) shows the frame from picture pixel `origin`
// (its top-left corner); points and the answers are picture pixels, the
// middle of the first at (0.5, 0.5), each answer as (x from the tail, y).
// Columns where no band is seen give none.
std::vector<QPointF> SkiBandMiddles(const QImage& picture, QPoint origin, QPointF tail, QPointF from, QPointF to,
                                    double bandPixels);
