# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Natively on Wayland (headless sway), faults around the program: the compositor killed, the
output changed or scaled under the window, a very long drag. Each test breaks or
changes its session, so each has its own."""

import os
import sys
import time

import checks
import test_long_run
from e2e_case import TirvaneCase, main
from screens import HEIGHT, poll, RED, WAIT, WIDTH
from test_long_run import grid_point, kept_kib, status_kib, times_scheduled
from waylandsession import OUTPUT, WaylandSession
from x11session import App

PACE_US = 250  # microseconds between the long drag's reports
WARM_UP = 1000  # reports of the stroke before memory is measured

class OwnSession(TirvaneCase):
    """Each test starts a sway of its own, since it leaves its session broken or changed when
    it fails."""

    @classmethod
    def setUpClass(cls):
        pass

    @classmethod
    def tearDownClass(cls):
        pass

    def start_session(self, **options):
        self.session = WaylandSession(self.mode, self.artifacts, **options).start()
        self.addCleanup(self.session.stop)
        return self.session

    def start_program(self, log_name, args=(), session_outlives=True):
        """Start the program; return it once its window is mapped and has the keyboard. Where
        the session may not outlive the program, its end is not looked for on the screen."""
        s = self.session
        self.app = App(s, self.binary, os.path.join(s.scratch, log_name), args=args)
        if session_outlives:
            self.addCleanup(self._finish_app, self.app)
        else:
            self.addCleanup(self.app.stop)
        self.app.wait_mapped()
        self.assertTrue(poll(lambda: (s.viewable_window_of(self.app.pid) or {})
                             .get("focused"), WAIT), "the window never took the keyboard")
        return self.app

    def wait_covers(self, rect, what):
        """Wait until the window is full screen over rect (x, y, width, height), logical."""
        s, app = self.session, self.app

        def covers():
            view = s.viewable_window_of(app.pid) or {}
            return view.get("fullscreen_mode") == 1 and s.root_geometry(view) == rect
        self.assertTrue(poll(covers, WAIT), f"{what}: the window is at "
                        f"{s.root_geometry(s.viewable_window_of(app.pid) or {'rect': {}})}, "
                        f"not over {rect}")
        self.assertIsNone(app.proc.poll(), f"{what}: the program ended")


class CompositorGone(OwnSession):

    def test_compositor_killed_mid_drag(self):
        session = self.start_session()
        app = self.start_program("tirvane-lost.log", session_outlives=False)
        session.wait_stable()
        # The button stays down: the compositor dies in the middle of the stroke.
        session.xdo("mousemove 100 100", "mousedown 1", "mousemove 110 100", "mousemove 120 100")
        self.assertIsNotNone(session.wait_for(lambda shot: shot.pixel(120, 100) == RED),
                             "the drag never drew")
        checks.check_ends_when_display_dies(
            self, app, session.procs[0], "compositor",
            f"tirvane: lost display {session.wayland_display}: the Wayland compositor went away")


class OutputChanges(OwnSession):

    def test_output_mode_changed_and_back(self):
        s = self.start_session()
        self.start_program("tirvane-mode.log")
        self.wait_covers((0, 0, WIDTH, HEIGHT), "at start")

        def resize(size):
            s.swaymsg(f"output {OUTPUT} resolution {'{}x{}'.format(*(size or (WIDTH, HEIGHT)))}")

        checks.check_monitor_shrinks_and_grows_back(
            self, self.stable(), resize,
            lambda size, what: self.wait_covers((0, 0) + size, what),
            drawn=[(100, 100)], regained=(WIDTH - 40, HEIGHT - 40))


class ScaleChanges(OwnSession):
    """The output's scale changed while the program runs: sway 1.7 tells clients only the next
    whole scale, so the window learns a fractional one from the picture of the screen."""

    DEVICE = (1920, 1200)  # a whole number of logical pixels at 1, 1.5 and 2

    def rescale(self, scale, press):
        """Set the output's scale; the screen must not change, and a press at device pixel
        `press` must draw a square of round(5 x scale) device pixels from there."""
        s = self.session
        before = self.stable()
        s.swaymsg("output", OUTPUT, "scale", str(scale))
        s.scale = scale
        width, height = self.DEVICE
        self.wait_covers((0, 0, round(width / scale), round(height / scale)),
                         f"at scale {scale}")
        self.assert_screen(before, f"screen after the scale became {scale}")
        s.xdo(f"mousemove {press[0]} {press[1]}", "mousedown 1", "mouseup 1")
        self.expect_changes(before, self.squares((*press, round(5 * scale + 0.01))),
                            f"square at scale {scale}")

    def test_output_scale_changed_while_running(self):
        s = self.start_session(device=self.DEVICE)
        self.start_program("tirvane-scale.log")
        self.wait_covers((0, 0) + self.DEVICE, "at start")
        self.rescale(1.5, (301, 201))
        self.rescale(2, (603, 405))
        self.rescale(1, (905, 607))
        s.save(s.shot(), "scale-changes-after")


class LongDrag(OwnSession):
    """A drag of test_long_run's length, a report a grid stop, then the program idle.

    A Wayland compositor hands a client its input through a buffer of fixed size and drops the
    client whose buffer overflows, and Qt reads its connection only as fast as the window
    handles what it read. Reports sent at machine speed overflow it within a few hundred on a
    busy machine, as no hand on a mouse could; so the drag goes at four times the pace of a
    fast mouse's 1,000 reports a second.
    """

    def drag(self, reports):
        """Drag over the first `reports` grid stops and wait for the last one's square."""
        s = self.session
        s.xdo(f"pace {PACE_US}", "mousemove %d %d" % grid_point(0), "mousedown 1",
              *["mousemove %d %d" % grid_point(i) for i in range(1, reports)], "mouseup 1",
              "pace 0")
        last = grid_point(reports - 1)
        if s.wait_for(lambda shot: shot.pixel(*last) == RED) is None:
            self.fail(f"the last report's square never appeared; the program "
                      f"{'runs' if self.app.proc.poll() is None else 'has ended'}, "
                      f"its log: {self.app.log_text()[-500:]!r}")

    def test_long_drag_then_idle(self):
        s = self.start_session(device=test_long_run.SCREEN)
        self.start_program("tirvane-long.log")
        self.wait_covers((0, 0) + test_long_run.SCREEN, "at start")
        self.stable()
        self.choose(["z", "n"])
        pid = self.app.pid
        # The first stroke sets up what every later one reuses, and brings in the code that a
        # stroke at this pace runs; memory is measured after it.
        self.drag(WARM_UP)
        self.stable()
        rss_before, file_before = kept_kib(pid), status_kib(pid, "RssFile")

        reports = test_long_run.reports
        started = time.monotonic()
        self.drag(reports)
        shot = self.stable()
        elapsed = time.monotonic() - started
        rss_after = kept_kib(pid)
        squares = test_long_run.LongRun.count_squares(self, shot, reports, RED)
        s.save(shot, "long-drag")
        print(f"\n  {reports} reports drawn in {elapsed:.1f} s, "
              f"{squares} squares; VmRSS less RssShmem {rss_before} KiB before, {rss_after} "
              f"KiB after ({rss_after - rss_before:+d} KiB), RssShmem "
              f"{status_kib(pid, 'RssShmem')} KiB, RssFile {file_before} KiB before, "
              f"{status_kib(pid, 'RssFile')} KiB after, VmHWM {status_kib(pid, 'VmHWM')} KiB",
              file=sys.stderr)
        self.assertEqual(squares, reports, "one whole square per pointer report")
        if not test_long_run.sanitized:
            self.assertLess(rss_after - rss_before, test_long_run.MEMORY_LIMIT_KIB,
                            f"a drag of {reports} reports kept {rss_after - rss_before} KiB")

        scheduled = times_scheduled(pid)
        time.sleep(test_long_run.IDLE_SECONDS)
        scheduled = times_scheduled(pid) - scheduled
        print(f"  idle {test_long_run.IDLE_SECONDS} s: scheduled {scheduled} times",
              file=sys.stderr)
        # As on X11: a wake-up or two as the last of the drag settles (a buffer handed back, a
        # frame done) is no timer; a program that polls wakes far more often.
        self.assertLessEqual(scheduled, 2, "an idle program should not wake up")


if __name__ == "__main__":
    main(default_mode="sway", modes=["sway"])
