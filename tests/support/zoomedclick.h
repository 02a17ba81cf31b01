#pragma once

// A click on a point of the picture at a zoom: the canvas at `scale` (from
// 1:1, or as fitted below it), `picture` (pixels, the first pixel's middle
// at 0.5) panned into view and the left button pressed and released where
// the pointer stands on it, whose screen pixel's middle is at p + 0.5. The
// position may fall between screen pixels, where a real mouse cannot.

#include "widgets/picturecanvas.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

inline void ClickPictureAt(PictureCanvas& canvas, QPointF picture, double scale)
{
    if (scale >= 1.0)
        canvas.zoomOneToOne();
    while (canvas.viewport().scale() < scale)
        canvas.zoomIn();
    ASSERT_EQ(canvas.viewport().scale(), scale);
    canvas.setPan((picture * scale - QPointF(100, 100)).toPoint());
    const QPointF at = picture * scale - QPointF(canvas.viewport().offset()) - QPointF(0.5, 0.5);
    ASSERT_TRUE(QRectF(canvas.rect()).contains(at));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, canvas.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &event);
    }
}
