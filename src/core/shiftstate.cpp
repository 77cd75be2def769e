// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "shiftstate.h"

namespace tirvane {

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

} // namespace tirvane
