// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "pointerstream.h"
#include "tcolor.h"

#include <QImage>
#include <QMap>

namespace tirvane {

// What the window must show after a stream, worked out from the stamping rule alone: the
// starting picture with every square the rule asks for filled in, and nothing else.
class ReferenceModel {
public:
    explicit ReferenceModel(const QImage &start);

    // Returns whether the report should have stamped a square.
    bool take(const PointerReport &report);

    // A finger going down, moving or coming up on a touch screen. The finger that touched
    // while no other did draws as the left button would, but only while it is alone: any
    // other finger is a second button, and lifting the drawing finger ends its stroke.
    enum class Finger { Down, Move, Up };
    bool takeTouch(int finger, Finger change, QPoint pos, Qt::KeyboardModifiers modifiers);
    // A pen report with the buttons it holds: the tip is the left button and the barrel
    // buttons the right and middle ones; the eraser end is no button, and hovering holds none.
    bool takePen(QPoint pos, Qt::MouseButtons buttons, bool eraser,
                 Qt::KeyboardModifiers modifiers);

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
    QMap<int, QPoint> m_fingers;
    int m_drawingFinger = -1;
    QPoint m_pen {-1, -1};
    Qt::MouseButtons m_penButtons;
};

} // namespace tirvane
