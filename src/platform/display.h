// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "monitorchoice.h"

#include <QList>
#include <QString>

namespace tirvane {

// Why none of the window systems the toolkit would try can show a window here, as one line
// for the user, or an empty string when one of them can. Asked before the application object
// exists, since the toolkit aborts with a trace when it finds no display.
QString missingDisplay(int argc, char **argv);

// Whether the window covers its monitor better as an X11 window through Xwayland than on
// Wayland, where the toolkit would choose Wayland by itself: on GNOME (mutter), with every
// monitor at scale 1. mutter shows black behind a see-through full-screen Wayland window, so
// there the window is maximised and the top bar stays over the screen; an X11 window is full
// screen over the live desktop, top bar hidden, pixel for pixel. At other scales mutter 43
// scales X11 windows itself or leaves their scale to a settings service, and the Wayland way
// stays exact. Asked before the application object exists. Where it does, desktopMonitors
// (if given) receives the desktop's own names of the monitors and where each lies, since
// Xwayland names them its own way.
bool coversBetterThroughXwayland(int argc, char **argv,
                                 QList<NamedMonitor> *desktopMonitors = nullptr);

// Whether the toolkit talks to a Wayland compositor.
bool onWayland();

// Makes a broken connection to the X server or the Wayland compositor end the program at once
// with one line of its own, in place of the toolkit's and Xlib's messages.
void endOnLostDisplay();

} // namespace tirvane
