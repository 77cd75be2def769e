// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "pointerstream.h"
#include "tcolor.h"

#include <QImage>

namespace tirvane {

// What the window must show after a stream, worked out from the stamping rule alone: the
// starting picture with every square the rule asks for filled in, and nothing else.
class ReferenceModel {
public:
    explicit ReferenceModel(const QImage &start);

    // Returns whether the report should have stamped a square.
    bool take(const PointerReport &report);

    const QImage &picture() const { return m_picture; }
    int squares() const { return m_squares; }

private:
    bool stamp(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, bool doubleClick,
               QPoint pos);
    bool reach(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void command(const char *name);

    QImage m_picture;
    int m_lineWidth = 5;
    TColor m_lineColor = clRed;
    QPoint m_pointer {-1, -1};
    Qt::MouseButton m_lastPress = Qt::NoButton;
    int m_lastPressTime = 0;
    int m_squares = 0;
};

} // namespace tirvane
