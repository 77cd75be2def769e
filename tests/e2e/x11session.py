# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Private X server sessions for driving tirvane with real input.

Each session owns one Xvfb with a busy root background that a compositing manager also shows,
the desktop of its mode (a compositing manager, a window manager with a panel, or both), and
scratch home folders. Screenshots come from the root window (xshm), input from the XTEST
extension in xdotool's words (x11input), every mousemove exactly one pointer report.
"""

import collections
import os
import random
import subprocess
import sys
import time

try:
    from Xlib import X, Xatom, display as xdisplay
    from Xlib.error import DisplayError, DisplayConnectionError
except ImportError:  # pragma: no cover - depends on the interpreter found first in PATH
    # A Python from pyenv or a virtualenv often lacks the distribution's python3-xlib.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") \
            and os.path.exists("/usr/bin/python3") and not os.environ.get("TIRVANE_E2E_REEXEC"):
        os.environ["TIRVANE_E2E_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

import x11input
from closekey import wait_for_close_key
from app import App  # noqa: F401 - tests take the program and its session from one module
from screens import HEIGHT, WAIT, WIDTH, Shot, busy_picture, poll, rgb_int
from sessionbase import PrivateSession, clean_environment
from xshm import SharedScreen


# compositor: a compositing manager of its own; window_manager: a window manager, which
# also gets a panel; composites: the window manager is its own compositing manager.
Desktop = collections.namedtuple("Desktop", "compositor window_manager composites",
                                 defaults=(None, None, False))
OPENBOX = ["openbox", "--sm-disable"]
MODES = {
    "bare": Desktop(),
    "xcompmgr": Desktop(compositor=["xcompmgr"]),
    "openbox": Desktop(window_manager=OPENBOX),
    # No configuration file: its shadows and fading would change the screen around windows.
    "openbox+picom": Desktop(compositor=["picom", "--config", "/dev/null", "--backend",
                                         "xrender"], window_manager=OPENBOX),
    # xfwm4 reads its settings over a session bus and does not start without one.
    "xfwm4": Desktop(window_manager=["dbus-run-session", "--", "xfwm4", "--compositor=on",
                                     "--vblank=off", "--sm-client-disable"],
                     composites=True),
}
# The panel: a dock along the bottom edge that reserves its height as a strut.
PANEL_HEIGHT = 30
PANEL_RGB = (60, 70, 90)


def windows_in(window):
    """`window` and every window inside it, depth first; a window gone meanwhile ends its
    branch."""
    yield window
    try:
        children = window.query_tree().children
    except Exception:
        return
    for child in children:
        yield from windows_in(child)


def client_in(window):
    """The client window in `window`: itself, or the first window inside it that names its
    class, as a window manager's frame holds one; None if none does."""
    for inner in windows_in(window):
        try:
            if inner.get_wm_class():
                return inner
        except Exception:  # gone meanwhile
            return None
    return None


def client_title(display, window):
    """The title of the client in `window`, or None."""
    client = client_in(window)
    if client is None:
        return None
    try:
        name = client.get_full_property(display.intern_atom("_NET_WM_NAME"),
                                        display.intern_atom("UTF8_STRING"))
        if name:
            value = name.value
            return value.decode() if isinstance(value, bytes) else value
        name = client.get_full_property(Xatom.WM_NAME, Xatom.STRING)
    except Exception:  # gone meanwhile
        return None
    return name.value.decode(errors="replace") if name else None


