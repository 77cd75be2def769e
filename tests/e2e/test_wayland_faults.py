# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Natively on Wayland (headless sway, and KWin's virtual outputs where they can be given the
fault), faults around the program: the compositor killed, the output changed, scaled or removed
under the window, a very long drag. Each test breaks or changes its session, so each has its
own."""

import os
import sys
import time

import checks
import test_long_run
from e2e_case import rows, TirvaneCase, main
from kwinsession import KWinOutputPair, KWinWaylandSession
from nestedsway import NestedSway
from screens import HEIGHT, poll, RED, WAIT, WIDTH
from test_long_run import grid_point, kept_kib, status_kib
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

    def start_session(self, device=(WIDTH, HEIGHT)):
        """A compositor with one output of `device` pixels at scale 1."""
        if self.mode == "kde-wayland":
            self.session = KWinWaylandSession(self.mode, self.artifacts, size=device).start()
        else:
            self.session = WaylandSession(self.mode, self.artifacts, device=device).start()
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


class OutputRemoved(OwnSession):
    """The output the window covers goes away while another remains (nestedsway.py): the
    window moves to the other, covers it, and keeps what was drawn where it fits, as on X11 when
    a RandR monitor goes, and goes on drawing all over the new output."""

    @rows({"onto a smaller output": ((WIDTH, HEIGHT), checks.SMALL),
           "onto a larger output": (checks.SMALL, (WIDTH, HEIGHT)),
           "onto an output of the same size": ((WIDTH, HEIGHT), (WIDTH, HEIGHT))})
    def check_covered_output_removed(self, first, second):
        if self.mode == "kde-wayland":
            # A virtual output cannot be unplugged: it is turned off, as Plasma's display
            # settings do.
            if first != second:
                self.skipTest("KWin's virtual outputs all have the size of the first")
            s = self.session = KWinOutputPair(self.artifacts, first)
        else:
            s = self.session = NestedSway(self.artifacts, first, second)
        s.start()
        self.addCleanup(s.stop)
        s.focus_output(s.first[0])
        self.start_program("tirvane-output-removed.log")
        self.wait_covers(s.first[1], "at start")
        start = self.stable()
        checks.assert_start_shows(self, start, s.background)
        width, height = min(first[0], second[0]), min(first[1], second[1])
        # Inside both outputs, across the right edge of the smaller one, and beyond it.
        drawn = [(100, 100), (width - 8, height - 8), (width - 2, 300)]
        drawn += [(width + 100, height + 40)] if first != (width, height) else []
        s.xdo(*checks.press_commands(drawn))
        self.expect_changes(start, self.squares(*drawn), "squares before the output went")

        remaining = s.remove_first()
        self.wait_covers(remaining, "after the output it covered went")
        # What the window held shows where both outputs have room, over the same tiled
        # wallpaper as the new output's.
        kept = {(x, y): rgb for (x, y), rgb in self.squares(*drawn).items()
                if x < width and y < height}
        self.assertIsNotNone(s.wait_for(lambda shot: all(shot.pixel(x, y) == rgb
                                                          for (x, y), rgb in kept.items())),
                             "the squares drawn before the output went are gone")
        after = self.stable()
        s.save(after, self.id().split(".")[-1] + "-after")
        changed = s.background.diff(after)
        inside = {(x, y): rgb for (x, y), rgb in changed.items() if x < width and y < height}
        if inside != kept:
            self.fail(self.describe_mismatch(s.background, after, kept, inside,
                                             "the remaining output after the move"))
        # Beyond that, a larger output shows its desktop only if the program read it before
        # sway put the window there (docs/reliability.md): not asked here.
        if len(changed) > len(inside):
            print(f"\n  beyond what the window held, {len(changed) - len(inside)} pixels are "
                  "not the new output's desktop", end=" ", file=sys.stderr)
        corner = (second[0] - 40, second[1] - 40)
        s.xdo(*checks.press_commands([corner]))
        self.expect_changes(after, self.squares(corner), "square in the new output's corner")
        self.assertEqual(self.app.log_text(), "", "the program should say nothing")


class ScaleChanges(OwnSession):
    """The output's scale changed while the program runs: sway 1.7 tells clients only the next
    whole scale, so the window learns a fractional one from the picture of the screen; KWin
    tells it through the fractional-scale protocol, and shows the desktop live beneath."""

    DEVICE = (1920, 1200)  # a whole number of logical pixels at 1, 1.5 and 2
    # Each scale and the device pixel pressed there. KWin keeps the pointer on whole logical
    # pixels, so there every press is a device pixel that one of them lands on.
    PRESSES = {"sway": [(1.5, (301, 201)), (2, (603, 405)), (1, (905, 607))],
               "kde-wayland": [(1.5, (300, 201)), (2, (604, 406)), (1, (905, 607))]}

    def set_scale(self, scale):
        s = self.session
        if self.mode == "kde-wayland":
            s.change_outputs(f"output.Virtual-0.scale.{scale}")
        else:
            s.swaymsg("output", OUTPUT, "scale", str(scale))
        s.scale = scale

    def pointer(self, press, scale):
        """Where to send the pointer for device pixel `press` at `scale`: sway's virtual
        pointer reports device pixels here, KWin's fake input logical ones."""
        if self.mode != "kde-wayland":
            return press
        return round(press[0] / scale), round(press[1] / scale)

    def rescale(self, scale, press):
        """Set the output's scale; the screen must not change, and a press at device pixel
        `press` must draw a square of round(5 x scale) device pixels from there."""
        s = self.session
        before = self.stable()
        self.set_scale(scale)
        width, height = self.DEVICE
        self.wait_covers((0, 0, round(width / scale), round(height / scale)),
                         f"at scale {scale}")
        self.assert_screen(before, f"screen after the scale became {scale}")
        s.xdo("mousemove {} {}".format(*self.pointer(press, scale)), "mousedown 1", "mouseup 1")
        shot = self.expect_changes(before, self.squares((*press, round(5 * scale + 0.01))),
                                   f"square at scale {scale}")
        s.save(shot, f"scale-changes-{scale}")

    def test_output_scale_changed_while_running(self):
        s = self.start_session(device=self.DEVICE)
        self.start_program("tirvane-scale.log")
        self.wait_covers((0, 0) + self.DEVICE, "at start")
        for scale, press in self.PRESSES[self.mode]:
            self.rescale(scale, press)
        s.save(s.shot(), "scale-changes-after")
        self.assertEqual(self.app.log_text(), "", "the program should say nothing")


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
        vm_before, shared_before = status_kib(pid, "VmRSS"), status_kib(pid, "RssShmem")

        reports = test_long_run.reports
        started = time.monotonic()
        self.drag(reports)
        shot = self.stable()
        elapsed = time.monotonic() - started
        rss_after = kept_kib(pid)
        vm_after, shared_after = status_kib(pid, "VmRSS"), status_kib(pid, "RssShmem")
        squares = test_long_run.LongRun.count_squares(self, shot, reports, RED)
        s.save(shot, "long-drag")
        print(f"\n  {reports} reports drawn in {elapsed:.1f} s, "
              f"{squares} squares; VmRSS {vm_before} KiB before, {vm_after} KiB after "
              f"({vm_after - vm_before:+d} KiB): less RssShmem {rss_before} KiB before, "
              f"{rss_after} KiB after ({rss_after - rss_before:+d} KiB), RssShmem "
              f"{shared_before} KiB before, {shared_after} KiB after, RssFile {file_before} KiB "
              f"before, {status_kib(pid, 'RssFile')} KiB after, VmHWM "
              f"{status_kib(pid, 'VmHWM')} KiB", file=sys.stderr)
        self.assertEqual(squares, reports, "one whole square per pointer report")
        if not test_long_run.sanitized:
            self.assertLess(rss_after - rss_before, test_long_run.MEMORY_LIMIT_KIB,
                            f"a drag of {reports} reports kept {rss_after - rss_before} KiB")
        # The shared memory a stroke brings into VmRSS is the picture of the screen, which the
        # compositor wrote and holds already: its pages count once drawn on, and no more pages
        # than it has. A buffer kept per frame would pass it within a few frames.
        picture_kib = test_long_run.SCREEN[0] * test_long_run.SCREEN[1] * 4 // 1024
        self.assertLessEqual(shared_after - shared_before, picture_kib,
                             f"the drag brought {shared_after - shared_before} KiB of shared "
                             f"memory in; the picture of the screen has {picture_kib} KiB")

        test_long_run.check_idle(self, pid)


if __name__ == "__main__":
    main(default_mode="sway", modes=["sway", "kde-wayland"])
