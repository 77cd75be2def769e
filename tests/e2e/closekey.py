# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Waiting until an X11 window manager acts on Alt+F4 pressed through the test's keyboard."""

from Xlib import X, Xatom, error
from Xlib.protocol.event import ClientMessage

from screens import poll

# How long the window manager has to activate the window by itself, or after a request, before
# the test asks it (again) to.
ASK_EVERY = 0.5


def wait_for_close_key(session, timeout=10):
    """Press Alt+F4 over a window of our own until the window manager asks it to close.

    The test's keys come from the X server's test device: the first of them makes the server
    switch the keyboard's map to that device's and tell every client so, and the window
    manager then lets go of its key bindings and grabs them anew. A shortcut pressed while it
    does reaches the focused window instead: once one has closed a window, the bindings hold
    for every key the tests send after.
    """
    d = session.display
    screen = d.screen()
    window = screen.root.create_window(100, 100, 200, 100, 0, screen.root_depth,
                                       X.InputOutput, X.CopyFromParent,
                                       background_pixel=0x808080,
                                       event_mask=X.PropertyChangeMask)
    delete = d.intern_atom("WM_DELETE_WINDOW")
    window.set_wm_protocols([delete])
    window.set_wm_name("probe")
    window.map()
    d.sync()
    try:
        if not poll(lambda: made_active(session, window), timeout, 0):
            state = "managed" if managed(session, window) else "not managed"
            raise AssertionError(f"{session.mode}: the window manager never activated a new "
                                 f"window ({state}, {session.describe_keyboard()})")

        def asked_to_close():
            session.xdo("key alt+F4")
            return poll(lambda: any(e.type == X.ClientMessage and e.window.id == window.id
                                    and e.data[1][0] == delete
                                    for e in (d.next_event()
                                              for _ in range(d.pending_events()))),
                        0.5, 0.02)
        if not poll(asked_to_close, timeout, 0):
            raise AssertionError(f"{session.mode}: Alt+F4 never reached the window manager")
    finally:
        frame = session.toplevel_of(window)
        window.destroy()
        d.sync()
        # The window manager takes the frame down in its own time; a picture of the desktop
        # taken meanwhile would hold the probe.
        if frame and frame != window.id and not poll(lambda: not viewable(d, frame), timeout,
                                                     0.02):
            raise AssertionError(f"{session.mode}: the window manager left the probe's frame "
                                 "on the screen")


def made_active(session, window):
    """Wait a moment for the window manager to make `window` active; if it has not, and it
    manages the window, ask it to as a task list does, and return False.

    xfwm4 gives its own window the focus as it starts, at the server's time then, and a window
    mapped right after gets the focus at the time of the last event xfwm4 has read, which can
    be earlier: the X server ignores that, and xfwm4 leaves the window managed without the
    focus and never names it active.
    """
    if session.wait_window_manager_active(window, ASK_EVERY):
        return True
    if managed(session, window):
        d = session.display
        root = d.screen().root
        active = d.intern_atom("_NET_ACTIVE_WINDOW")
        current = root.get_full_property(active, Xatom.WINDOW)
        # Source 2: a request on the user's behalf, at the time of the user's action.
        data = [2, server_time(d, window), current.value[0] if current else X.NONE, 0, 0]
        root.send_event(ClientMessage(window=window, client_type=active, data=(32, data)),
                        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.sync()
    return False


def viewable(d, window_id):
    """Whether the window is mapped with all its ancestors; False once it is gone."""
    try:
        window = d.create_resource_object("window", window_id)
        return window.get_attributes().map_state == X.IsViewable
    except error.BadWindow:
        return False


def managed(session, window):
    """Whether the window manager has taken `window` on and shows it (WM_STATE normal)."""
    d = session.display
    atom = d.intern_atom("WM_STATE")
    prop = window.get_full_property(atom, atom)
    return bool(prop) and len(prop.value) > 0 and prop.value[0] == 1


def server_time(d, window):
    """The X server's time now, from the property change it reports on `window`, which must
    select PropertyChangeMask. Events read meanwhile are dropped: none other is awaited yet."""
    window.change_property(d.intern_atom("_TIRVANE_TIME"), Xatom.STRING, 8, b"",
                           mode=X.PropModeAppend)
    d.sync()
    while True:
        event = d.next_event()
        if event.type == X.PropertyNotify and event.window.id == window.id:
            return event.time
