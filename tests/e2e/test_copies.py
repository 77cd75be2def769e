# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Two copies side by side: each covers the screen; closing one leaves the other drawing."""

import os

from e2e_case import TirvaneCase, main
from screens import HEIGHT, WAIT, WIDTH
from x11session import App


class Copies(TirvaneCase):

    def test_closing_one_copy_leaves_the_other_drawing(self):
        s = self.session
        start = self.launch()
        first = self.app
        s.xdo("mousemove 10 20", "mousedown 1", "mouseup 1")
        self.expect_changes(start, self.squares((10, 20)), "square drawn by the first copy")

        second = App(s, self.binary, os.path.join(s.scratch, "tirvane-second.log"))
        self.addCleanup(self._finish_app, second, [first])
        second.wait_mapped()
        # Without a window manager the focus stays with the first copy, which took it; the
        # second copy's menu takes the keys by grabbing the keyboard.
        self.wait_ready(second, keyboard=self.session.window_manager)
        for app in (first, second):
            self.assertEqual(s.root_geometry(app.window), (0, 0, WIDTH, HEIGHT),
                             f"copy {app.pid} must cover the whole screen")
        s.xdo("mousemove 100 100", "mousedown 1", "mouseup 1")
        self.expect_changes(start, self.squares((10, 20), (100, 100)),
                            "square drawn by the second copy, on top")

        # The copy on top, which has the focus, is the one that closes.
        if self.mode == "openbox":
            self.assertTrue(s.wait_window_manager_active(second.window),
                            "the window manager never made the second copy the active window")
            s.xdo("mousemove 640 400", "key alt+F4")
        else:
            self.type_menu_keys(["x"])
        self.assertEqual(second.wait_exit(WAIT), 0, "the closed copy should end with code 0")
        self.assertIsNone(first.proc.poll(), "the other copy must keep running")

        # What the second copy drew went with it; the first copy still draws.
        self.expect_changes(start, self.squares((10, 20)), "screen after one copy closed")
        s.xdo("mousemove 200 300", "mousedown 1", "mousemove 260 300", "mouseup 1")
        self.expect_changes(start, self.squares((10, 20), (200, 300), (260, 300)),
                            "drawing with the copy that is left")


if __name__ == "__main__":
    main()
