# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Private KWin sessions (KDE Plasma's window manager and compositor) for driving tirvane.

KWinWaylandSession has the interface of waylandsession.WaylandSession: a virtual KWin output
with a desktop of our own (a busy wallpaper with Plasma's desktop role), screenshots through
KWin's ScreenShot2 D-Bus call, input through KWin's fake-input protocol, and windows from
KWin scripts. KWinX11Session is an x11session.Session with kwin_x11 as its window manager, a
desktop-type wallpaper window as Plasma's desktop maps, and a panel strut.
"""

import array
import json
import os
import shutil
import subprocess

from screens import HEIGHT, WIDTH, Shot, crop, poll, WAIT
from sessionbase import ViewSession, clean_environment
from x11session import Desktop, MODES, Session, X, Xatom

# Settings every KWin here starts with. Animations would only slow the screen's settling, and
# an electric border could open the overview when the pointer rests in a corner.
KWINRC = """[Plugins]
overviewEnabled=false
windowviewEnabled=false

[ElectricBorders]
Bottom=None
BottomLeft=None
BottomRight=None
Left=None
Right=None
Top=None
TopLeft=None
TopRight=None

[TouchEdges]
Bottom=None
Left=None
Right=None
Top=None
"""
KDEGLOBALS = "[KDE]\nAnimationDurationFactor=0\n"

# Lists KWin's windows as sway's tree lists views, so that checks written for either read
# the same fields.
WINDOWS_SCRIPT = """
var views = [];
var list = workspace.clientList();
for (var i = 0; i < list.length; ++i) {
    var c = list[i];
    // Menus are popups of their window, which sway's tree does not list either.
    if (c.popupWindow)
        continue;
    var content = c.bufferGeometry;
    views.push({id: c.internalId.toString(), pid: c.pid, name: c.caption,
                app_id: c.desktopFileName || c.resourceClass,
                shell: c.windowId === undefined ? "xdg_shell" : "xwayland",
                fullscreen_mode: c.fullScreen ? 1 : 0, desktop: c.desktopWindow,
                focused: c.active,
                visible: !c.minimized && !c.hidden && !c.deleted,
                rect: {x: content.x, y: content.y, width: content.width,
                       height: content.height},
                frame: {x: c.x, y: c.y, width: c.width, height: c.height}});
}
callDBus("org.ostrelka.TirvaneTest", "/", "org.ostrelka.TirvaneTest", "report",
         JSON.stringify(views));
"""
CLOSE_SCRIPT = """
var list = workspace.clientList();
var closed = 0;
for (var i = 0; i < list.length; ++i) {
    if (list[i].pid == %d) {
        list[i].closeWindow();
        ++closed;
    }
}
callDBus("org.ostrelka.TirvaneTest", "/", "org.ostrelka.TirvaneTest", "report",
         String(closed));
"""

# A session bus of the session's own: every name may be owned and called, and nothing is
# started on demand, so no service of the machine joins in.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def helper(variable):
    path = os.environ.get(variable)
    if not path:
        raise AssertionError(f"set {variable} to the helper built under tests/e2e/kwin")
    return path


def write_settings(config_home, compositing=True):
    os.makedirs(config_home, exist_ok=True)
    with open(os.path.join(config_home, "kwinrc"), "w") as f:
        f.write(KWINRC + ("" if compositing else "\n[Compositing]\nEnabled=false\n"))
    with open(os.path.join(config_home, "kdeglobals"), "w") as f:
        f.write(KDEGLOBALS)


def wait_for_shortcuts(env, timeout=10):
    """Wait until KWin's shortcuts, Alt+F4 among them, are registered: KWin does that a
    moment after it has taken over the screen."""
    def registered():
        done = subprocess.run(["dbus-send", "--session", "--print-reply",
                               "--dest=org.kde.kglobalaccel", "/component/kwin",
                               "org.kde.kglobalaccel.Component.shortcutNames"],
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=10)
        return done.returncode == 0 and b'"Window Close"' in done.stdout
    if not poll(registered, timeout, 0.05):
        raise AssertionError("KWin never registered its shortcut for closing windows")


class KWinWaylandSession(ViewSession):
    """One kwin_wayland on a virtual output, with a wallpaper, screenshots and fake input.

    `scale` is the output's scale: the output is then width*scale x height*scale device
    pixels, screenshots have that size, and input and windows are in logical pixels.
    """

    input_name = "kwininput"

    def __init__(self, mode="kde-wayland", artifacts=None, scale=1, size=(WIDTH, HEIGHT),
                 outputs=1):
        """outputs: how many virtual outputs of that size KWin puts side by side."""
        super().__init__(mode, "tirvane-e2e-kwin-", artifacts)
        self.scale = scale
        self.width, self.height = size
        self.outputs = outputs
        self.shooter = None

    # ----- start-up -------------------------------------------------------------------
    def _start_up(self):
        self._make_homes()
        self._start_bus()
        self._start_kwin()
        self.shooter = self._start_helper([helper("TIRVANE_KWINSHOT")], "kwinshot")
        self._start_helper([helper("TIRVANE_KWINWALLPAPER"), str(self.width),
                            str(self.height), str(self.scale)], "wallpaper")
        self.input = self._start_helper([helper("TIRVANE_KWININPUT"), str(self.width // 2),
                                         str(self.height - 1)], "kwininput")
        self.settle_background(timeout=10)
        if not any(v["desktop"] for v in self.views()):
            raise AssertionError("KWin shows no desktop window")
        wait_for_shortcuts(self.helper_env)

    def _make_homes(self):
        base = clean_environment("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                 "XCURSOR_THEME", "XCURSOR_SIZE", "XCURSOR_PATH",
                                 "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "KDE_FULL_SESSION")
        base.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.runtime = self.private("kwin-runtime")
        self.kwin_env = dict(base, HOME=self.private("kwin-home"),
                             XDG_CONFIG_HOME=self.private("kwin-home/.config"),
                             XDG_DATA_HOME=self.private("kwin-home/.local"),
                             XDG_CACHE_HOME=self.private("kwin-home/.cache"),
                             XDG_RUNTIME_DIR=self.runtime, NO_AT_BRIDGE="1")
        write_settings(self.kwin_env["XDG_CONFIG_HOME"])
        # KWin keeps its screenshot call and its privileged Wayland globals (fake input,
        # Plasma's shell) to the programs that desktop files name as allowed to use them, as
        # a Plasma session does, and reads those files as it starts. The program under test
        # sees what any program sees there.
        applications = os.path.join(self.kwin_env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        for variable, allowed in (
                ("TIRVANE_KWINSHOT", "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2"),
                ("TIRVANE_KWININPUT", "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input"),
                ("TIRVANE_KWINWALLPAPER", "X-KDE-Wayland-Interfaces=org_kde_plasma_shell")):
            name = os.path.basename(helper(variable))
            with open(os.path.join(applications, f"org.ostrelka.TirvaneTest.{name}.desktop"),
                      "w") as f:
                f.write(f"[Desktop Entry]\nType=Application\nName={name}\nNoDisplay=true\n"
                        f"Exec={os.path.realpath(helper(variable))}\n{allowed}\n")
        self.app_home = self.private("home")
        self.app_env = dict(base, HOME=self.app_home,
                            XDG_CONFIG_HOME=self.private("home/.config"),
                            XDG_CACHE_HOME=self.private("cache"),
                            XDG_DATA_HOME=self.private("data"),
                            XDG_RUNTIME_DIR=self.private("runtime"),
                            XDG_CURRENT_DESKTOP="KDE", XDG_SESSION_TYPE="wayland",
                            KDE_FULL_SESSION="true")
        self.helper_env = dict(base, HOME=self.private("helper-home"),
                               XDG_RUNTIME_DIR=self.private("helper-runtime"))

    def _start_bus(self):
        config = os.path.join(self.scratch, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG)
        address = self.start_bus(os.path.join(self.runtime, "bus"), [f"--config-file={config}"])
        for env in (self.kwin_env, self.app_env, self.helper_env):
            env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_kwin(self):
        # The installed kwin_wayland carries a file capability (CAP_SYS_RESOURCE) that a
        # container may refuse to grant, and then it does not start at all; a copy has none.
        kwin = os.path.join(self.scratch, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland", kwin)
        socket = "wayland-tirvane"
        log_path = os.path.join(self.scratch, "kwin.log")
        log = open(log_path, "wb")
        argv = [kwin, "--virtual", "--width", str(self.width), "--height", str(self.height),
                "--socket", socket, "--no-lockscreen", "--no-kactivities"]
        if self.scale != 1:
            argv += ["--scale", str(self.scale)]
        if self.outputs != 1:
            argv += ["--output-count", str(self.outputs)]
        proc = subprocess.Popen(argv, env=self.kwin_env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.procs.append(proc)
        self.wayland_display = os.path.join(self.runtime, socket)

        def up():
            if proc.poll() is not None:
                raise AssertionError(f"kwin_wayland exited with code {proc.returncode}; "
                                     f"log {log_path}")
            return os.path.exists(self.wayland_display)
        if not poll(up, 10, 0.02):
            raise AssertionError(f"kwin_wayland made no Wayland socket within 10 s; log {log_path}")
        for env in (self.app_env, self.helper_env):
            env["WAYLAND_DISPLAY"] = self.wayland_display

    def _start_helper(self, argv, name):
        """Start a helper that answers "ready" once it can serve, and return it."""
        log = open(os.path.join(self.scratch, f"{name}.log"), "wb")
        proc = subprocess.Popen(argv, env=self.helper_env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=log)
        log.close()
        self.procs.append(proc)
        # KWin's screenshot service comes up a little after its Wayland socket.
        for _ in range(100):
            line = proc.stdout.readline()
            if line.strip() == b"ready":
                return proc
            if proc.poll() is not None:
                break
        raise AssertionError(f"{name} did not start; log {os.path.join(self.scratch, name)}.log")

    def _closed_first(self):
        return (self.input, self.shooter)

    # ----- the compositor -------------------------------------------------------------
    def _ask(self, command):
        self.shooter.stdin.write(command.encode() + b"\n")
        self.shooter.stdin.flush()
        return self.shooter.stdout.readline()

    def run_script(self, text, name):
        """Run a KWin script that reports one line back, and return that line."""
        path = os.path.join(self.scratch, f"{name}.js")
        if not os.path.exists(path):
            with open(path, "w") as f:
                f.write(text)
        line = self._ask(f"script {path}")
        if not line:
            raise AssertionError(f"the KWin script {path} failed; log "
                                 f"{os.path.join(self.scratch, 'kwinshot.log')}")
        return line.decode().rstrip("\n")

    def views(self):
        return json.loads(self.run_script(WINDOWS_SCRIPT, "windows"))

    def change_outputs(self, *settings):
        """Change KWin's outputs as Plasma's display settings do, through KWin's output
        management protocol: settings such as "output.Virtual-0.disable" or
        "output.Virtual-0.scale.1.5" (kscreen-doctor's), applied at once. kscreen-doctor
        reaches that protocol only through Qt's own Wayland connection."""
        env = dict(self.helper_env, QT_QPA_PLATFORM="wayland")
        done = subprocess.run(["kscreen-doctor", *settings], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=60)
        reply = done.stdout.decode(errors="replace")
        if done.returncode != 0 or "setop exec returned" not in reply:
            raise AssertionError(f"KWin did not take {settings}: {reply}")

    def close_window(self, pid):
        """Close the windows of `pid` as the desktop's close button does; how many there were."""
        return int(self.run_script(CLOSE_SCRIPT % pid, f"close-{pid}"))

    # ----- looking at the screen ------------------------------------------------------
    def shot(self):
        header = self._ask("shot").split()
        if len(header) != 2:
            raise AssertionError("KWin took no screenshot; log "
                                 f"{os.path.join(self.scratch, 'kwinshot.log')}")
        width, height = int(header[0]), int(header[1])
        pixels = array.array("I")
        pixels.frombytes(self.shooter.stdout.read(width * height * 4))
        return Shot(width, height, pixels)


class KWinOutputPair(KWinWaylandSession):
    """KWin with two virtual outputs of one size side by side, the first of which is turned off
    as Plasma's display settings do; the interface of nestedsway.NestedSway. shot() is the
    output `watched`: the first until it is turned off, then the second."""

    def __init__(self, artifacts=None, size=(WIDTH, HEIGHT)):
        super().__init__("kde-wayland", artifacts, size=size, outputs=2)
        self.first = ("Virtual-0", (0, 0) + size)
        self.second = ("Virtual-1", (size[0], 0) + size)
        self.watched = self.first[1]

    def focus_output(self, name):
        """Have a new window open on output `name`: KWin opens it where the pointer is."""
        x, y, width, height = dict((self.first, self.second))[name]
        self.xdo(f"mousemove {x + width // 2} {y + height // 2}")

    def shot(self):
        whole = super().shot()
        if (whole.width, whole.height) == tuple(self.watched[2:]):
            return whole
        return crop(whole, self.watched)

    def remove_first(self):
        """Turn the first output off; return the second output's rectangle once KWin has moved
        it to the origin in its place, which a screenshot of the one output left shows. From
        then on the screen is the second output's."""
        self.change_outputs(f"output.{self.first[0]}.disable")
        width, height = self.second[1][2:]

        def one_output():
            whole = KWinWaylandSession.shot(self)
            return (whole.width, whole.height) == (width, height)
        if not poll(one_output, WAIT, 0.05):
            raise AssertionError(f"{self.first[0]} still shows {WAIT} s after it was turned off")
        self.watched = (0, 0, width, height)
        return self.watched


class KWinX11Session(Session):
    """Xvfb with kwin_x11, Plasma's way of showing a desktop (a desktop-type window with the
    wallpaper) and a panel that reserves a strut; KWin composites unless told not to."""

    def __init__(self, mode, artifacts=None, compositing=True, size=(WIDTH, HEIGHT)):
        MODES.setdefault(mode, Desktop(window_manager=["kwin_x11", "--replace"],
                                       composites=compositing))
        super().__init__(mode, artifacts, size)
        self.compositing = compositing
        self.desktop_window = None

    def _make_homes(self):
        super()._make_homes()
        write_settings(self.helper_env["XDG_CONFIG_HOME"], self.compositing)
        # kwin_x11 reads its settings and registers its shortcuts over a session bus, whose
        # shortcut service it starts on demand.
        self._start_bus()

    def _start_panel(self):
        # A compositing KWin paints black wherever no window is, root background or not:
        # Plasma's desktop is a window of its own below all others.
        d = self.display
        screen = d.screen()
        window = screen.root.create_window(0, 0, self.width, self.height, 0, screen.root_depth,
                                           X.InputOutput, X.CopyFromParent,
                                           background_pixmap=self._root_pixmap)
        window.set_wm_name("desktop")
        window.set_wm_class("desktop", "Desktop")
        window.change_property(d.intern_atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                               [d.intern_atom("_NET_WM_WINDOW_TYPE_DESKTOP")])
        window.map()
        d.sync()
        self.desktop_window = window
        super()._start_panel()

    def _wait_panel_strut(self):
        super()._wait_panel_strut()
        # Session._start_desktop tries Alt+F4 next, once KWin has its shortcut for it.
        wait_for_shortcuts(self.helper_env)
        d = self.display
        if not self.compositing and \
                d.get_selection_owner(d.intern_atom("_NET_WM_CM_S0")) != X.NONE:
            raise AssertionError("KWin composites although its settings turn that off")
