# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Two monitors, a presentation full screen on the second, and the program put on it by the
user's choice: by the name the desktop gives the monitor, or by Qt's window geometry.

The presentation is mpv playing a moving test pattern, a program nobody here wrote. The program
must cover the chosen monitor whole and no more, draw there in that monitor's device pixels,
cut a drag at the monitor's edge, leave the first monitor as it was, end with 0 by its menu,
and leave the presentation full screen on its monitor. A name no monitor has ends it with one
line naming the monitors there are and status 2, before any window shows.

Modes: bare (two RandR monitors on one Xvfb screen), openbox (the same under openbox), sway
(two headless outputs, the second at scale 2), kde-wayland (KWin with two virtual outputs) and
gnome-wayland (gnome-shell with two virtual monitors); twomonitors.py has their sessions.
"""

import json
import os
import subprocess
import threading

import checks
import twomonitors
from e2e_case import rows, TirvaneCase, main
from mpvplayer import Mpv
from screens import poll, RED, square_pixels, WAIT
from twomonitors import MONITOR
from x11session import App
# After x11session, which finds the interpreter that has Xlib.
from Xlib import X, display as xdisplay


class Presentation(Mpv):
    """mpv full screen on the session's second monitor."""

    def __init__(self, session, log_path):
        super().__init__(session.helper_env, log_path,
                         ["--no-terminal", *session.presentation_args])
        self.session = session

    def window(self):
        return self.session.presentation_window(self.proc.pid)


