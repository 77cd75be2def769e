// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

class QScreen;
class QWidget;

namespace tirvane {

// The full-screen window the user had in front on a monitor as the program started, such as a
// presentation, found on X11 through the window manager's active window; none elsewhere.
//
// Once the program's window takes the keyboard, a window manager no longer counts that window
// as the one in front: KWin moves it below its panels, which then show through the see-through
// window over the presentation. Marked as belonging to it, the program's window keeps it in
// front: window managers keep a full-screen window over panels while a window of its own is
// active, keep that window above it, and hand it the keyboard back when that window closes.
class FullScreenBeneath {
public:
    // Read before the program's window shows on monitor and takes the keyboard.
    explicit FullScreenBeneath(const QScreen &monitor);

    // Shows the window, marked as belonging to the full-screen one if there is one, with the
    // mark in place before the window manager takes the window on.
    void show(QWidget &window) const;

private:
    std::uint32_t m_window = 0;
};

} // namespace tirvane
