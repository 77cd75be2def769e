# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""The programs bench/waybench.py runs on a Wayland session, and what it finds of them and of
the compositor: Wayland clients by their process, X11 ones on sway's Xwayland by their window.
"""

import getpass
import os
import pwd
import re
import subprocess
import time


def is_red(rgb):
    """The square every program here draws: pure red, give or take a compositor's scaling."""
    r, g, b = rgb
    return r > 200 and g < 60 and b < 60


class Program:
    def __init__(self, name, argv, draws=True, env=None, home_setup=None):
        """draws: every report with the button held draws a square (else only a press does)."""
        self.name, self.argv, self.draws = name, argv, draws
        self.env, self.home_setup = env or {}, home_setup

    def launch(self, session, bus, extra_env=None, stderr=subprocess.DEVNULL):
        # KWin's session has a bus of its own, on which KWin itself runs.
        env = dict(session.app_env) if "DBUS_SESSION_BUS_ADDRESS" in session.app_env \
            else bus.env(session.app_env)
        if self.home_setup:
            self.home_setup(session, env)
        env.update(self.env, **(extra_env or {}))
        started = time.perf_counter()
        process = subprocess.Popen(self.argv, env=env, stdout=subprocess.DEVNULL,
                                   stderr=stderr, cwd=session.app_home)
        return process, started

    def window(self, session, process):
        return session.viewable_window_of(process.pid)

    @staticmethod
    def shown(view):
        return view.get("fullscreen_mode") == 1

    def start(self, session, bus, **launch):
        """Starts the program and waits until the compositor shows its window full-screen:
        (process, seconds from exec)."""
        from screens import poll
        process, started = self.launch(session, bus, **launch)
        shown = poll(lambda: self.shown(self.window(session, process) or {}), 20, 0.005)
        if not shown:
            stop(process)
            raise RuntimeError(f"{self.name} never showed full-screen")
        return process, time.perf_counter() - started

    @staticmethod
    def wait_gone(session, process):
        stop(process)
        session.wait_for(lambda shot: shot == session.background, 10)


class XwaylandProgram(Program):
    """An X11 program on the compositor's Xwayland, found in its tree by its window's class."""

    def __init__(self, name, argv, wm_class, **kwargs):
        super().__init__(name, argv, **kwargs)
        self.wm_class = wm_class

    def launch(self, session, bus, extra_env=None, stderr=subprocess.DEVNULL):
        extra = dict(extra_env or {}, DISPLAY=xwayland_display(session), GDK_BACKEND="x11")
        return super().launch(session, bus, extra, stderr)

    @staticmethod
    def shown(view):
        return bool(view.get("visible"))

    def window(self, session, process):
        """{"visible": True} once a window of wm_class is viewable: gromit-mpx's is an
        override-redirect one, which no compositor's tree lists."""
        from Xlib import X, display as xdisplay
        connection = xdisplay.Display(xwayland_display(session))
        try:
            for child in connection.screen().root.query_tree().children:
                try:
                    if child.get_attributes().map_state == X.IsViewable \
                            and self.wm_class in (child.get_wm_class() or ()):
                        return {"visible": True}
                except Exception:  # gone meanwhile
                    continue
            return None
        finally:
            connection.close()


def xwayland_pid(session):
    """The Xwayland serving the session's X display, once it runs (wlroots starts it detached,
    so it is no child of sway's)."""
    display = xwayland_display(session)
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv and os.path.basename(argv[0]) == b"Xwayland" and display.encode() in argv[1:]:
            return int(entry)
    return None


def xwayland_display(session):
    """The X display of sway's Xwayland (started on demand), open to this user: its lock file
    holds sway's pid, and it lets in only sway's own user until that user says otherwise."""
    if getattr(session, "xwayland", None):
        return session.xwayland
    compositor = compositor_pid(session)
    for name in os.listdir("/tmp"):
        match = re.fullmatch(r"\.X(\d+)-lock", name)
        if not match:
            continue
        try:
            with open(os.path.join("/tmp", name)) as f:
                # wlroots ends the pid with a NUL, not a newline.
                if int(f.read().strip(" \n\0")) != compositor:
                    continue
        except (OSError, ValueError):
            continue
        display = f":{match.group(1)}"
        user = pwd.getpwuid(os.stat(f"/proc/{compositor}").st_uid)
        done = subprocess.run(["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                               "--clear-groups", "xhost", f"+si:localuser:{getpass.getuser()}"],
                              env=dict(session.helper_env, DISPLAY=display),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        if done.returncode == 0:
            session.xwayland = display
            return display
    raise RuntimeError("the compositor runs no Xwayland that lets this user in")


def gromit_home(session, env):
    home = session.private("gromit-home")
    os.makedirs(os.path.join(home, ".config"), exist_ok=True)
    with open(os.path.join(home, ".config", "gromit-mpx.ini"), "w") as f:
        f.write("[General]\nShowIntroOnStartup=false\n")
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))


def compositor_pid(session):
    """sway, or kwin_wayland (run from a copy in the session's scratch folder)."""
    for proc in session.procs:
        name = os.path.basename(proc.args[0] if isinstance(proc.args, list) else proc.args)
        if name in ("kwin_wayland", "setpriv"):  # setpriv execs sway in its place
            return proc.pid
    raise RuntimeError("no compositor among the session's processes")


def device_shot(session):
    """The output in its own pixels: sway's screen copy, or KWin's screenshot call."""
    return session._device_shot() if hasattr(session, "_device_shot") else session.shot()


def stop(process):
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
