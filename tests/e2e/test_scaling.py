"""Scaled desktops: sizes are logical pixels, the screen's picture keeps every device pixel.

xdotool places the pointer on device pixels; a square must start on that very pixel and
cover round(size x factor) device pixels, with no seam between the squares of a slow drag.
"""

import subprocess

from e2e_case import TirvaneCase, main
from x11session import WIDTH, HEIGHT

# (row name, extra environment, X resources, device side of a 5-pixel square)
DESKTOPS = [
    ("QT_SCALE_FACTOR=2", {"QT_SCALE_FACTOR": "2"}, None, 10),
    ("192-dpi desktop", {}, "Xft.dpi: 192\n", 10),
    ("QT_SCALE_FACTOR=1.25", {"QT_SCALE_FACTOR": "1.25"}, None, 6),
    ("QT_SCALE_FACTOR=1.5", {"QT_SCALE_FACTOR": "1.5"}, None, 8),
]


class Scaling(TirvaneCase):

    def launch_scaled(self, env, resources):
        s = self.session
        plain = s.app_env
        s.app_env = dict(plain, **env)
        self.addCleanup(setattr, s, "app_env", plain)
        if resources:
            subprocess.run(["xrdb", "-merge"], input=resources.encode(), env=s.helper_env,
                           check=True)
            self.addCleanup(subprocess.run, ["xrdb", "-remove"], env=s.helper_env)
        return self.launch()

    def test_scaled_desktops(self):
        for name, env, resources, side in DESKTOPS:
            with self.subTest(desktop=name):
                try:
                    self.check_desktop(name, env, resources, side)
                finally:
                    self.doCleanups()

    def check_desktop(self, name, env, resources, side):
        s = self.session
        start = self.launch_scaled(env, resources)
        tag = "".join(c if c.isalnum() else "_" for c in name)
        if start != s.background:
            self.fail(self.describe_mismatch(s.background, start, {}, s.background.diff(start),
                                             f"{name}: screen after start"))
        self.assertEqual(s.root_geometry(self.app.window), (0, 0, WIDTH, HEIGHT),
                         f"{name}: the window must cover every device pixel")

        # Odd device pixels fall between logical pixels under every factor here.
        s.xdo("mousemove 201 101", "mousedown 1", "mouseup 1")
        shot = self.expect_changes(start, self.squares((201, 101, side)),
                                   f"{name}: press at device pixel (201, 101)")

        # A slow drag over neighbouring device pixels: one unbroken band, no seam.
        band = [(x, 300) for x in range(301, 341)] + [(340, y) for y in range(301, 331)]
        s.xdo(f"mousemove {band[0][0]} {band[0][1]}", "mousedown 1",
              *[f"mousemove {x} {y}" for x, y in band[1:]], "mouseup 1")
        shot = self.expect_changes(shot, self.squares(*[(x, y, side) for x, y in band]),
                                   f"{name}: slow drag")

        # A fast drag leaves one separate square per report, each on its pointer pixel.
        spread = [(501 + 17 * k, 451 + 13 * k) for k in range(12)]
        s.xdo(f"mousemove {spread[0][0]} {spread[0][1]}", "mousedown 1",
              *[f"mousemove {x} {y}" for x, y in spread[1:]], "mouseup 1")
        shot = self.expect_changes(shot, self.squares(*[(x, y, side) for x, y in spread]),
                                   f"{name}: fast drag")

        # The bottom-right corner: squares are cut at the last device pixel.
        s.xdo(f"mousemove {WIDTH - 3} {HEIGHT - 2}", "mousedown 1", "mouseup 1")
        shot = self.expect_changes(shot, self.squares((WIDTH - 3, HEIGHT - 2, side)),
                                   f"{name}: press at the corner")
        s.save(shot, f"scaled-{tag}")

        before, _, _ = self.open_menu_at(700, 200)
        s.xdo("key Escape")
        self.assert_screen(before, f"{name}: screen after the menu closes")


if __name__ == "__main__":
    main()
