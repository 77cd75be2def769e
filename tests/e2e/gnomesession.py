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
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

from gi.repository import GLib, Gio

from screens import HEIGHT, WIDTH, ScreenWatcher, Shot, poll
from waylandsession import busy_picture
from x11session import Session

try:
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
except (ImportError, ValueError):  # pragma: no cover - only the X11 session can do without
    GdkPixbuf = None

# gnome-shell warns about a privileged user when run as root; any other account will do.
SHELL_USER = "nobody"
TOP_BAR_HEIGHT = 32
# The clock's box, with room for the widest date and time it shows.
CLOCK_BOX = (WIDTH // 2 - 110, 0, WIDTH // 2 + 110, TOP_BAR_HEIGHT)

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""

# Settings gnome-shell reads through GLib's key-file backend, which needs no settings service.
SETTINGS = """[org/gnome/desktop/background]
picture-uri='file://{wallpaper}'
picture-uri-dark='file://{wallpaper}'
picture-options='stretched'

[org/gnome/desktop/interface]
enable-animations=false

[org/gnome/shell]
welcome-dialog-last-shown-version='999'
"""

KEYSYMS = {"Escape": 0xFF1B, "Return": 0xFF0D, "F4": 0xFFC1, "F10": 0xFFC7, "alt": 0xFFE9,
           "shift": 0xFFE1, "ctrl": 0xFFE3, "Menu": 0xFF67}
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}


def blank_clock(shot):
    x0, y0, x1, y1 = CLOCK_BOX
    for y in range(y0, y1):
        shot.pixels[y * shot.width + x0:y * shot.width + x1] = array.array("I", [0] * (x1 - x0))
    return shot


def keysym(name):
    return KEYSYMS.get(name, ord(name) if len(name) == 1 else None)


