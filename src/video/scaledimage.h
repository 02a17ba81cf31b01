#pragma once

#include <QImage>

// A picture for the scaler to write its rows into. The scaler's fast paths
// write whole blocks of pixels, up to several dozen bytes past the end of a
// row whose width is not a multiple of 16 (a 424-pixel camera mode, a
// 1080-pixel-wide phone picture); after the last row of an image of exactly
// its own size that would overwrite memory that is not the image's. This
// one keeps room behind its last row and frees it with the image. Null when
// memory runs out.
QImage NewScalerTarget(int width, int height, QImage::Format format);