class Session(x11input.KeyboardInput, PrivateSession):
    """One private X server with background, optional compositor and window manager."""

    def __init__(self, mode, artifacts=None, size=(WIDTH, HEIGHT)):
        if mode not in MODES:
            raise ValueError(f"unknown mode {mode!r}; known: {', '.join(MODES)}")
        super().__init__(mode, f"tirvane-e2e-{mode}-", artifacts)
        self.width, self.height = size
        self.desktop = MODES[mode]
        self.compositor = bool(self.desktop.compositor or self.desktop.composites)
        self.window_manager = bool(self.desktop.window_manager)
        self.display = None
        self.number = None
        self.panel = None
        self.shared_screen = None

    # ----- start-up -------------------------------------------------------------------
    def _start_up(self):
        self._start_xvfb()
        self._make_homes()
        self._set_background()
        self._start_desktop()
        self.settle_background()

    def _start_desktop(self):
        """Start the mode's compositing manager, window manager and panel."""
        desktop = self.desktop
        if desktop.compositor:
            self._start_helper(desktop.compositor, "compositor")
            self._wait_selection("_NET_WM_CM_S0")
        if desktop.window_manager:
            # The panel is up first: a window manager takes over the windows it finds as
            # it starts, while one mapped just after it takes WM_S0 may slip past it.
            self._start_panel()
            self._start_helper(desktop.window_manager, "window-manager")
            self._wait_selection("WM_S0")
            if desktop.composites:
                self._wait_selection("_NET_WM_CM_S0")
            self._wait_panel_strut()
            wait_for_close_key(self)

    def _start_xvfb(self):
        for number in range(60, 200):
            if os.path.exists(f"/tmp/.X{number}-lock") or \
                    os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            log = open(os.path.join(self.scratch, f"Xvfb-{number}.log"), "wb")
            proc = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", f"{self.width}x{self.height}x24",
                 "-nolisten", "tcp", "-noreset"],
                stdout=log, stderr=subprocess.STDOUT)
            log.close()
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                if proc.poll() is not None:
                    break  # another run took the number between our check and its start
                if not os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    time.sleep(0.02)
                    continue
                # Two servers started on one number at once both see it free; the one whose
                # process id the lock holds has it, and the other is on its way out.
                if self._lock_holder(number) != proc.pid:
                    break
                try:
                    self.display = xdisplay.Display(f":{number}")
                    self.number = number
                    self.procs.append(proc)
                    self.shared_screen = SharedScreen.open(f":{number}", self.width,
                                                           self.height)
                    return
                except (DisplayError, DisplayConnectionError, OSError):
                    time.sleep(0.02)
            if proc.poll() is None:
                proc.terminate()
                proc.wait()
        raise RuntimeError("no free X display number found")

    @staticmethod
    def _lock_holder(number):
        """The process id in the lock file of display `number`, or None."""
        try:
            with open(f"/tmp/.X{number}-lock") as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def _make_homes(self):
        private = self.private
        base = clean_environment("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")
        base.update(DISPLAY=f":{self.number}", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.helper_env = dict(base, HOME=private("helper-home"),
                               XDG_CONFIG_HOME=private("helper-home/.config"),
                               XDG_CACHE_HOME=private("helper-home/.cache"),
                               XDG_RUNTIME_DIR=private("helper-runtime"),
                               # No accessibility bus: nothing here reads it.
                               NO_AT_BRIDGE="1")
        # The program's home holds its config folder; cache and runtime live outside it,
        # since font caches there say nothing about the program's own settings.
        self.app_home = private("home")
        self.app_env = dict(base, HOME=self.app_home,
                            XDG_CONFIG_HOME=private("home/.config"),
                            XDG_CACHE_HOME=private("cache"),
                            XDG_DATA_HOME=private("data"),
                            XDG_RUNTIME_DIR=private("runtime"),
                            QT_QPA_PLATFORM="xcb")

    def _set_background(self):
        """Paint a busy picture into a root pixmap and name it in _XROOTPMAP_ID.

        This connection stays open for the whole session, so the pixmap lives on and a
        compositing manager finds it through the property.
        """
        d = self.display
        screen = d.screen()
        root = screen.root
        pixmap = root.create_pixmap(self.width, self.height, screen.root_depth)
        gc = pixmap.create_gc()
        rng = random.Random(20240611)
        tiles = [[(rng.randrange(24, 200), rng.randrange(24, 200), rng.randrange(24, 200))
                  for _ in range(self.width // 32 + 1)] for _ in range(self.height // 32 + 1)]
        pixels = busy_picture(self.width, self.height, lambda column, row: tiles[row][column])\
            .pixels
        if sys.byteorder != "little":
            pixels.byteswap()  # blue, green, red and a padding byte, in that order
        # One request carries at most 256 KiB without the big-requests extension, which
        # python3-xlib does not use: a wide screen goes in fewer rows at a time.
        strip_rows = max(1, min(32, 262000 // (self.width * 4)))
        for top in range(0, self.height, strip_rows):
            rows = min(strip_rows, self.height - top)
            pixmap.put_image(gc, 0, top, self.width, rows, X.ZPixmap, screen.root_depth, 0,
                             pixels[top * self.width:(top + rows) * self.width].tobytes())
        root.change_attributes(background_pixmap=pixmap)
        root.clear_area(0, 0, self.width, self.height)
        for name in ("_XROOTPMAP_ID", "ESETROOT_PMAP_ID"):
            root.change_property(d.intern_atom(name), Xatom.PIXMAP, 32, [pixmap.id])
        d.sync()
        self._root_pixmap = pixmap

    def _start_panel(self):
        """Map a dock along the bottom edge that reserves its height as a strut.

        A window manager shrinks its work area by the strut, as it does for a real panel; a
        program that is merely maximised would stop above it.
        """
        d = self.display
        screen = d.screen()
        panel = screen.root.create_window(
            0, HEIGHT - PANEL_HEIGHT, WIDTH, PANEL_HEIGHT, 0, screen.root_depth,
            X.InputOutput, X.CopyFromParent, background_pixel=rgb_int(PANEL_RGB))
        panel.set_wm_name("panel")
        panel.change_property(d.intern_atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                              [d.intern_atom("_NET_WM_WINDOW_TYPE_DOCK")])
        panel.change_property(d.intern_atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32,
                              [0, 0, 0, PANEL_HEIGHT])
        panel.change_property(d.intern_atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                              [0, 0, 0, PANEL_HEIGHT, 0, 0, 0, 0, 0, 0, 0, WIDTH - 1])
        panel.map()
        d.sync()
        self.panel = panel

    def _wait_panel_strut(self):
        screen = self.display.screen()

        def work_area_kept_free():
            area = self.cardinal_property(screen.root, "_NET_WORKAREA")
            return area and area[1] + area[3] <= HEIGHT - PANEL_HEIGHT
        if not poll(work_area_kept_free, WAIT, 0.02):
            raise AssertionError("the window manager did not reserve the panel's strut: "
                                 f"_NET_WORKAREA is "
                                 f"{self.cardinal_property(screen.root, '_NET_WORKAREA')}")

    def _start_helper(self, argv, name):
        log = open(os.path.join(self.scratch, f"{name}.log"), "wb")
        # In a group of its own, so that whatever it starts (a session bus and the services
        # it activates) ends with it.
        proc = subprocess.Popen(argv, env=self.helper_env, stdout=log,
                                stderr=subprocess.STDOUT, start_new_session=True)
        log.close()
        self.procs.append(proc)
        self.groups.add(proc)
        return proc

    def _start_bus(self):
        """A session bus of the desktop's own, for a desktop that keeps its settings there."""
        self.helper_env["DBUS_SESSION_BUS_ADDRESS"] = self.start_bus(
            os.path.join(self.helper_env["XDG_RUNTIME_DIR"], "bus"), ["--session"],
            self.helper_env)

    def _wait_selection(self, name, timeout=WAIT):
        atom = self.display.intern_atom(name)
        if not poll(lambda: self.display.get_selection_owner(atom) != X.NONE, timeout, 0.02):
            raise AssertionError(f"nobody took the {name} selection within {timeout} s")

    # ----- shutting down --------------------------------------------------------------
    def stop(self):
        if self.shared_screen is not None:
            self.shared_screen.close()
        self.stop_processes()
        if self.display is not None:
            try:
                self.display.close()
            except Exception:
                pass
            self.display = None
        self.remove_scratch()

    # ----- looking at the screen ------------------------------------------------------
    def shot(self):
        if self.shared_screen is not None:
            return self.shared_screen.shot()
        root = self.display.screen().root
        image = root.get_image(0, 0, self.width, self.height, X.ZPixmap, 0xFFFFFFFF)
        return Shot.from_zpixmap(self.width, self.height, image.data)

    def window_shot(self, window):
        """The window's own contents and where they lie on the screen, (left, top, shot),
        whatever a compositing manager shows of them; None when the server gives none."""
        try:
            left, top, width, height = self.root_geometry(window)
            image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        except Exception:
            return None
        return left, top, Shot.from_zpixmap(width, height, image.data)

    # ----- windows --------------------------------------------------------------------

    def viewable_window_of(self, pid):
        pid_atom = self.display.intern_atom("_NET_WM_PID")
        for window in windows_in(self.display.screen().root):
            try:
                prop = window.get_full_property(pid_atom, Xatom.CARDINAL)
                if prop and prop.value[0] == pid and \
                        window.get_attributes().map_state == X.IsViewable:
                    return window
            except Exception:
                continue
        return None

    def viewable_toplevels(self):
        """Ids of the viewable children of the root, to notice a dialog appearing."""
        result = set()
        for child in self.display.screen().root.query_tree().children:
            try:
                if child.get_attributes().map_state == X.IsViewable:
                    result.add(child.id)
            except Exception:
                pass
        return result

    def toplevel_of(self, window):
        """The id of the child of the root that holds `window` (an id or a window), or None.

        Under a window manager that is the frame around a program's window.
        """
        d = self.display
        root = d.screen().root.id
        try:
            if isinstance(window, int):
                window = d.create_resource_object("window", window)
            while True:
                parent = window.query_tree().parent
                parent_id = parent if isinstance(parent, int) else parent.id
                if parent_id == root:
                    return window.id
                if parent_id == X.NONE:
                    return None
                window = parent
        except Exception:  # the window went away meanwhile
            return None

    def window_title(self, window):
        """The title of the client in `window` (an id or a window), or None."""
        if isinstance(window, int):
            window = self.display.create_resource_object("window", window)
        return client_title(self.display, window)

    def root_geometry(self, window):
        geometry = window.get_geometry()
        origin = window.translate_coords(self.display.screen().root, 0, 0)
        return (-origin.x, -origin.y, geometry.width, geometry.height)

    def cardinal_property(self, window, name):
        prop = window.get_full_property(self.display.intern_atom(name), Xatom.CARDINAL)
        return list(prop.value) if prop else None
