// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "shiftstate.h"

namespace tirvane {

// Turns mouse, pen and touch input into one flag set: the pen and touch functions reduce theirs to
// Qt buttons and call shiftStateOf. Only TouchStroke keeps state between calls.
TShiftState shiftStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                         bool doubleClick)
{
    TShiftState s;
    s.setFlag(ssShift, modifiers.testFlag(Qt::ShiftModifier));
    s.setFlag(ssAlt, modifiers.testFlag(Qt::AltModifier));
    s.setFlag(ssCtrl, modifiers.testFlag(Qt::ControlModifier));
    s.setFlag(ssLeft, buttons.testFlag(Qt::LeftButton));
    s.setFlag(ssRight, buttons.testFlag(Qt::RightButton));
    s.setFlag(ssMiddle, buttons.testFlag(Qt::MiddleButton));
    s.setFlag(ssDouble, doubleClick);
    return s;
}

TShiftState penShiftState(Qt::MouseButtons buttons, bool eraser, Qt::KeyboardModifiers modifiers)
{
    if (eraser)
        buttons &= ~Qt::LeftButton;
    return shiftStateOf(buttons, modifiers);
}

TShiftState TouchStroke::take(int finger, Change change, Qt::KeyboardModifiers modifiers)
{
    // Removing first keeps a repeated Down or Moved from listing a finger twice.
    m_down.removeAll(finger);
    if (change != Change::Up)
        m_down.append(finger);
    if (change == Change::Down && m_down.size() == 1) {
        m_drawing = true;
        m_finger = finger;
    }
    const bool mine = m_drawing && finger == m_finger;
    if (change == Change::Up && mine)
        m_drawing = false;
    // While finger 1 draws, a second makes the size 2 and both give no button; when it lifts,
    // finger 1 draws again.
    const bool alone = mine && change != Change::Up && m_down.size() == 1;
    return shiftStateOf(alone ? Qt::LeftButton : Qt::NoButton, modifiers);
}

void TouchStroke::cancel()
{
    m_down.clear();
    // m_finger can stay stale: it is read only while m_drawing is true.
    m_drawing = false;
}

} // namespace tirvane
