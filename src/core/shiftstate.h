// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QFlags>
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

} // namespace tirvane
