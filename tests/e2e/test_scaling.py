# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Scaled desktops: sizes are logical pixels, the screen's picture keeps every device pixel.

xdotool places the pointer on device pixels. Under a scale factor a square must start on
that very pixel and cover round(size x factor) device pixels, and a slow drag must leave a
solid band: every pixel on screen is either the untouched background or the pen colour.
Each desktop below is one test class, with its own X server, on which every test runs.
"""

import subprocess

from e2e_case import TirvaneCase, main
from screens import HEIGHT, WIDTH


class ScaledDesktop:
    """The tests every scaled desktop runs; the classes below say how the desktop scales."""

    env = {}          # added to the program's environment
    resources = None  # X resources merged into the server, as a desktop's settings do
    side = None       # device pixels covered by a 5-pixel square

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        s = cls.session
        # Settings of the developer's own desktop that change how Qt scales stay out.
        inherited = ("QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                     "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI")
        s.app_env = {k: v for k, v in s.app_env.items() if k not in inherited}
        s.app_env.update(cls.env)
        if cls.resources:
            try:
                subprocess.run(["xrdb", "-nocpp", "-merge"], input=cls.resources.encode(),
                               env=s.helper_env, check=True, timeout=10)
            except BaseException:
                s.stop()
                raise

    def square(self, x, y):
        return (x, y, self.side)

    def test_start_changes_no_device_pixel(self):
        s = self.session
        start = self.launch()
        if start != s.background:
            self.fail(self.describe_mismatch(s.background, start, {}, s.background.diff(start),
                                             "screen after start"))
        self.assertEqual(s.root_geometry(self.app.window), (0, 0, WIDTH, HEIGHT),
                         "the window must cover every device pixel")

    def test_press_square_starts_on_pointer_device_pixel(self):
        # Under each factor here most of these device pixels fall between two logical ones.
        presses = [(201, 101), (403, 202), (605, 304), (808, 409)]
        before = self.launch()
        script = []
        for x, y in presses:
            script += [f"mousemove {x} {y}", "mousedown 1", "mouseup 1"]
        self.session.xdo(*script)
        self.expect_changes(before, self.squares(*[self.square(x, y) for x, y in presses]),
                            "presses on device pixels")

    def test_slow_drag_leaves_solid_band(self):
        # One device pixel a report: right, down, then diagonally back up and left.
        band = [(300 + k, 300) for k in range(41)] + [(340, 300 + k) for k in range(1, 31)]
        band += [(340 - k, 330 - k) for k in range(1, 26)]
        before = self.launch()
        self.session.xdo(f"mousemove {band[0][0]} {band[0][1]}", "mousedown 1",
                         *[f"mousemove {x} {y}" for x, y in band[1:]], "mouseup 1")
        after = self.expect_changes(before, self.squares(*[self.square(x, y) for x, y in band]),
                                    "slow drag")
        self.session.save(after, f"{type(self).__name__}-band")

    def test_fast_drag_leaves_one_square_per_report(self):
        spread = [(501 + 17 * k, 451 + 13 * k) for k in range(12)]
        before = self.launch()
        self.session.xdo(f"mousemove {spread[0][0]} {spread[0][1]}", "mousedown 1",
                         *[f"mousemove {x} {y}" for x, y in spread[1:]], "mouseup 1")
        self.expect_changes(before, self.squares(*[self.square(x, y) for x, y in spread]),
                            "fast drag")

    def test_squares_cut_at_last_device_pixel(self):
        corners = [(WIDTH - 3, HEIGHT - 2), (WIDTH - 1, 400), (700, HEIGHT - 1)]
        before = self.launch()
        script = []
        for x, y in corners:
            script += [f"mousemove {x} {y}", "mousedown 1", "mouseup 1"]
        self.session.xdo(*script)
        after = self.expect_changes(before, self.squares(*[self.square(x, y) for x, y in corners]),
                                    "presses at the edges")
        self.session.save(after, f"{type(self).__name__}-edges")

    def test_menu_closes_leaving_every_device_pixel(self):
        # The menu opens over squares drawn before it, which must come back exactly.
        before = self.launch()
        drawn = [(701 + 3 * k, 201 + k) for k in range(30)]
        self.session.xdo(f"mousemove {drawn[0][0]} {drawn[0][1]}", "mousedown 1",
                         *[f"mousemove {x} {y}" for x, y in drawn[1:]], "mouseup 1")
        self.expect_changes(before, self.squares(*[self.square(x, y) for x, y in drawn]),
                            "drag under the menu")
        shown_before, with_menu, _ = self.open_menu_at(703, 203)
        self.session.save(with_menu, f"{type(self).__name__}-menu")
        self.session.xdo("key Escape")
        self.assert_screen(shown_before, "screen after the menu closes")


class ScaleFactor2(ScaledDesktop, TirvaneCase):
    env = {"QT_SCALE_FACTOR": "2"}
    side = 10


class Dpi192(ScaledDesktop, TirvaneCase):
    """A desktop set to 192 dpi: Qt takes Xft.dpi / 96 as the factor."""
    resources = "Xft.dpi: 192\n"
    side = 10


class ScaleFactor125(ScaledDesktop, TirvaneCase):
    env = {"QT_SCALE_FACTOR": "1.25"}
    side = 6  # 6.25 rounded


class ScaleFactor15(ScaledDesktop, TirvaneCase):
    env = {"QT_SCALE_FACTOR": "1.5"}
    side = 8  # 7.5 rounded


class Dpi144(ScaledDesktop, TirvaneCase):
    """144 dpi gives a factor of 1.5, since Qt passes fractional factors through."""
    resources = "Xft.dpi: 144\n"
    side = 8


if __name__ == "__main__":
    main()
