// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "tasklists.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

#ifdef TIRVANE_HAVE_X11
#include "x11words.h"

#include <xcb/xcb.h>
#endif

namespace tirvane {

#ifdef TIRVANE_HAVE_X11

namespace {

// The order counts: the first is the property, the others are the states written into it, and the
// code below picks them by index.
constexpr std::array<const char *, 3> names {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
                                             "_NET_WM_STATE_SKIP_PAGER"};

} // namespace

void leaveOutOfTaskLists(QWidget &window)
{
    xcb_connection_t *connection = toolkitConnection();
    if (!connection)
        return;
    // winId() makes the native window if there is none yet, so the property can be set before the
    // window shows.
    const auto id = xcb_window_t(window.winId());
    const std::vector<xcb_atom_t> atoms = internAtoms(connection, names, false);
    if (atoms.empty())
        return;
    // States set on the window before, by the toolkit or anyone, stay.
    std::vector<xcb_atom_t> states = propertyWords(connection, id, atoms[0], XCB_ATOM_ATOM);
    // Starts at 1 to pass over the property's own name. A state already there is not added twice,
    // so calling again changes nothing.
    for (size_t i = 1; i < atoms.size(); ++i)
        if (std::find(states.begin(), states.end(), atoms[i]) == states.end())
            states.push_back(atoms[i]);
    // Replaces the whole list, which is why the earlier states were read first.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[0], XCB_ATOM_ATOM, 32,
                        std::uint32_t(states.size()), states.data());
}

#else

void leaveOutOfTaskLists(QWidget &) { }

#endif

} // namespace tirvane
