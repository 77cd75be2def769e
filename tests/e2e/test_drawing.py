# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Drawing with real pointer input: which reports stamp a square and exactly where."""

import checks
from e2e_case import TirvaneCase, main, rows
from screens import HEIGHT, WIDTH, zigzag


class Drawing(TirvaneCase):

    def test_start_leaves_screen_unchanged(self):
        start = self.launch()
        checks.assert_start_shows(self, start, self.session.background)
        self.assertEqual(self.session.root_geometry(self.app.window), (0, 0, WIDTH, HEIGHT),
                         "the window must cover the whole screen")

    def test_press_fills_one_square_at_hot_spot(self):
        before = self.launch()
        self.session.xdo("mousemove 10 20", "mousedown 1", "mouseup 1")
        self.expect_changes(before, self.squares((10, 20)), "press at (10, 20)")

    # Shift, Ctrl and Alt stop the stamping while held; Super adds nothing.
    @rows({"shift": ("shift", False), "ctrl": ("ctrl", False), "alt": ("alt", False),
           "super": ("super", True)})
    def check_keyboard_modifier(self, key, draws):
        before = self.launch()
        self.session.xdo("mousemove 100 100", f"keydown {key}", "mousedown 1",
                         "mousemove 130 100", "mousemove 160 100", f"keyup {key}",
                         "mousemove 190 100", "mouseup 1")
        held = [(100, 100), (130, 100), (160, 100)] if draws else []
        self.expect_changes(before, self.squares(*held, (190, 100)),
                            f"drag with {key} held, then released")

    # xdotool commands after the pointer is at x0, and the positions that get a square.
    @rows({
        "left plus middle": (["mousedown 1", "mousedown 2", "mousemove {x1} {y}",
                              "mousemove {x2} {y}", "mouseup 2", "mousemove {x3} {y}",
                              "mouseup 1"], ["x0", "x3"]),
        "side buttons held with left": (["mousedown 1", "mousedown 8", "mousemove {x1} {y}",
                                         "mouseup 8", "mousedown 9", "mousemove {x2} {y}",
                                         "mouseup 9", "mousemove {x3} {y}", "mouseup 1"],
                                        ["x0", "x1", "x2", "x3"]),
        "middle alone and no button": (["mousedown 2", "mousemove {x1} {y}", "mouseup 2",
                                        "mousemove {x2} {y}", "mousemove {x3} {y}",
                                        "mousedown 1", "mouseup 1"], ["x3"]),
    })
    def check_other_buttons(self, commands, drawn):
        y, xs = 100, {"x0": 100, "x1": 130, "x2": 160, "x3": 190}
        before = self.launch()
        self.session.xdo(f"mousemove {xs['x0']} {y}", *[c.format(y=y, **xs) for c in commands])
        self.expect_changes(before, self.squares(*[(xs[k], y) for k in drawn]),
                            " ".join(commands))

    def test_left_plus_right_draws_nothing(self):
        # Releasing the right button opens the menu, so the gesture ends with Escape.
        before = self.launch()
        self.session.xdo("mousemove 100 100", "mousedown 1", "mousedown 3",
                         "mousemove 130 100", "mousemove 160 100", "mouseup 1",
                         "mousemove 190 100", "mouseup 3")
        self.wait_change(before, "menu after left plus right")
        self.session.xdo("key Escape")
        self.expect_changes(before, self.squares((100, 100)), "left plus right, then Escape")

    def test_double_click_second_press_draws_nothing(self):
        before = self.launch()
        # The second press lands 2 px to the right, well inside the double-click distance,
        # so a square from it would show as a wider first square.
        self.session.xdo("mousemove 300 300", "mousedown 1", "mouseup 1", "mousemove 302 300",
                         "mousedown 1", "mousemove 340 300", "mouseup 1")
        self.expect_changes(before, self.squares((300, 300), (340, 300)), "double click")

    def test_every_report_stamps_one_square(self):
        points = zigzag(20, 10, 12, 200, 150)
        checks.check_drag(self, points, lambda p: self.squares(*p),
                          f"{len(points)} pointer reports", squares=len(points))

    # Press point and the visible width and height of its square.
    @rows({"bottom-right corner": ((WIDTH - 3, HEIGHT - 3), (3, 3)),
           "last column": ((WIDTH - 1, HEIGHT - 20), (1, 5)),
           "right edge": ((WIDTH - 2, 400), (2, 5)),
           "last row": ((600, HEIGHT - 1), (5, 1))})
    def check_square_clipped_at_screen_edge(self, at, visible):
        x, y = at
        before = self.launch()
        self.session.xdo(f"mousemove {x} {y}", "mousedown 1", "mouseup 1")
        after = self.expect_changes(before, self.squares((x, y)), f"press at {x},{y}")
        changed = before.diff(after)
        self.assertEqual((len({p[0] for p in changed}), len({p[1] for p in changed})), visible)

if __name__ == "__main__":
    main()
