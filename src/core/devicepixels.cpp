// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "devicepixels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tirvane {

namespace {

int toInt(qreal value)
{
    // A pointer far outside the window must not overflow.
    constexpr qreal lo = std::numeric_limits<int>::min();
    constexpr qreal hi = std::numeric_limits<int>::max();
    return int(std::clamp(value, lo, hi));
}

} // namespace

QPoint devicePixelOf(const QPointF &logical, qreal ratio)
{
    // Rounding, not flooring: the platform divided a whole device pixel by the ratio, and
    // rounding undoes that exactly where flooring could land one pixel short.
    return {toInt(std::round(logical.x() * ratio)), toInt(std::round(logical.y() * ratio))};
}

int deviceSide(int lineWidth, qreal ratio)
{
    if (lineWidth <= 0)
        return 0;
    return std::max(1, toInt(std::round(lineWidth * ratio)));
}

QRect logicalCover(const QRect &device, qreal ratio)
{
    if (device.isEmpty() || ratio <= 0)
        return {};
    const QRectF logical(device.x() / ratio, device.y() / ratio, device.width() / ratio,
                         device.height() / ratio);
    return logical.toAlignedRect().adjusted(-1, -1, 1, 1);
}

QSize deviceSize(const QSize &logical, qreal ratio)
{
    // A thousandth of a pixel is far more than the error of a ratio of two screen sizes, and
    // far less than any real fraction of a pixel.
    constexpr qreal slack = 1e-3;
    const auto side
        = [ratio](int length) { return std::max(0, toInt(std::ceil(length * ratio - slack))); };
    return {side(logical.width()), side(logical.height())};
}

QRect deviceCover(const QRect &logical, qreal ratio)
{
    if (logical.isEmpty() || ratio <= 0)
        return {};
    const QRectF device(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                        logical.height() * ratio);
    return device.toAlignedRect();
}

QList<QRect> rowBands(const QRect &rect, qsizetype maxBytes, int bytesPerPixel)
{
    const qint64 rowBytes = qint64(rect.width()) * bytesPerPixel;
    if (rect.isEmpty() || bytesPerPixel <= 0 || rowBytes > maxBytes)
        return {};
    const int rowsPerBand = int(std::min<qint64>(maxBytes / rowBytes, rect.height()));
    QList<QRect> bands;
    for (int top = rect.top(); top <= rect.bottom(); top += rowsPerBand)
        bands.append(
            QRect(rect.left(), top, rect.width(), std::min(rowsPerBand, rect.bottom() + 1 - top)));
    return bands;
}

qreal frameRatio(const QSize &frame, const QSize &logical)
{
    if (frame.isEmpty() || logical.isEmpty())
        return 0;
    return qreal(frame.width()) / logical.width();
}

bool needsDevicePixels(qreal outputScale, qreal toolkitRatio)
{
    return outputScale > 0 && std::abs(outputScale - toolkitRatio) > 1e-3;
}

} // namespace tirvane
