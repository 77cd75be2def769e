// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QFlags>
#include <QList>
#include <Qt>

namespace tirvane {

enum TShiftStateFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// The state that goes with a pointer event. Side buttons, Meta and keypad flags add nothing;
// doubleClick is true only for the press that completes a double click.
TShiftState shiftStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                         bool doubleClick = false);

// The state that goes with a pen report. The tip counts as the left button and the barrel
// buttons as the right and middle ones, as tablets report them; the eraser end is no button at
// all, so that turning the pen over never draws. A pen has no double click.
TShiftState penShiftState(Qt::MouseButtons buttons, bool eraser, Qt::KeyboardModifiers modifiers);

// Fingers on a touch screen. The finger that touches while no other does plays the left
// button; any other finger is a second button, so nothing draws while two touch. Lifting the
// drawing finger ends its stroke, and a finger left behind never takes it over.
class TouchStroke {
public:
    enum class Change { Down, Moved, Up };

    // The state that goes with one finger's report. Toolkits leave out of a report the fingers
    // that did nothing, so the stroke keeps count of the fingers down itself.
    TShiftState take(int finger, Change change, Qt::KeyboardModifiers modifiers);
    // The touch was cancelled, by the system or by another window taking it over.
    void cancel();

private:
    QList<int> m_down;
    bool m_drawing = false;
    int m_finger = 0;
};

} // namespace tirvane
