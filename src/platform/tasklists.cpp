// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "tasklists.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#ifdef TIRVANE_HAVE_X11
#include "x11words.h"

#include <xcb/xcb.h>
#endif

namespace tirvane {

#ifdef TIRVANE_HAVE_X11

namespace {

constexpr std::array<const char *, 3> names {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
                                             "_NET_WM_STATE_SKIP_PAGER"};

} // namespace

void leaveOutOfTaskLists(QWidget &window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    // Every question goes out before any answer is awaited: one round trip.
    std::array<xcb_intern_atom_cookie_t, names.size()> asked {};
    for (size_t i = 0; i < names.size(); ++i)
        asked[i] = xcb_intern_atom(
            connection, 0, std::uint16_t(std::char_traits<char>::length(names[i])), names[i]);
    std::array<xcb_atom_t, names.size()> atoms {};
    for (size_t i = 0; i < names.size(); ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, asked[i], nullptr));
        if (!reply)
            return;
        atoms[i] = reply->atom;
    }
    // States set on the window before, by the toolkit or anyone, stay.
    std::vector<xcb_atom_t> states;
    const Reply<xcb_get_property_reply_t> current(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, atoms[0], XCB_ATOM_ATOM, 0, 1024),
        nullptr));
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(current.get()));
        states.assign(values, values + xcb_get_property_value_length(current.get()) / 4);
    }
    for (size_t i = 1; i < atoms.size(); ++i)
        if (std::find(states.begin(), states.end(), atoms[i]) == states.end())
            states.push_back(atoms[i]);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[0], XCB_ATOM_ATOM, 32,
                        std::uint32_t(states.size()), states.data());
}

#else

void leaveOutOfTaskLists(QWidget &) { }

#endif

} // namespace tirvane
