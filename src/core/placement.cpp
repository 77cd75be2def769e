// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "placement.h"

#include <limits>

namespace tirvane {

namespace {

// Finds the monitor a rectangle belongs to, and where a dialog goes within an area.
// monitorHolding() takes the largest overlap and turns to the smallest squared gap only when
// nothing overlaps. Areas and distances are reckoned in 64 bits, since a product of two ints may
// not fit in one.
qint64 overlapArea(const QRect &a, const QRect &b)
{
    const QRect both = a & b;
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

qint64 distanceSquared(const QRect &rect, const QRect &monitor)
{
    // Spans that overlap have gap 0, so a monitor straight to the side is judged by its horizontal
    // gap alone.
    const auto gap = [](int lo1, int hi1, int lo2, int hi2) -> qint64 {
        if (hi1 < lo2)
            return qint64(lo2) - hi1;
        if (hi2 < lo1)
            return qint64(lo1) - hi2;
        return 0;
    };
    const qint64 dx = gap(rect.left(), rect.right(), monitor.left(), monitor.right());
    const qint64 dy = gap(rect.top(), rect.bottom(), monitor.top(), monitor.bottom());
    return dx * dx + dy * dy;
}

} // namespace

qsizetype monitorHolding(const QRect &rect, const QList<QRect> &monitors)
{
    qsizetype best = -1;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        // Being strict, the comparison keeps the first of equals and passes over an area of 0.
        if (const qint64 area = overlapArea(rect, monitors[i]); area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best >= 0)
        return best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        if (const qint64 d = distanceSquared(rect, monitors[i]); d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QPoint dialogPosition(const QRect &area, const QSize &dialog)
{
    // A third of the spare height goes above: 1080 less 480 leaves 200 above and 400 below.
    return {area.x() + (area.width() - dialog.width()) / 2,
            area.y() + (area.height() - dialog.height()) / 3};
}

} // namespace tirvane
