// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

namespace tirvane {

// Why none of the window systems the toolkit would try can show a window here, as one line
// for the user, or an empty string when one of them can. Asked before the application object
// exists, since the toolkit aborts with a trace when it finds no display.
QString missingDisplay(int argc, char **argv);

// Whether the toolkit talks to a Wayland compositor.
bool onWayland();

// Makes a broken connection to the X server or the Wayland compositor end the program at once
// with one line of its own, in place of the toolkit's and Xlib's messages.
void endOnLostDisplay();

} // namespace tirvane
