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

    // Marks the shown window as belonging to the full-screen one, if there is one. The toolkit
    // clears the mark as it shows a window of its kind, so this comes after it has.
    void keepInFront(QWidget &window) const;

private:
    std::uint32_t m_window = 0;
};

} // namespace tirvane
