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

} // namespace tirvane
