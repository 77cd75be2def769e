# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Scaled Wayland outputs (headless sway): the same rule as on scaled X11 desktops.

sway's virtual pointer places the pointer on device pixels. At every output scale, also the
fractional ones for which Qt draws at the next whole scale, the screen must be unchanged at
start in device pixels, a square must cover round(size x scale) device pixels from the
pointer's own, a slow drag must leave a solid band, every changed pixel must be the pen
colour, and the menu must leave the screen as it was. Screenshots come straight from screen
copy, in the output's own pixels. Each output is one test class with its own sway.
"""

import checks
import test_wayland
from e2e_case import TirvaneCase, main
from screens import zigzag
from waylandsession import WaylandSession


class ScaledOutput:
    """The checks every scaled output runs; the classes below say how it is scaled."""

    device = None  # the output's size in its own pixels
    scale = None
    side = None    # device pixels covered by a 5-pixel square

    @classmethod
    def setUpClass(cls):
        cls.session = WaylandSession(cls.mode, cls.artifacts, device=cls.device,
                                     scale=cls.scale).start()

    launch = test_wayland.Wayland.launch

    def stamps(self, points):
        return self.squares(*[(x, y, self.side) for x, y in points])

    def test_start_changes_no_device_pixel(self):
        s = self.session
        start = self.launch()
        s.save(start, f"{type(self).__name__}-start")
        self.assertEqual((start.width, start.height), self.device)
        checks.assert_start_shows(self, start, s.background)

    def test_presses_give_exact_squares_at_pointer_device_pixel(self):
        width, height = self.device
        # Most of these fall between two logical pixels; the last ones are on the last device
        # column and row, and the square is cut there.
        presses = [(201, 101), (403, 202), (605, 304), (808, 409), (width - 3, height - 2),
                   (width - 1, 400), (700, height - 1)]
        checks.check_presses(self, presses, self.stamps, "presses on device pixels",
                             saved_as=f"{type(self).__name__}-presses")

    def test_slow_drag_leaves_solid_band(self):
        checks.check_drag(self, checks.DEVICE_PIXEL_BAND, self.stamps, "slow drag",
                          saved_as=f"{type(self).__name__}-band")

    def test_fast_drag_leaves_one_square_per_report(self):
        # Reports come faster than the compositor takes buffers back: none may be lost.
        spread = zigzag(16, 4, 19, 151, 501)
        checks.check_drag(self, spread, self.stamps, "fast drag", squares=len(spread))

    def test_menu_closes_leaving_every_device_pixel(self):
        # The menu opens over squares drawn before it, which must come back exactly.
        checks.check_menu_restores_drawing(self, [(701 + 3 * k, 201 + k) for k in range(30)],
                                           (703, 203), self.stamps,
                                           f"{type(self).__name__}-menu")


class SwayScale2(ScaledOutput, TirvaneCase):
    """A whole scale: Qt draws it exactly by itself."""
    device, scale, side = (1280, 800), 2, 10


class SwayScale15(ScaledOutput, TirvaneCase):
    device, scale, side = (1920, 1200), 1.5, 8  # 7.5 rounded

    def test_colour_chooser_cancel_leaves_every_device_pixel(self):
        # The chooser is a window of Qt's own, drawn at Qt's whole scale: once it has gone,
        # the window's own pixels must show again as they were.
        s = self.session
        start = self.launch()
        s.xdo("mousemove 451 301", "mousedown 1", "mouseup 1")
        self.expect_changes(start, self.stamps([(451, 301)]), "square before")
        before, with_dialog, dialog = checks.open_colour_chooser(self, shown_within=5)
        s.save(with_dialog, f"{type(self).__name__}-chooser")
        # A click on its title bar gives it the keys; sway's tree is in logical pixels.
        checks.click_title_bar(s, dialog, self.scale)
        s.xdo("key Escape")
        self.assert_screen(before, "screen after cancelling the colour chooser")


class SwayScale125(ScaledOutput, TirvaneCase):
    device, scale, side = (1600, 1000), 1.25, 6  # 6.25 rounded


if __name__ == "__main__":
    main(default_mode="sway", modes=["sway"])
