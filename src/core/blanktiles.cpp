// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "blanktiles.h"

#include <algorithm>

namespace tirvane {

// Keeps one flag per 64-pixel tile, stored row by row; drawn() sets the flags and runs() reads
// them back as rectangles. A partial tile at the right or bottom edge counts as a whole one, so a
// width of 65 needs 2 columns. An empty canvas gets no flags, and runs() then reports the whole
// rectangle as not blank.
BlankTiles::BlankTiles(const QSize &canvas)
    : m_size(canvas)
    , m_columns((canvas.width() + side - 1) / side)
    , m_drawn(canvas.isEmpty() ? 0
                               : size_t(m_columns) * size_t((canvas.height() + side - 1) / side),
              false)
{
}

void BlankTiles::drawn(const QRect &rect)
{
    const QRect area = rect & QRect(QPoint(0, 0), m_size);
    if (m_drawn.empty() || area.isEmpty())
        return;
    // right() and bottom() are inclusive, so these are the last tiles touched; one pixel marks its
    // whole tile.
    for (int row = area.top() / side; row <= area.bottom() / side; ++row)
        for (int column = area.left() / side; column <= area.right() / side; ++column)
            m_drawn[size_t(row) * size_t(m_columns) + size_t(column)] = true;
}

QList<BlankTiles::Run> BlankTiles::runs(const QRect &rect) const
{
    const QRect area = rect & QRect(QPoint(0, 0), m_size);
    if (m_drawn.empty())
        return rect.isEmpty() ? QList<Run> {} : QList<Run> {{rect, false}};
    QList<Run> runs;
    for (int row = area.top() / side; !area.isEmpty() && row <= area.bottom() / side; ++row) {
        const int top = std::max(area.top(), row * side);
        const int bottom = std::min(area.bottom(), row * side + side - 1);
        int left = area.left();
        while (left <= area.right()) {
            const auto blankAt = [&](int x) {
                return !m_drawn[size_t(row) * size_t(m_columns) + size_t(x / side)];
            };
            const bool blank = blankAt(left);
            // The run first ends with its own tile, then grows tile by tile while the state stays
            // the same: from left 10 with the area ending at 150, right goes 63, 127, 150.
            int right = std::min(area.right(), (left / side) * side + side - 1);
            while (right < area.right() && blankAt(right + 1) == blank)
                right = std::min(area.right(), right + side);
            runs.append({QRect(QPoint(left, top), QPoint(right, bottom)), blank});
            left = right + 1;
        }
    }
    return runs;
}

} // namespace tirvane
