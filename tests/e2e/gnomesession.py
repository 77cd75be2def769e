# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Private headless GNOME sessions (gnome-shell on Wayland, or on X11 over Xvfb).

The same interface as x11session.Session and waylandsession.WaylandSession, so the checks of
e2e_case run unchanged. On Wayland, screenshots come from org.gnome.Shell.Screenshot, input
from an org.gnome.Mutter.RemoteDesktop session and the window list from
org.gnome.Shell.Introspect; on X11 they come from the X server and xdotool, as for the other
X11 desktops.

The clock in the middle of the top bar changes every minute: every screenshot blanks its box.
"""

import array
import glob
import os
import re
import sys
import time

from gi.repository import GLib

from gnomeshell import GnomeShell, RemoteDesktopInput
from screens import HEIGHT, WIDTH, Shot, poll
from sessionbase import PrivateSession, clean_environment
from x11session import Session, X, Xatom, client_in, client_title, xdisplay

try:
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
except (ImportError, ValueError):  # pragma: no cover - only the X11 session can do without
    GdkPixbuf = None

TOP_BAR_HEIGHT = 32
# The clock's box, with room for the widest date and time it shows.
CLOCK_BOX = (WIDTH // 2 - 110, 0, WIDTH // 2 + 110, TOP_BAR_HEIGHT)


def blank_clock(shot):
    x0, y0, x1, y1 = CLOCK_BOX
    for y in range(y0, y1):
        shot.pixels[y * shot.width + x0:y * shot.width + x1] = array.array("I", [0] * (x1 - x0))
    return shot


class GnomeWaylandSession(PrivateSession):
    """gnome-shell --headless --wayland, with a busy PNG wallpaper and virtual input."""

    def __init__(self, mode="gnome_wayland", artifacts=None, xwayland=False, monitors=1,
                 touch=False):
        """xwayland: run Xwayland beside, as a GNOME session does, and give programs its
        display; monitors: how many virtual monitors of WIDTH x HEIGHT mutter lays side by
        side; touch: input takes touch points too (touchdown F X Y, touchmove F X Y, touchup
        F), through a screen cast on a PipeWire of the session's own."""
        super().__init__(mode, "tirvane-e2e-gnome-wayland-", artifacts, shared=True)
        self.shell = GnomeShell(self.scratch)
        self.input = None
        self._shot_number = 0
        self.xwayland = xwayland
        self.touch = touch
        self.x11 = None  # a connection to Xwayland, to list its windows
        self.monitors = monitors

    def _start_up(self):
        self.shell.start(["--headless", "--wayland", *([] if self.xwayland else ["--no-x11"]),
                          *["--virtual-monitor", f"{WIDTH}x{HEIGHT}"] * self.monitors])
        self.wayland_display = os.path.join(self.shell.runtime, "wayland-0")
        ready = poll(lambda: self.shell.alive() and os.path.exists(self.wayland_display)
                     and self.shell.has_name("org.gnome.Shell.Screenshot")
                     and self.shell.has_name("org.gnome.Mutter.RemoteDesktop"), 20, 0.05)
        if not ready:
            raise AssertionError("gnome-shell never offered its screenshot and input "
                                 "services")
        self.shell.own("org.gnome.Screenshot")
        self.shell.own("org.freedesktop.impl.portal.desktop.gnome")
        self._make_homes()
        if self.xwayland:
            self._join_xwayland()
        # The indicator of a running input session joins the top bar: before the reference.
        if self.touch:
            self.shell.start_pipewire()
        self.input = RemoteDesktopInput(self.shell, self.touch)
        leave_overview(self, self.shell.wallpaper)

    def _make_homes(self):
        private = self.private
        base = clean_environment("DISPLAY")
        # As a program started in the user's GNOME session: its bus and display, a runtime
        # folder of its own (the shell's belongs to another account).
        base.update(WAYLAND_DISPLAY=self.wayland_display, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                    DBUS_SESSION_BUS_ADDRESS=self.shell.session_bus,
                    XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland")
        self.helper_env = dict(base, HOME=private("helper-home"),
                               XDG_RUNTIME_DIR=private("helper-runtime"))
        self.app_home = private("home")
        self.app_env = dict(base, HOME=self.app_home,
                            XDG_CONFIG_HOME=private("home/.config"),
                            XDG_CACHE_HOME=private("cache"),
                            XDG_DATA_HOME=private("data"),
                            XDG_RUNTIME_DIR=private("runtime"))

    def _join_xwayland(self):
        """Give programs Xwayland's display and the authority file mutter made for it."""
        log = os.path.join(self.scratch, "gnome-shell.log")

        def display():
            with open(log, errors="replace") as f:
                found = re.search(r"Using public X11 display (:\d+)", f.read())
            return found.group(1) if found else None
        name = poll(display, 20, 0.05)
        authority = glob.glob(os.path.join(self.shell.runtime, ".mutter-Xwaylandauth.*"))
        if not name or not authority:
            raise AssertionError(f"gnome-shell started no Xwayland; log {log}")
        for env in (self.app_env, self.helper_env):
            env.update(DISPLAY=name, XAUTHORITY=authority[0])
        saved = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = authority[0]
        try:
            self.x11 = xdisplay.Display(name)
        finally:
            if saved is None:
                del os.environ["XAUTHORITY"]
            else:
                os.environ["XAUTHORITY"] = saved

    def stop(self):
        if self.x11 is not None:
            self.x11.close()
            self.x11 = None
        self.shell.stop()
        super().stop()

    # ----- looking at the screen ------------------------------------------------------
    def shot(self):
        self._shot_number += 1
        path = os.path.join(self.shell.shots, f"shot-{self._shot_number % 2}.png")
        ok, _ = self.shell.call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                                "org.gnome.Shell.Screenshot", "Screenshot",
                                GLib.Variant("(bbs)", (False, False, path)), "(bs)")
        if not ok:
            raise AssertionError("gnome-shell took no screenshot")
        pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
        os.unlink(path)
        width, height = pixbuf.get_width(), pixbuf.get_height()
        channels, stride = pixbuf.get_n_channels(), pixbuf.get_rowstride()
        data = pixbuf.get_pixels()
        if stride != width * channels:
            data = b"".join(data[y * stride:y * stride + width * channels]
                            for y in range(height))
        raw = bytearray(width * height * 4)
        raw[2::4], raw[1::4], raw[0::4] = data[0::channels], data[1::channels], data[2::channels]
        pixels = array.array("I")
        pixels.frombytes(bytes(raw))
        if sys.byteorder != "little":
            pixels.byteswap()
        return blank_clock(Shot(width, height, pixels))

    # ----- windows --------------------------------------------------------------------
    def _windows(self):
        windows = self.shell.call("org.gnome.Shell", "/org/gnome/Shell/Introspect",
                                  "org.gnome.Shell.Introspect", "GetWindows", None,
                                  "(a{ta{sv}})")[0]
        listed = {wid: dict(props, id=wid) for wid, props in windows.items()
                  if not props.get("is-hidden")}
        listed.update(self._xwayland_windows())
        return listed

    def _xwayland_windows(self):
        """The viewable X11 windows of Xwayland's, with the fields of the shell's list: the
        shell lists no X11 window of a program it has no desktop file for."""
        if self.x11 is None:
            return {}
        d = self.x11
        root = d.screen().root
        focus = d.get_input_focus().focus
        focus = focus if isinstance(focus, int) else focus.id
        # mutter hands Xwayland the keyboard for the X11 window it has made its focus window,
        # which it names here: that window, with the X input focus in it, takes the keys.
        active = root.get_full_property(d.intern_atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        active = active.value[0] if active and len(active.value) else None
        windows = {}
        for child in root.query_tree().children:
            try:
                attributes = child.get_attributes()
                geometry = child.get_geometry()
                # mutter frames a decorated window: its class is on the client inside.
                client = client_in(child)
                wm_class = client.get_wm_class() if client else None
                holds_focus = client is not None and active == client.id and (
                    focus == child.id or any(grandchild.id == focus
                                             for grandchild in child.query_tree().children))
            except Exception:  # gone meanwhile
                continue
            if attributes.map_state != X.IsViewable or attributes.override_redirect \
                    or not wm_class or geometry.width < 50:
                continue
            windows[f"x11-{child.id}"] = {"id": f"x11-{child.id}", "wm-class": wm_class[1],
                                          "title": client_title(d, client),
                                          "client-type": 1, "width": geometry.width,
                                          "height": geometry.height, "has-focus": holds_focus}
        return windows

    def viewable_window_of(self, pid):
        # The window list names no process: the program is known by its application id.
        for window in self._windows().values():
            # Its application id on Wayland, its class through Xwayland.
            if window.get("wm-class") in ("org.ostrelka.Tirvane", "Tirvane", "tirvane") \
                    and window.get("width", 0) > 0:
                return window
        return None

    def viewable_toplevels(self):
        return set(self._windows())

    def window_by_id(self, window_id):
        return self._windows().get(window_id)

    def window_title(self, window_id):
        return (self.window_by_id(window_id) or {}).get("title")

    def describe_keyboard(self):
        """Where the keys go, as far as the shell's window list and Xwayland tell."""
        focused = [(w.get("wm-class"), w.get("title")) for w in self._windows().values()
                   if w.get("has-focus")]
        if self.x11 is None:
            return f"windows with the keyboard: {focused}"
        d = self.x11
        focus = d.get_input_focus().focus
        active = d.screen().root.get_full_property(d.intern_atom("_NET_ACTIVE_WINDOW"),
                                                   Xatom.WINDOW)
        return (f"windows with the keyboard: {focused}; X input focus "
                f"{focus if isinstance(focus, int) else hex(focus.id)}, _NET_ACTIVE_WINDOW "
                f"{[hex(w) for w in active.value] if active else None}")

    def root_geometry(self, window):
        """(x, y, width, height): the list gives sizes only; a window as wide and tall as
        everything below the top bar can only lie there."""
        window = self.window_by_id(window["id"]) or window
        width, height = window["width"], window["height"]
        y = TOP_BAR_HEIGHT if (width, height) == (WIDTH, HEIGHT - TOP_BAR_HEIGHT) else None
        return (0 if width == WIDTH else None, 0 if height == HEIGHT else y, width, height)

    # ----- input ----------------------------------------------------------------------
    def xdo(self, *commands):
        for command in commands:
            self.input.run(command)


# How long gnome-shell may take to start up. It defers the last steps of its start-up, the
# overview among them, until its main loop is idle, which on a busy machine (other desktops
# starting beside it) took over 30 s.
STARTUP_WAIT = 120


def leave_overview(session, wallpaper, timeout=30):
    """gnome-shell opens its overview as it finishes starting up, and drops an Escape sent
    before: wait until it has started, then send Escape until the overview has gone and
    everything below the top bar shows the wallpaper, on every monitor, and take the still
    screen as the session's background."""
    below = TOP_BAR_HEIGHT * WIDTH
    if not poll(session.shell.started, STARTUP_WAIT, 0.1):
        raise AssertionError(f"gnome-shell never finished starting up within {STARTUP_WAIT} s; "
                             f"log {os.path.join(session.shell.scratch, 'gnome-shell.log')}")
    if not poll(session.shell.overview_active, timeout, 0.1):
        raise AssertionError("gnome-shell never opened its overview after start-up")
    # Each monitor shows the wallpaper at its own size: the top bar is on the first only.
    monitor_shots = getattr(session, "monitor_shots", lambda: [session.shot()])

    def on_desktop():
        if session.shell.overview_active():
            session.xdo("key Escape")
            time.sleep(0.3)
            return False
        return all(shot.pixels[below:] == wallpaper.pixels[below:] for shot in monitor_shots())
    if not poll(on_desktop, timeout, 0.05):
        raise AssertionError("gnome-shell never left its overview for the desktop")
    session.settle_background(timeout=10)


class GnomeX11Session(Session):
    """gnome-shell --x11 on Xvfb: the X11 session checks, with GNOME composing the screen."""

    def __init__(self, mode="gnome_x11", artifacts=None):
        super().__init__("bare", artifacts)
        self.mode = mode
        self.compositor = self.window_manager = True
        # mutter leaves some squares a window has drawn off the screen until it next paints
        # that part, those of the least X11 client as the program's (docs/reliability.md,
        # "Drag at start"); repaint() has it paint the whole screen.
        self.drops_drawn = True
        os.chmod(self.scratch, 0o755)
        self.shell = GnomeShell(self.scratch)

    def _start_up(self):
        self._start_xvfb()
        self._make_homes()
        self.shell.start(["--x11", "--replace"], {"DISPLAY": f":{self.number}"})
        self._wait_selection("WM_S0", 20)
        self._wait_selection("_NET_WM_CM_S0", 20)
        self.app_env = {k: v for k, v in self.app_env.items() if k != "QT_QPA_PLATFORM"}
        self.app_env.update(DBUS_SESSION_BUS_ADDRESS=self.shell.session_bus,
                            XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="x11")
        leave_overview(self, self.shell.wallpaper)

    def stop(self):
        self.shell.stop()
        super().stop()

    def shot(self):
        return blank_clock(super().shot())

    def repaint(self):
        """Have mutter paint the whole screen anew, as it does where a window that covered it
        goes away: a black window of the test's own covers the screen until the screen shows
        it, and then goes."""
        d = self.display
        screen = d.screen()
        cover = screen.root.create_window(0, 0, self.width, self.height, 0, screen.root_depth,
                                          X.InputOutput, X.CopyFromParent,
                                          background_pixel=screen.black_pixel,
                                          override_redirect=True)
        cover.map()
        d.sync()
        spots = [(x, y) for x in (8, self.width // 2, self.width - 8)
                 for y in (TOP_BAR_HEIGHT + 8, self.height // 2, self.height - 8)]
        shown = self.wait_for(lambda shot: all(shot.pixel(x, y) == (0, 0, 0) for x, y in spots))
        cover.destroy()
        d.sync()
        if shown is None:
            raise AssertionError("mutter never showed a window covering the screen")
