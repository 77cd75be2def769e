// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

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

} // namespace tirvane
