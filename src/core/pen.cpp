// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "pen.h"

#include <algorithm>

namespace tirvane {

int LineWidth = 0;
TColor LineColor = 0;

QRect stampRect(TShiftState shift, int x, int y, int lineWidth, const QRect &clientArea)
{
    if (shift != TShiftState(ssLeft) || lineWidth <= 0 || clientArea.isEmpty())
        return {};
    // Clip in 64 bits: a pointer far outside the window must not overflow the square's edges.
    const auto clip = [](qint64 from, qint64 size, int lo, int hi) {
        return std::pair {std::max<qint64>(from, lo), std::min<qint64>(from + size - 1, hi)};
    };
    const auto [left, right] = clip(x, lineWidth, clientArea.left(), clientArea.right());
    const auto [top, bottom] = clip(y, lineWidth, clientArea.top(), clientArea.bottom());
    if (left > right || top > bottom)
        return {};
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

} // namespace tirvane
