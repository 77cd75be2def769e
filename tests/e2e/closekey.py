# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Waiting until an X11 window manager acts on Alt+F4 pressed through the test's keyboard."""

from Xlib import X, Xatom

from screens import poll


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
                                       background_pixel=0x808080)
    delete = d.intern_atom("WM_DELETE_WINDOW")
    window.set_wm_protocols([delete])
    window.set_wm_name("probe")
    window.map()
    d.sync()
    active = d.intern_atom("_NET_ACTIVE_WINDOW")

    def is_active():
        prop = screen.root.get_full_property(active, Xatom.WINDOW)
        return prop and prop.value[0] == window.id
    try:
        if not poll(is_active, timeout, 0.02):
            raise AssertionError(f"{session.mode}: the window manager never activated a new "
                                 "window")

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
        window.destroy()
        d.sync()
