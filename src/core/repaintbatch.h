// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QRect>

namespace tirvane {

// Collects the squares stamped between two repaints and says which rectangle to ask the
// toolkit to repaint for each. A fast stroke can stamp hundreds of squares before the screen
// is next painted; handing each one over on its own makes the toolkit's pending region a list
// of hundreds of rectangles that it rebuilds on every addition. Past a few squares, the batch
// hands over their bounding rectangle instead, which absorbs the region into one rectangle.
class RepaintBatch {
public:
    static constexpr int separateSquares = 16;

    // The rectangle to repaint now that square has been stamped.
    QRect add(const QRect &square);

    // Called when the window has been painted: the next square starts a new batch.
    void painted();

private:
    QRect m_bounds;
    int m_squares = 0;
};

} // namespace tirvane
