// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QStringList>

namespace tirvane {

// How the window shows the desktop on a Wayland compositor. Compositors differ in what they
// draw behind a see-through window that covers the screen, and none of them says so: the
// globals it offers tell which compositor it is.
enum class WaylandCover {
    // It lets the program read the screen (wlroots): a full-screen window paints a picture of
    // it, since these compositors show black behind a see-through full-screen window.
    ScreenPicture,
    // KWin draws the desktop behind a see-through full-screen window.
    SeeThroughFullScreen,
    // mutter puts black behind a see-through full-screen window, but not behind a maximised
    // one: the window covers all but the top bar, which stays in view.
    SeeThroughMaximised,
    // Anything else: a see-through full-screen window, behind which the user may see black.
    SeeThroughUnsure,
};

// The way for a compositor that offers these globals (their interface names).
WaylandCover waylandCover(const QStringList &globals);

} // namespace tirvane
