// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "canvasfill.h"

#include <QPainter>

#include <algorithm>

namespace tirvane {

void fillOpaque(QImage &canvas, const QRect &rect, QRgb colour)
{
    const QRect area = rect & canvas.rect();
    if (area.isEmpty())
        return;
    switch (canvas.format()) {
    // An opaque colour has the same 32-bit value in all three of these formats.
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: {
        const QRgb pixel = qRgba(qRed(colour), qGreen(colour), qBlue(colour), 255);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(canvas.scanLine(y));
            std::fill_n(row + area.left(), area.width(), pixel);
        }
        break;
    }
    default: {
        // The painter works in logical pixels; the rectangle is in the image's own.
        const qreal ratio = canvas.devicePixelRatio();
        canvas.setDevicePixelRatio(1);
        QPainter(&canvas).fillRect(area, QColor::fromRgb(colour));
        canvas.setDevicePixelRatio(ratio);
    }
    }
}

} // namespace tirvane