class TwoMonitors(TirvaneCase):
    """The checks of every desktop; the classes below say how each has its two monitors."""

    def setUp(self):
        s = self.session
        s.presentation_starts()
        self.presentation = Presentation(
            s, os.path.join(s.scratch, f"mpv-{self.id().split('.')[-1]}.log"))
        self.addCleanup(self.presentation.stop)
        self.assertTrue(poll(lambda: (self.presentation.window() is not None
                                      and s.full_screen(self.presentation.window())), WAIT),
                        "the presentation never went full screen on the second monitor")
        s.presentation_started()
        # Playing, it changes the monitor it is on, and no other.
        if s.presentation_moves:
            first = s.shot()
            if s.wait_for(lambda shot: shot != first) is None:
                path = s.save(first, f"{self.id().split('.')[-1]}-still")
                self.fail(f"the presentation does not play ({path})")
        else:
            self.assertIsNotNone(s.wait_for(lambda shot: shot != s.background
                                            and shot == s.wait_stable()),
                                 "the presentation never showed")
        self.assertEqual(s.first_shot(), s.first_background,
                         "the presentation should leave the first monitor alone")

    def launch_on_second(self, args):
        """Start the program and wait until it covers the second monitor.

        Whether it has the keys then is the desktop's choice: sway gives a new window the
        keyboard only on the monitor the user works on, and the user's first click on the
        window gives it the keys there.
        """
        s = self.session
        log = os.path.join(s.scratch, f"tirvane-{self.id().split('.')[-1]}.log")
        self.app = App(s, self.binary, log, args=args)
        self.addCleanup(self._finish_app, self.app)
        self.app.wait_mapped()
        self.assertTrue(poll(lambda: s.full_screen(self.app.window), WAIT),
                        f"the window covers {s.root_geometry(self.app.window)}, not the "
                        f"second monitor {s.second}")
        # As on one monitor: the user's first press comes once the window has the keys.
        checks.wait_made_active(self, self.app.window)
        return self.stable()

    def move(self, x, y):
        """The command that puts the pointer on device pixel (x, y) of the second monitor."""
        return "mousemove {} {}".format(*self.session.pointer(x, y))

    def drag(self, points):
        """Drag through `points`, the moves once the press has drawn its square: openbox holds
        the pointer for a press until it has run its own bindings, and the X server merges the
        moves that come meanwhile, before any program sees them (docs/reliability.md)."""
        s = self.session
        s.xdo(self.move(*points[0]), "mousedown 1")
        pressed = self.stamps(points[:1])
        if s.wait_for(lambda shot: all(shot.pixel(x, y) == rgb
                                       for (x, y), rgb in pressed.items())) is None:
            self.fail(f"the press at {points[0]} drew no square "
                      f"({s.save(s.shot(), self.id().split('.')[-1] + '-press')})")
        s.xdo(*[self.move(*p) for p in points[1:]], "mouseup 1")

    def stamps(self, points):
        side = round(5 * self.session.second_scale)
        expected = {}
        for x, y in points:
            expected.update(square_pixels(x, y, side, RED, *MONITOR))
        return expected

    @rows({"by name": (["--monitor", "{second}"],),
           "by name glued": (["--monitor={second}"],),
           "by window geometry": (["-qwindowgeometry", "400x300+{geometry_x}+100"],)})
    def check_presentation_on_second_monitor(self, args):
        s = self.session
        name, (x, _, width, _) = s.second
        args = [a.format(second=name, geometry_x=x + width // 4) for a in args]
        start = self.launch_on_second(args)
        # A drag along the second monitor, then back over its left edge onto the first: the
        # squares past the edge are cut there.
        along = [(600 + 7 * k, 700) for k in range(40)]
        over_the_edge = [(20 - 3 * k, 650) for k in range(12)]
        self.drag(along)
        self.drag(over_the_edge)
        drawn = self.expect_changes(start, self.stamps(along + over_the_edge),
                                    "drag on the second monitor")
        s.save(drawn, f"{self.id().split('.')[-1]}-drawn")
        self.assertEqual(s.first_shot(), s.first_background,
                         "the first monitor should be untouched")
        self.assertTrue(s.wait_keyboard(self.app.window),
                        f"the keyboard never reached the program ({s.describe_keyboard()})")
        # The menu opens at the pointer on the second monitor, and its exit ends with 0.
        s.xdo(self.move(900, 300), "click 3")
        s.wait_for(lambda shot: shot != drawn)
        s.xdo("key x")
        self.assertEqual(self.app.wait_exit(WAIT), 0, "the exit command should give code 0")
        # The presentation is back as it was: full screen on its monitor, and playing.
        window = self.presentation.window()
        self.assertIsNotNone(window, "the presentation's window has gone")
        if s.presentation_loses_full_screen:
            self.assertFalse(s.full_screen(window),
                             "the presentation is full screen again after the program: set "
                             f"presentation_loses_full_screen = False in {type(s).__name__}")
            self.assertEqual(s.root_geometry(window), s.second[1],
                             "the presentation should still cover the second monitor")
        else:
            self.assertTrue(s.full_screen(window),
                            "the presentation should still be full screen on the second monitor")
        if s.presentation_moves:
            after = s.shot()
            self.assertIsNotNone(s.wait_for(lambda shot: shot != after),
                                 "the presentation should play on after the program")
        s.save(s.shot(), f"{self.id().split('.')[-1]}-after")
        self.assertEqual(s.first_shot(), s.first_background,
                         "the first monitor should be untouched after the program")
        # The next test's presentation starts on a clear desktop.
        self.presentation.stop()


class UnknownName:
    """For desktops that tell a test of every window that opens: forget_mapped() lists those
    opened since it was last called."""

    def test_unknown_monitor_named_with_those_there_are(self):
        s = self.session
        log = os.path.join(s.scratch, "tirvane-unknown.log")
        self.assertTrue(self.presentation.window())
        self.forget_mapped()
        with open(log, "wb") as out:
            done = subprocess.run([self.binary, "--monitor", "HDMI-7"], env=s.app_env,
                                  stdout=out, stderr=subprocess.PIPE, timeout=WAIT)
        self.assertEqual(done.returncode, 2)
        names = ", ".join(name for name, _ in (s.first, s.second))
        self.assertEqual(done.stderr.decode().splitlines(),
                         [f'tirvane: no monitor is named "HDMI-7"; the monitors are {names}'])
        self.assertEqual(os.path.getsize(log), 0, "nothing on standard output")
        self.assertEqual(self.forget_mapped(), [], "no window should ever show")


class X11(UnknownName, TwoMonitors):

    @classmethod
    def setUpClass(cls):
        cls.session = twomonitors.TwoMonitorsX11(cls.mode, cls.artifacts).start()

    def setUp(self):
        # A connection of its own hears of every window mapped while the test runs.
        watcher = xdisplay.Display(f":{self.session.number}")
        self.addCleanup(watcher.close)
        watcher.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        watcher.sync()
        self.watcher = watcher
        super().setUp()

    def forget_mapped(self):
        """The windows mapped since the last call."""
        self.watcher.sync()
        mapped = []
        while self.watcher.pending_events():
            event = self.watcher.next_event()
            if event.type == X.MapNotify:
                mapped.append(event.window.id)
        return mapped


class Sway(UnknownName, TwoMonitors):

    @classmethod
    def setUpClass(cls):
        cls.session = twomonitors.TwoOutputsSway(cls.artifacts).start()

    def setUp(self):
        # sway tells a subscriber of every window that opens while the test runs.
        events = subprocess.Popen(["swaymsg", "-s", self.session.swaysock, "-m", "-r", "-t",
                                   "subscribe", '["window"]'], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(events.stdout.close)
        self.addCleanup(events.wait)
        self.addCleanup(events.terminate)
        self.new_windows = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read_events, args=(events.stdout,), daemon=True).start()
        super().setUp()

    def _read_events(self, stream):
        for line in stream:
            event = json.loads(line)
            if event.get("change") == "new":
                with self.lock:
                    self.new_windows.append(event["container"].get("pid"))

    def forget_mapped(self):
        """The processes whose windows opened since the last call, once sway has told all."""
        self.session.swaymsg("-t", "get_version")
        with self.lock:
            opened, self.new_windows = self.new_windows, []
        return opened


class KdeWayland(TwoMonitors):

    @classmethod
    def setUpClass(cls):
        cls.session = twomonitors.TwoOutputsKWin(cls.artifacts).start()


class GnomeWayland(UnknownName, TwoMonitors):
    """The program goes through Xwayland, where it knows the monitors by Xwayland's names
    (XWAYLAND0): it must still take and list the desktop's own."""

    @classmethod
    def setUpClass(cls):
        cls.session = twomonitors.TwoMonitorsGnome(cls.artifacts).start()

    def setUp(self):
        # A connection of its own to Xwayland hears of every X11 window mapped while the test
        # runs, as the program's would be.
        s = self.session
        env = s.app_env
        saved = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = env["XAUTHORITY"]
        try:
            watcher = xdisplay.Display(env["DISPLAY"])
        finally:
            if saved is None:
                del os.environ["XAUTHORITY"]
            else:
                os.environ["XAUTHORITY"] = saved
        self.addCleanup(watcher.close)
        watcher.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        watcher.sync()
        self.watcher = watcher
        super().setUp()

    forget_mapped = X11.forget_mapped

    def test_named_monitor_without_xwayland_says_why(self):
        """Without Xwayland the window is a Wayland one, maximised where mutter puts it: the
        program says it cannot choose the monitor, rather than cover another one."""
        s = self.session
        env = {k: v for k, v in s.app_env.items() if k not in ("DISPLAY", "XAUTHORITY")}
        before = s.viewable_toplevels()
        done = subprocess.run([self.binary, "--monitor", s.second[0]], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=WAIT)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode().splitlines(),
                         ["tirvane: on GNOME on Wayland the desktop picks the monitor a window "
                          "shows on; --monitor needs Xwayland there, with every monitor at "
                          "scale 1"])
        self.assertEqual(done.stdout, b"", "nothing on standard output")
        self.assertEqual(s.viewable_toplevels() - before, set(), "no window should be left")


CLASSES = {"bare": X11, "openbox": X11, "sway": Sway, "kde-wayland": KdeWayland,
           "gnome-wayland": GnomeWayland}


def load_tests(loader, tests, pattern):
    """Only the class of the chosen mode: each starts a session of its own kind."""
    return loader.loadTestsFromTestCase(CLASSES[TirvaneCase.mode])


if __name__ == "__main__":
    main(modes=list(CLASSES))
