# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""The monitor changes under the running program (RandR), or the X server goes away."""

import os
import subprocess

import checks
from e2e_case import TirvaneCase, main
from screens import poll, RED, WAIT
from x11session import App, Session


class DisplayChanges(TirvaneCase):

    def xrandr(self, *args):
        done = subprocess.run(["xrandr", *args], env=self.session.helper_env,
                              capture_output=True, text=True, timeout=30)
        self.assertEqual(done.returncode, 0, f"xrandr {' '.join(args)}: {done.stderr}")

    def wait_geometry(self, expected, what):
        s = self.session
        seen = poll(lambda: s.root_geometry(self.app.window) == expected, WAIT)
        self.assertTrue(seen, f"{what}: window at {s.root_geometry(self.app.window)}, "
                              f"expected {expected}")
        self.assertIsNone(self.app.proc.poll(), f"{what}: the program ended")

    def set_monitor(self, name, width, height):
        """Make RandR monitor `name` the screen's only monitor, at the top-left corner.

        Xvfb offers one mode and refuses new ones, so a monitor of another size is the
        nearest thing to a change of resolution it allows.
        """
        geometry = f"{width}/{width * 254 // 960}x{height}/{height * 254 // 960}+0+0"
        self.xrandr("--setmonitor", name, geometry, "screen")

    def test_monitor_replaced_by_another(self):
        # A monitor of another name removes the screen the window was on, and when it is
        # deleted the output's own monitor comes back as a new screen.
        s = self.session

        def resize(size):
            if size:
                self.set_monitor("smaller", *size)
                self.addCleanup(self.xrandr, "--delmonitor", "smaller")
            else:
                self.xrandr("--delmonitor", "smaller")

        def on_small(kept):
            # Beyond the smaller monitor the desktop shows again; inside it the drawing stays.
            self.expect_changes(s.background, self.squares(*kept), "screen on the small monitor")
            s.xdo("mousemove 500 300", "mousedown 1", "mousemove 1000 600", "mouseup 1")
            self.expect_changes(s.background, self.squares(*kept, (500, 300), (1000, 600)),
                                "drawing on the small monitor")
            return [(500, 300), (1000, 600)]

        checks.check_monitor_shrinks_and_grows_back(
            self, self.launch(), resize,
            lambda size, what: self.wait_geometry((0, 0) + size, what),
            drawn=[(10, 20), (1200, 700)], regained=(1200, 700), on_small=on_small,
            beneath=s.background)

    def test_x_server_gone_mid_drag(self):
        # A session of its own: this test kills the server.
        session = Session(self.mode, self.artifacts).start()
        self.addCleanup(session.stop)
        app = App(session, self.binary, session.scratch + "/tirvane-lost.log")
        self.addCleanup(app.stop)
        app.wait_mapped()
        session.wait_stable()
        # Several seconds of pointer reports, read by xdotool from a file as it goes.
        steps = ["mousemove 100 100", "mousedown 1"] + [
            f"mousemove {100 + i % 1000} {100 + (i // 1000) * 6}" for i in range(100000)]
        script = os.path.join(session.scratch, "drag.xdo")
        with open(script, "w") as f:
            f.write("\n".join(steps) + "\n")
        with open(script) as f:
            drag = subprocess.Popen(["xdotool", "-"], stdin=f, env=session.helper_env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(drag.wait)
        self.addCleanup(drag.kill)
        # Kill the server once the drag is under way: its first squares are on the screen.
        self.assertIsNotNone(session.wait_for(lambda shot: shot.pixel(100, 100) == RED),
                             "the drag never drew")
        self.assertIsNone(drag.poll(), "the drag ended before the server was killed")
        checks.check_ends_when_display_dies(
            self, app, session.procs[0], "X server",
            f"tirvane: lost display :{session.number}: the X server went away")


if __name__ == "__main__":
    main()
