# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""gnome-shell for the GNOME sessions: started with buses of its own as another account, and
driven over D-Bus, including the pointer and keyboard of a RemoteDesktop session of mutter's."""

import os
import pwd
import subprocess

from gi.repository import GLib, Gio

from screens import HEIGHT, WIDTH, poll
from sessionbase import stop_processes, WatchedProcesses
from waylandsession import busy_picture

# gnome-shell warns about a privileged user when run as root; any other account will do.
SHELL_USER = "nobody"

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


def keysym(name):
    return KEYSYMS.get(name, ord(name) if len(name) == 1 else None)


class GnomeShell:
    """gnome-shell with its own session and system buses, running as SHELL_USER."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.user = pwd.getpwnam(SHELL_USER)
        self.procs = WatchedProcesses()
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
        self.env = env
        self.proc = self._spawn(["gnome-shell", *display_args], env, "gnome-shell.log")
        self.bus = poll(self._connect, 10, 0.02)
        if not self.bus:
            raise AssertionError("the session bus never accepted a connection")

    def start_pipewire(self):
        """A PipeWire of the shell's own, which its screen casts need to start."""
        self._spawn(["pipewire"], self.env, "pipewire.log")
        if not poll(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")), 10, 0.02):
            raise AssertionError("PipeWire made no socket within 10 s; log "
                                 f"{os.path.join(self.scratch, 'pipewire.log')}")

    def started(self):
        """Whether the shell has finished starting up, which it logs as the last step: on a
        session with an overview, once its start-up has opened the overview."""
        self.alive()
        with open(os.path.join(self.scratch, "gnome-shell.log"), errors="replace") as f:
            return "GNOME Shell started at" in f.read()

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

    def call(self, name, path, interface, method, args=None, reply=None, timeout=60000):
        """Call a method of the shell's (or the bus's); `timeout` in ms. A shell still starting
        up on a busy machine has kept a call waiting for more than 10 s."""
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
        stop_processes(self.procs)
        self.procs = WatchedProcesses()


class RemoteDesktopInput:
    """Pointer and keyboard through a RemoteDesktop session of mutter's.

    Without a screen-cast stream mutter takes only relative motion; a push far to the
    bottom-left parks the pointer in the corner (the top-left one is GNOME's hot corner), and
    every later step lands exactly where it is sent.
    """

    def __init__(self, shell, touch=False):
        """touch: link the session to a screen cast of the monitor, whose stream touch points
        are placed on (the shell needs a PipeWire for it)."""
        self.shell = shell
        path = shell.call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                          "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, "(o)")[0]
        self.path = path
        self.stream = None
        if touch:
            session_id = shell.call(
                "org.gnome.Mutter.RemoteDesktop", path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", ("org.gnome.Mutter.RemoteDesktop.Session", "SessionId")),
                "(v)")[0]
            cast = shell.call(
                "org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                "org.gnome.Mutter.ScreenCast", "CreateSession",
                GLib.Variant("(a{sv})", ({"remote-desktop-session-id":
                                          GLib.Variant("s", session_id)},)), "(o)")[0]
            self.stream = shell.call("org.gnome.Mutter.ScreenCast", cast,
                                     "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                                     GLib.Variant("(sa{sv})", ("", {})), "(o)")[0]
        self._session("Start")
        self._session("NotifyPointerMotionRelative", "(dd)", (-10 * WIDTH, 10 * HEIGHT))
        self.x, self.y = 0, HEIGHT - 1

    def _session(self, method, signature=None, args=None):
        self.shell.call("org.gnome.Mutter.RemoteDesktop", self.path,
                        "org.gnome.Mutter.RemoteDesktop.Session", method,
                        GLib.Variant(signature, args) if signature else None)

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
        elif word in ("touchdown", "touchmove") and self.stream:
            self._session("NotifyTouchDown" if word == "touchdown" else "NotifyTouchMotion",
                          "(sudd)", (self.stream, int(args[0]), float(args[1]), float(args[2])))
        elif word == "touchup" and self.stream:
            self._session("NotifyTouchUp", "(u)", (int(args[0]),))
        else:
            raise AssertionError(f"unknown input command {command!r}")
