// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QRect>

namespace tirvane {

// Fills rect of canvas (device pixels, inside the image) with an opaque colour. Every pointer
// report stamps one small square, so this writes the pixels straight into the image rows
// where their format allows, without setting up a painter for a few dozen pixels.
void fillOpaque(QImage &canvas, const QRect &rect, QRgb colour);

} // namespace tirvane
