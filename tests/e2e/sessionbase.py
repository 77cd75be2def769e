# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""What every private session shares: a scratch folder, the processes it started and their end,
and, for compositors that list windows as views, the window and input calls built on them."""

import contextlib
import os
import signal
import subprocess
import tempfile

import guard
from screens import ScreenWatcher, poll


# What the runner's own desktop sets that would lead a program into it or change its scale.
DESKTOP_VARIABLES = ("QT_QPA_PLATFORM", "SESSION_MANAGER", "XAUTHORITY", "QT_SCALE_FACTOR",
                     "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR")


def clean_environment(*more):
    """The runner's environment without DESKTOP_VARIABLES and the variables in `more`."""
    dropped = DESKTOP_VARIABLES + more
    return {k: v for k, v in os.environ.items() if k not in dropped}


def stop_processes(procs, groups=(), close_first=()):
    """End `procs`, the last started first, and the process groups of those in `groups`.

    Helpers in `close_first` read commands on their standard input and end when it ends: they
    get that end before any signal, to finish by themselves. Whatever still runs 5 s after its
    signal is killed, and so is whatever is left of the groups once the processes have ended.
    """
    for proc in close_first:
        if proc and proc.poll() is None:
            proc.stdin.close()
    for proc in reversed(procs):
        if proc.poll() is None:
            proc.terminate()
        if proc in groups:
            signal_group(proc, signal.SIGTERM)
    for proc in reversed(procs):
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        guard.release(proc)
        # The pipes a helper was driven through: nothing uses them once the helper has ended.
        for stream in (proc.stdin, proc.stdout, proc.stderr):
            if stream:
                stream.close()
    # kwin_x11 often crashes as its X server goes away, and its crash handler starts a new
    # kwin_x11 in the same group before the old one ends. That one would become the window
    # manager of the next X server to take the display number: another test's.
    for proc in groups:
        signal_group(proc, signal.SIGKILL)


def signal_group(proc, number):
    """Send the signal to the process group proc leads, if anything of it is left."""
    try:
        os.killpg(proc.pid, number)
    except ProcessLookupError:
        pass


class WatchedProcesses(list):
    """Processes a session has started, each told to the guard as it is added, which stops
    those still running should the test process be killed."""

    def append(self, proc):
        guard.watch(proc)
        super().append(proc)


class PrivateSession(ScreenWatcher):
    """A scratch folder for homes, logs and screenshots, and the processes started in it.

    `procs` are stopped, the last started first, when the session stops; those also in
    `groups` were started as process groups of their own, which are stopped with them.
    """

    def __init__(self, mode, prefix, artifacts=None, shared=False):
        """shared: the scratch folder is readable by the other account a compositor runs as."""
        self.mode = mode
        self.scratch = tempfile.mkdtemp(prefix=prefix)
        if shared:
            os.chmod(self.scratch, 0o755)
        self.artifacts = artifacts or os.path.join(self.scratch, "shots")
        os.makedirs(self.artifacts, exist_ok=True)
        guard.watch_folder(self.scratch, self.artifacts)
        self.procs = WatchedProcesses()
        self.groups = set()
        self.background = None
        # Whether the compositing manager leaves some of what a window draws off the screen
        # for good, which then only the window's own contents show.
        self.drops_drawn = False

    def start(self):
        """Start the session; if a step fails, stop whatever the steps before it started."""
        with self.stopped_on_failure():
            self._start_up()
        return self

    def _start_up(self):
        """The session's start-up steps, in order."""
        raise NotImplementedError

    @contextlib.contextmanager
    def stopped_on_failure(self):
        """Stop whatever the session has started if what runs inside fails, then fail."""
        try:
            yield self
        except BaseException:
            self.stop()
            raise

    def settle_background(self, **wait):
        """Take the still screen after start-up as the background the checks compare with;
        `wait` goes to wait_stable."""
        self.background = self.wait_stable(**wait)
        if self.background is None:
            raise AssertionError("screen never became stable after start-up")

    def private(self, name):
        """A folder of the scratch folder's that only its owner may enter."""
        path = os.path.join(self.scratch, name)
        os.makedirs(path, mode=0o700, exist_ok=True)
        os.chmod(path, 0o700)
        return path

    def start_bus(self, path, options, env=None):
        """Start a session bus of the session's own that listens at `path` (dbus-daemon with
        `options`, and `env` for the services it starts), wait until it does, and return its
        address. It runs as a process group of its own, which ends with the session."""
        log = open(os.path.join(self.scratch, "bus.log"), "wb")
        bus = subprocess.Popen(["dbus-daemon", "--nofork", *options, f"--address=unix:path={path}"],
                               env=env, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True)
        log.close()
        self.procs.append(bus)
        self.groups.add(bus)
        if not poll(lambda: os.path.exists(path), 10, 0.01):
            raise AssertionError(f"the session bus never came up; log {log.name}")
        return f"unix:path={path}"

    def _closed_first(self):
        """Helpers that end when their standard input does (see stop_processes)."""
        return ()

    def stop_processes(self):
        stop_processes(self.procs, self.groups, self._closed_first())
        self.procs = WatchedProcesses()
        self.groups = set()

    def remove_scratch(self):
        """Remove the scratch folder, as guard.remove_scratch says."""
        guard.remove_scratch(self.scratch, self.artifacts)
        guard.release_folder(self.scratch)

    def stop(self):
        self.stop_processes()
        self.remove_scratch()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


class ViewSession(PrivateSession):
    """A Wayland compositor that lists windows as sway's tree lists views: dicts with an "id",
    the "pid", whether "visible" and the content's "rect" in logical pixels. Input goes through
    a helper (`input`) that takes xdotool-like lines and answers "ok" after a "sync"."""

    input_name = None  # the input helper, which names its log

    def __init__(self, mode, prefix, artifacts=None, shared=False):
        super().__init__(mode, prefix, artifacts, shared)
        self.input = None
        # Process id of a program -> the one the compositor sees, for programs it reaches
        # through a proxy.
        self.pid_seen_as = {}

    def views(self):
        raise NotImplementedError

    def _closed_first(self):
        return (self.input,)

    # ----- windows --------------------------------------------------------------------
    def viewable_window_of(self, pid):
        pid = self.pid_seen_as.get(pid, pid)
        return next((v for v in self.views() if v["pid"] == pid and v.get("visible")), None)

    def viewable_toplevels(self):
        return {v["id"] for v in self.views() if v.get("visible") and not v.get("desktop")}

    def window_by_id(self, view_id):
        return next((v for v in self.views() if v["id"] == view_id), None)

    def window_title(self, view_id):
        return (self.window_by_id(view_id) or {}).get("name")

    def root_geometry(self, window):
        view = self.window_by_id(window["id"]) or window
        rect = view["rect"]
        return (rect["x"], rect["y"], rect["width"], rect["height"])

    # ----- input ----------------------------------------------------------------------
    def xdo(self, *commands):
        """Send xdotool-like commands and wait until the compositor has handled them."""
        self.input.stdin.write(("\n".join(commands) + "\nsync\n").encode())
        self.input.stdin.flush()
        answer = self.input.stdout.readline()
        if answer.strip() != b"ok":
            raise AssertionError(f"{self.input_name} failed on {commands}; log "
                                 f"{os.path.join(self.scratch, self.input_name + '.log')}")
