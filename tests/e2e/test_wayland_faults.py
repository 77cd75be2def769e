# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Natively on Wayland (headless sway), faults around the program: the compositor killed, the
output changed under the window. Each test breaks or changes its session, so each has its own."""

import os
import time

from e2e_case import TirvaneCase, main
from screens import HEIGHT, poll, RED, WAIT, WIDTH
from waylandsession import OUTPUT, WaylandSession
from x11session import App


class CompositorGone(TirvaneCase):
    """The compositor dies under the program; each test kills it, so each has a session."""

    @classmethod
    def setUpClass(cls):
        pass

    @classmethod
    def tearDownClass(cls):
        pass

    def test_compositor_killed_mid_drag(self):
        session = WaylandSession(self.mode, self.artifacts).start()
        self.addCleanup(session.stop)
        app = App(session, self.binary, os.path.join(session.scratch, "tirvane-lost.log"))
        self.addCleanup(app.stop)
        app.wait_mapped()
        self.assertTrue(poll(lambda: (session.viewable_window_of(app.pid) or {})
                             .get("focused"), WAIT), "the window never took the keyboard")
        session.wait_stable()
        # The button stays down: the compositor dies in the middle of the stroke.
        session.xdo("mousemove 100 100", "mousedown 1", "mousemove 110 100", "mousemove 120 100")
        self.assertIsNotNone(session.wait_for(lambda shot: shot.pixel(120, 100) == RED),
                             "the drag never drew")
        sway = session.procs[0]
        killed = time.monotonic()
        sway.kill()
        code = app.wait_exit(WAIT)
        elapsed = time.monotonic() - killed
        print(f"\n  program ended {elapsed * 1000:.0f} ms after the compositor died", end=" ")
        self.assertIsNotNone(code, f"the program still runs {WAIT} s after its compositor died")
        self.assertEqual(code, 1, "the program should fail with status 1, not a signal")
        with open(app.log_path, errors="replace") as log:
            lines = log.read().splitlines()
        self.assertEqual(lines, [f"tirvane: lost display {session.wayland_display}: "
                                 "the Wayland compositor went away"])


class OutputChanges(TirvaneCase):
    """The output changes under the running program; each test has a session, since it
    leaves the output changed when it fails."""

    @classmethod
    def setUpClass(cls):
        pass

    @classmethod
    def tearDownClass(cls):
        pass

    def wait_covers(self, session, app, width, height, what):
        covered = poll(lambda: session.root_geometry(session.viewable_window_of(app.pid))
                       == (0, 0, width, height), WAIT)
        self.assertTrue(covered, f"{what}: the window is at "
                                 f"{session.root_geometry(session.viewable_window_of(app.pid))}")
        self.assertIsNone(app.proc.poll(), f"{what}: the program ended")

    def test_output_mode_changed_and_back(self):
        self.session = session = WaylandSession(self.mode, self.artifacts).start()
        self.addCleanup(session.stop)
        self.app = app = App(session, self.binary,
                             os.path.join(session.scratch, "tirvane-mode.log"))
        self.addCleanup(self._finish_app, app)
        app.wait_mapped()
        self.wait_covers(session, app, WIDTH, HEIGHT, "at start")
        self.assertTrue(poll(lambda: (session.viewable_window_of(app.pid) or {})
                             .get("focused"), WAIT), "the window never took the keyboard")
        start = self.stable()
        session.xdo("mousemove 100 100", "mousedown 1", "mouseup 1")
        self.expect_changes(start, self.squares((100, 100)), "square before the change")
        session.swaymsg(f"output {OUTPUT} resolution 1024x640")
        self.wait_covers(session, app, 1024, 640, "the output at 1024x640")
        session.swaymsg(f"output {OUTPUT} resolution {WIDTH}x{HEIGHT}")
        self.wait_covers(session, app, WIDTH, HEIGHT, "the output back at its size")
        # What was drawn stays; the regained area draws again.
        self.assertIsNotNone(session.wait_for(lambda shot: shot.pixel(100, 100) == RED),
                             "the square drawn before the change has gone")
        before = self.stable()
        session.xdo(f"mousemove {WIDTH - 40} {HEIGHT - 40}", "mousedown 1", "mouseup 1")
        self.expect_changes(before, self.squares((WIDTH - 40, HEIGHT - 40)),
                            "square in the regained area")



if __name__ == "__main__":
    main(default_mode="sway", modes=["sway"])
