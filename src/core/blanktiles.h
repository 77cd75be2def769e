// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <vector>

namespace tirvane {

// Which parts of a canvas that began blank have been drawn on since, tile by tile. A part
// never drawn on can be shown as blank without reading its pixels: reading them would make
// the system back a full-screen overlay's untouched memory with real pages.
class BlankTiles {
public:
    static constexpr int side = 64;

    struct Run {
        QRect rect;
        bool blank;
        friend bool operator==(const Run &, const Run &) = default;
    };

    // Nothing is known to be blank.
    BlankTiles() = default;
    // A blank canvas of this size.
    explicit BlankTiles(const QSize &canvas);

    void drawn(const QRect &rect);
    // Whether these tiles describe a canvas of this size; if not, nothing is known to be blank.
    bool describes(const QSize &canvas) const { return !m_drawn.empty() && canvas == m_size; }
    // rect, within the canvas, as runs along each row of tiles that are blank or not.
    QList<Run> runs(const QRect &rect) const;

private:
    QSize m_size;
    int m_columns = 0;
    std::vector<bool> m_drawn;
};

} // namespace tirvane
