// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "shiftstate.h"
#include "tcolor.h"

#include <QRect>

namespace tirvane {

// The pen: program-wide, written by the commands, read afresh by every stamp.
extern int LineWidth;
extern TColor LineColor;

// The square one pointer event leaves, clipped to the client area: its top-left pixel is the
// pointer's hot spot. Empty when the event stamps nothing, which is whenever the state is
// anything but the left button alone.
QRect stampRect(TShiftState shift, int x, int y, int lineWidth, const QRect &clientArea);

} // namespace tirvane
