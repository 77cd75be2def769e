# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Scaled desktops: sizes are logical pixels, the screen's picture keeps every device pixel.

xdotool places the pointer on device pixels. Under a scale factor a square must start on
that very pixel and cover round(size x factor) device pixels, and a slow drag must leave a
solid band: every pixel on screen is either the untouched background or the pen colour.
Each desktop below is one test class. They take one X server in turn: a desktop changes only
the program's environment and the server's resources, and puts both back when its tests end.
"""

import subprocess

import checks
from e2e_case import TirvaneCase, main
from screens import HEIGHT, WIDTH
from x11session import Session


class ScaledDesktop:
    """The tests every scaled desktop runs; the classes below say how the desktop scales."""

    env = {}          # added to the program's environment
    resources = None  # X resources merged into the server, as a desktop's settings do
    side = None       # device pixels covered by a 5-pixel square

    @classmethod
    def setUpClass(cls):
        s = cls.session = SESSION
        cls.plain_env = s.app_env
        # Settings of the developer's own desktop that change how Qt scales stay out.
        inherited = ("QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                     "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI")
        s.app_env = {k: v for k, v in s.app_env.items() if k not in inherited}
        s.app_env.update(cls.env)
        if cls.resources:
            try:
                cls.xrdb("-nocpp", "-merge", text=cls.resources)
            except BaseException:
                cls.tearDownClass()  # the next desktop starts from the plain one all the same
                raise

    @classmethod
    def tearDownClass(cls):
        cls.session.app_env = cls.plain_env
        if cls.resources:
            # The server had no resources before: nothing else here sets any.
            cls.xrdb("-remove")

    @classmethod
    def xrdb(cls, *args, text=""):
        subprocess.run(["xrdb", *args], input=text.encode(), env=cls.session.helper_env,
                       check=True, timeout=10)

    def stamps(self, points):
        return self.squares(*[(x, y, self.side) for x, y in points])

    def test_start_changes_no_device_pixel(self):
        s = self.session
        start = self.launch()
        checks.assert_start_shows(self, start, s.background)
        self.assertEqual(s.root_geometry(self.app.window), (0, 0, WIDTH, HEIGHT),
                         "the window must cover every device pixel")

    def test_press_square_starts_on_pointer_device_pixel(self):
        # Under each factor here most of these device pixels fall between two logical ones.
        checks.check_presses(self, [(201, 101), (403, 202), (605, 304), (808, 409)],
                             self.stamps, "presses on device pixels")

    def test_slow_drag_leaves_solid_band(self):
        checks.check_drag(self, checks.DEVICE_PIXEL_BAND, self.stamps, "slow drag",
                          saved_as=f"{type(self).__name__}-band")

    def test_fast_drag_leaves_one_square_per_report(self):
        spread = [(501 + 17 * k, 451 + 13 * k) for k in range(12)]
        checks.check_drag(self, spread, self.stamps, "fast drag")

    def test_squares_cut_at_last_device_pixel(self):
        corners = [(WIDTH - 3, HEIGHT - 2), (WIDTH - 1, 400), (700, HEIGHT - 1)]
        checks.check_presses(self, corners, self.stamps, "presses at the edges",
                             saved_as=f"{type(self).__name__}-edges")

    def test_menu_closes_leaving_every_device_pixel(self):
        # The menu opens over squares drawn before it, which must come back exactly.
        checks.check_menu_restores_drawing(self, [(701 + 3 * k, 201 + k) for k in range(30)],
                                           (703, 203), self.stamps,
                                           f"{type(self).__name__}-menu")


SESSION = None


def setUpModule():
    global SESSION
    SESSION = Session(TirvaneCase.mode, TirvaneCase.artifacts).start()


def tearDownModule():
    SESSION.stop()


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
