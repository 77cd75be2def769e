// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "fullscreenbeneath.h"

#include "devicepixels.h"

#include <QRect>
#include <QScreen>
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

constexpr std::array<const char *, 3> names {"_NET_ACTIVE_WINDOW", "_NET_WM_STATE",
                                             "_NET_WM_STATE_FULLSCREEN"};

// Where the window lies on the screen, in the server's pixels; empty if it has gone.
QRect rootRectangle(xcb_connection_t *connection, xcb_window_t window, xcb_window_t root)
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

} // namespace

FullScreenBeneath::FullScreenBeneath(const QScreen &monitor)
{
    xcb_connection_t *connection = toolkitConnection();
    if (!connection)
        return;
    const std::vector<xcb_atom_t> atoms = internAtoms(connection, names, true);
    // An atom nobody has made yet: no window manager has named an active window.
    if (atoms.empty())
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::vector<std::uint32_t> active
        = propertyWords(connection, root, atoms[0], XCB_ATOM_WINDOW);
    if (active.empty() || !active.front())
        return;
    const std::vector<std::uint32_t> states
        = propertyWords(connection, active.front(), atoms[1], XCB_ATOM_ATOM);
    if (std::find(states.begin(), states.end(), atoms[2]) == states.end())
        return;
    // Qt keeps a screen's top-left corner the same in its own and the server's pixels.
    const QRect device(monitor.geometry().topLeft(),
                       deviceSize(monitor.geometry().size(), monitor.devicePixelRatio()));
    if (device.contains(rootRectangle(connection, active.front(), root).center()))
        m_window = active.front();
}

void FullScreenBeneath::show(QWidget &window) const
{
    xcb_connection_t *connection = m_window ? toolkitConnection() : nullptr;
    if (!connection) {
        window.show();
        return;
    }
    // The window manager reads the mark once, as it takes the window on, and KWin leaves the
    // full-screen window below its panel if its mark comes later, once the program's window
    // is active. The toolkit clears the mark as it maps a window of this kind, so it can only
    // come after the map: the window manager must not read the new window until it is there.
    // Holding the server for those few requests keeps it waiting.
    xcb_grab_server(connection);
    window.show();
    const xcb_window_t shown = xcb_window_t(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, shown, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &m_window);
    xcb_ungrab_server(connection);
    xcb_flush(connection);
}

#else

FullScreenBeneath::FullScreenBeneath(const QScreen &) { }

void FullScreenBeneath::show(QWidget &window) const { window.show(); }

#endif

} // namespace tirvane