class GnomeShell:
    """gnome-shell with its own session and system buses, running as SHELL_USER."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.user = pwd.getpwnam(SHELL_USER)
        self.procs = []
        self.wallpaper = busy_picture()

    def _owned(self, name, mode=0o755):
        path = os.path.join(self.scratch, name)
        os.makedirs(path, mode=mode, exist_ok=True)
        os.chmod(path, mode)
        os.chown(path, self.user.pw_uid, self.user.pw_gid)
        return path

    def _spawn(self, argv, env, log_name):
        log = open(os.path.join(self.scratch, log_name), "wb")
        proc = subprocess.Popen(["setpriv", f"--reuid={self.user.pw_uid}",
                                 f"--regid={self.user.pw_gid}", "--clear-groups", *argv],
                                env=env, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        log.close()
        self.procs.append(proc)
        return proc

    def start(self, display_args, extra_env=()):
        home = self._owned("shell-home")
        config = self._owned("shell-home/.config")
        self._owned("shell-home/.local")
        data = self._owned("shell-home/.local/share")
        self._owned("shell-home/.local/share/gnome-shell")
        open(os.path.join(data, "gnome-shell", "lock-warning-shown"), "w").close()
        self.runtime = self._owned("shell-runtime", 0o700)
        self.shots = self._owned("shell-shots")
        wallpaper = self.wallpaper.save_png(os.path.join(self.scratch, "wallpaper.png"))
        os.chmod(wallpaper, 0o644)
        self._owned("shell-home/.config/glib-2.0")
        settings = self._owned("shell-home/.config/glib-2.0/settings")
        with open(os.path.join(settings, "keyfile"), "w") as f:
            f.write(SETTINGS.format(wallpaper=wallpaper))
        bus_config = os.path.join(self.scratch, "bus.conf")
        with open(bus_config, "w") as f:
            f.write(BUS_CONFIG)
        os.chmod(bus_config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "XDG_RUNTIME_DIR": self.runtime, "XDG_CONFIG_HOME": config,
               "XDG_DATA_HOME": data, "NO_AT_BRIDGE": "1", "LANG": "C.UTF-8",
               "GSETTINGS_BACKEND": "keyfile"}
        self.session_bus = f"unix:path={self.runtime}/bus"
        self.system_bus = f"unix:path={self.runtime}/system_bus_socket"
        for address, name in ((self.session_bus, "session-bus"),
                              (self.system_bus, "system-bus")):
            self._spawn(["dbus-daemon", "--nofork", f"--config-file={bus_config}",
                         f"--address={address}"], env, f"{name}.log")
        for socket in ("bus", "system_bus_socket"):
            if not poll(lambda: os.path.exists(os.path.join(self.runtime, socket)), 10, 0.01):
                raise AssertionError(f"the {socket} bus never came up")
        env.update(DBUS_SESSION_BUS_ADDRESS=self.session_bus,
                   DBUS_SYSTEM_BUS_ADDRESS=self.system_bus, **dict(extra_env))
        self.proc = self._spawn(["gnome-shell", *display_args], env, "gnome-shell.log")
        self.bus = poll(self._connect, 10, 0.02)
        if not self.bus:
            raise AssertionError("the session bus never accepted a connection")

    def _connect(self):
        try:
            return Gio.DBusConnection.new_for_address_sync(
                self.session_bus, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        except GLib.Error:
            return None

    def alive(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"gnome-shell exited with code {self.proc.returncode}; log "
                                 f"{os.path.join(self.scratch, 'gnome-shell.log')}")
        return True

    def call(self, name, path, interface, method, args=None, reply=None, timeout=10000):
        result = self.bus.call_sync(name, path, interface, method, args,
                                    GLib.VariantType(reply) if reply else None,
                                    Gio.DBusCallFlags.NONE, timeout, None)
        return result.unpack() if result is not None else None

    def has_name(self, name):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "NameHasOwner", GLib.Variant("(s)", (name,)),
                         "(b)")[0]

    def own(self, name):
        # The shell answers some calls only to the program that owns one of its own names.
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "RequestName", GLib.Variant("(su)", (name, 4)), "(u)")

    def overview_active(self):
        """Whether the overview is up; False also while the shell has not yet exported it."""
        try:
            return self._overview_active()
        except GLib.Error:
            return False

    def _overview_active(self):
        return self.call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties",
                         "Get", GLib.Variant("(ss)", ("org.gnome.Shell", "OverviewActive")),
                         "(v)")[0]

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
        for proc in reversed(self.procs):
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self.procs = []


class RemoteDesktopInput:
    """Pointer and keyboard through a RemoteDesktop session of mutter's.

    Without a screen-cast stream mutter takes only relative motion; a push far to the
    bottom-left parks the pointer in the corner (the top-left one is GNOME's hot corner), and
    every later step lands exactly where it is sent.
    """

    def __init__(self, shell):
        self.shell = shell
        path = shell.call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                          "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, "(o)")[0]
        self.path = path
        self._session("Start")
        self._session("NotifyPointerMotionRelative", "(dd)", (-10 * WIDTH, 10 * HEIGHT))
        self.x, self.y = 0, HEIGHT - 1

    def _session(self, method, signature=None, args=None):
        self.shell.call("org.gnome.Mutter.RemoteDesktop", self.path, "org.gnome.Mutter.RemoteDesktop.Session",
                        method, GLib.Variant(signature, args) if signature else None)

    def move(self, x, y):
        if (x, y) != (self.x, self.y):
            self._session("NotifyPointerMotionRelative", "(dd)",
                          (float(x - self.x), float(y - self.y)))
            self.x, self.y = x, y

    def button(self, number, pressed):
        self._session("NotifyPointerButton", "(ib)", (BUTTONS[number], pressed))

    def key(self, combination):
        syms = [keysym(name) for name in combination.split("+")]
        if None in syms:
            raise AssertionError(f"no keysym known for {combination!r}")
        for sym in syms:
            self._session("NotifyKeyboardKeysym", "(ub)", (sym, True))
        for sym in reversed(syms):
            self._session("NotifyKeyboardKeysym", "(ub)", (sym, False))

    def run(self, command):
        word, *args = command.split()
        if word == "mousemove":
            self.move(int(args[0]), int(args[1]))
        elif word in ("mousedown", "mouseup"):
            self.button(int(args[0]), word == "mousedown")
        elif word == "click":
            self.button(int(args[0]), True)
            self.button(int(args[0]), False)
        elif word == "key":
            for combination in args:
                self.key(combination)
        else:
            raise AssertionError(f"unknown input command {command!r}")


class GnomeWaylandSession(ScreenWatcher):
    """gnome-shell --headless --wayland, with a busy PNG wallpaper and virtual input."""

    def __init__(self, mode="gnome_wayland", artifacts=None):
        self.mode = mode
        self.scratch = tempfile.mkdtemp(prefix="tirvane-e2e-gnome-wayland-")
        os.chmod(self.scratch, 0o755)
        self.artifacts = artifacts or os.path.join(self.scratch, "shots")
        os.makedirs(self.artifacts, exist_ok=True)
        self.shell = GnomeShell(self.scratch)
        self.input = None
        self.background = None
        self._shot_number = 0

    def start(self):
        try:
            self.shell.start(["--headless", "--wayland", "--no-x11",
                              "--virtual-monitor", f"{WIDTH}x{HEIGHT}"])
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
            # The indicator of a running input session joins the top bar: before the reference.
            self.input = RemoteDesktopInput(self.shell)
            self.background = leave_overview(self, self.shell.wallpaper)
        except BaseException:
            self.stop()
            raise
        return self

    def _make_homes(self):
        def private(name):
            path = os.path.join(self.scratch, name)
            os.makedirs(path, mode=0o700, exist_ok=True)
            os.chmod(path, 0o700)
            return path

        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER", "XAUTHORITY",
                             "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "QT_AUTO_SCREEN_SCALE_FACTOR")}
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

    def stop(self):
        self.shell.stop()
        if not os.environ.get("TIRVANE_E2E_KEEP"):
            keep_shots = os.path.isdir(self.artifacts) and os.listdir(self.artifacts) \
                and self.artifacts.startswith(self.scratch)
            if not keep_shots:
                shutil.rmtree(self.scratch, ignore_errors=True)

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
        return {wid: dict(props, id=wid) for wid, props in windows.items()
                if not props.get("is-hidden")}

    def viewable_window_of(self, pid):
        # The window list names no process: the program is known by its application id.
        for window in self._windows().values():
            if window.get("wm-class") == "org.ostrelka.Tirvane" \
                    and window.get("width", 0) > 0:
                return window
        return None

    def viewable_toplevels(self):
        return set(self._windows())

    def window_by_id(self, window_id):
        return self._windows().get(window_id)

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


def leave_overview(session, wallpaper, timeout=30):
    """gnome-shell opens its overview once it has started, and drops an Escape sent before:
    wait for the overview, then send Escape until it has gone and everything below the top bar
    shows the wallpaper. Returns the still screen."""
    below = TOP_BAR_HEIGHT * WIDTH
    if not poll(session.shell.overview_active, timeout, 0.1):
        raise AssertionError("gnome-shell never opened its overview after start-up")

    def on_desktop():
        if session.shell.overview_active():
            session.xdo("key Escape")
            time.sleep(0.3)
            return None
        shot = session.shot()
        return shot if shot.pixels[below:] == wallpaper.pixels[below:] else None
    if not poll(on_desktop, timeout, 0.05):
        raise AssertionError("gnome-shell never left its overview for the desktop")
    background = session.wait_stable(timeout=10)
    if background is None:
        raise AssertionError("screen never became stable after start-up")
    return background


class GnomeX11Session(Session):
    """gnome-shell --x11 on Xvfb: the X11 session checks, with GNOME composing the screen."""

    def __init__(self, mode="gnome_x11", artifacts=None):
        super().__init__("bare", artifacts)
        self.mode = mode
        self.compositor = self.window_manager = True
        os.chmod(self.scratch, 0o755)
        self.shell = GnomeShell(self.scratch)

    def start(self):
        try:
            self._start_xvfb()
            self._make_homes()
            self.shell.start(["--x11", "--replace"], {"DISPLAY": f":{self.number}"})
            self._wait_selection("WM_S0", 20)
            self._wait_selection("_NET_WM_CM_S0", 20)
            self.app_env = {k: v for k, v in self.app_env.items() if k != "QT_QPA_PLATFORM"}
            self.app_env.update(DBUS_SESSION_BUS_ADDRESS=self.shell.session_bus,
                                XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="x11")
            self.background = leave_overview(self, self.shell.wallpaper)
        except BaseException:
            self.stop()
            raise
        return self

    def stop(self):
        self.shell.stop()
        super().stop()

    def shot(self):
        return blank_clock(super().shot())
