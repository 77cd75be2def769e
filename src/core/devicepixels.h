// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace tirvane {

// The device pixel under the pointer: the one the user sees the hot spot on. Positions come
// in logical pixels, which under a fractional scale factor fall between device pixels.
QPoint devicePixelOf(const QPointF &logical, qreal ratio);

// The side in device pixels of a square LineWidth logical pixels wide: whole device pixels,
// so that squares meet their neighbours and the pointer without a seam.
int deviceSide(int lineWidth, qreal ratio);

// The smallest logical rectangle, with a pixel to spare on each side, whose repaint covers
// every device pixel of `device`, however the platform rounds its edges.
QRect logicalCover(const QRect &device, qreal ratio);

// The device pixels a window of `logical` size covers at ratio. A ratio taken from a picture's
// size over the logical size carries the rounding of its last bit; it gives back the picture's
// size exactly, never one pixel more.
QSize deviceSize(const QSize &logical, qreal ratio);

// The device pixels a logical rectangle covers, any pixel it touches in part included: what
// must be shown again when the platform asks for that rectangle.
QRect deviceCover(const QRect &logical, qreal ratio);

// rect cut into bands of whole rows, each of at most maxBytes at bytesPerPixel: a display
// server takes a picture in requests of limited size, and a 4K screen is larger than one.
// Empty for an empty rect, or when not even one row fits.
QList<QRect> rowBands(const QRect &rect, qsizetype maxBytes, int bytesPerPixel);

// An output's true scale, where the toolkit knows only a whole one: the width of a picture of
// the output, read in its own pixels, over the output's logical width. 0 if either is empty.
qreal frameRatio(const QSize &frame, const QSize &logical);

// Whether the toolkit, drawing at its own ratio, would leave the compositor to resample the
// window to the output's true scale: then only a surface of device pixels shows it exactly.
bool needsDevicePixels(qreal outputScale, qreal toolkitRatio);

} // namespace tirvane
