# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""KWin on a Wayland output scaled by 1.5: the same rule as on scaled sway outputs.

KWin tells the window its fractional scale; the program must then show its canvas in device
pixels. KWin's fake input places the pointer on whole logical pixels, which land on device
pixel round(x * 1.5); a square must cover 8 device pixels from there, with no blended pixel.
The desktop shows through the see-through window, so the start check compares the desktop.
"""

import checks
import test_wayland
from e2e_case import TirvaneCase, main
from kwinsession import KWinWaylandSession
from screens import RED, square_pixels, zigzag

SCALE = 1.5
SIDE = 8  # 7.5 rounded


def device(logical):
    # Half a device pixel rounds up, as the program rounds the pointer's position.
    return int(logical * SCALE + 0.5)


class KdeWaylandScale15(TirvaneCase):

    @classmethod
    def setUpClass(cls):
        cls.session = KWinWaylandSession(cls.mode, cls.artifacts, scale=SCALE).start()

    launch = test_wayland.Wayland.launch

    def stamps(self, points):
        """Squares at logical pointer positions, in the output's device pixels."""
        s = self.session
        size = (round(s.width * SCALE), round(s.height * SCALE))
        expected = {}
        for x, y in points:
            expected.update(square_pixels(device(x), device(y), SIDE, RED, *size))
        return expected

    def test_start_changes_no_device_pixel(self):
        s = self.session
        start = self.launch()
        s.save(start, "scale15-start")
        checks.assert_start_shows(self, start, s.background)

    def test_presses_give_exact_squares_at_pointer_device_pixel(self):
        # Odd logical positions fall on half device pixels; the last ones are cut at the edge.
        presses = [(134, 68), (269, 135), (403, 203), (101, 333), (1279, 799), (1279, 400)]
        checks.check_presses(self, presses, self.stamps, "presses", saved_as="scale15-presses")

    def test_slow_drag_leaves_solid_band(self):
        band = [(200 + k, 200) for k in range(30)] + [(229, 200 + k) for k in range(1, 20)]
        checks.check_drag(self, band, self.stamps, "slow drag", saved_as="scale15-band",
                          squares=1)

    def test_fast_drag_leaves_one_square_per_report(self):
        spread = zigzag(16, 4, 13, 101, 501)
        checks.check_drag(self, spread, self.stamps, "fast drag", squares=len(spread))

    def test_menu_closes_leaving_every_device_pixel(self):
        checks.check_menu_restores_drawing(self, [(467 + 2 * k, 134 + k) for k in range(20)],
                                           (469, 135), self.stamps, "scale15-menu")


if __name__ == "__main__":
    main(default_mode="kde-wayland", modes=["kde-wayland"])
