// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>

namespace tirvane {

// Gives full screen back, as the program ends, to the windows that had it when it started.
// sway and other wlroots compositors keep one full-screen window per workspace: the program's
// window takes full screen from a presentation beneath it, and nothing gives it back when the
// program ends. Where the compositor reports its windows and lets a program ask full screen for
// them (wlroots' foreign-toplevel management), this remembers which windows were full screen,
// and on which output, over a Wayland connection of its own; elsewhere it does nothing.
class FullScreenReturn {
public:
    // Made before the program's window shows, to see the windows as they were.
    FullScreenReturn();
    ~FullScreenReturn();
    FullScreenReturn(const FullScreenReturn &) = delete;
    FullScreenReturn &operator=(const FullScreenReturn &) = delete;

    // Asks full screen again for every remembered window that still exists and has lost it,
    // on the output it was on, and waits until the compositor has the requests.
    void giveBack();

    struct Connection;

private:
    std::unique_ptr<Connection> m_connection;
};

} // namespace tirvane
