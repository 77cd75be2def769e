# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""KDE Plasma's KWin, on Wayland and on X11 with compositing on and off: the checks of the
sway and window-manager sessions, run against KWin sessions, and pictures of the program at
work there."""

import statistics
import sys
import time

import checks
import test_wayland
import test_window_manager
from e2e_case import TirvaneCase, main
from kwinsession import KWinWaylandSession, KWinX11Session
from screens import WAIT, zigzag


class KdeChecks:
    """What every KWin session adds: pictures of the program at work over the wallpaper, and
    how long the program takes to start there."""

    startups = []

    def launch(self, *args, **kwargs):
        started = time.monotonic()
        shot = super().launch(*args, **kwargs)
        self.startups.append(time.monotonic() - started)
        return shot

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        if cls.startups:
            print(f"[{cls.mode}] start until a still screen: median "
                  f"{statistics.median(cls.startups):.2f} s, {min(cls.startups):.2f}-"
                  f"{max(cls.startups):.2f} s over {len(cls.startups)} starts", file=sys.stderr)

    def test_drawing_under_the_colour_submenu(self):
        before = self.launch()
        s = self.session
        stamps = []
        for keys, rgb, row in ((None, (255, 0, 0), 0), (["y", "u"], (255, 0, 255), 1),
                               (["y", "v"], (255, 255, 0), 2)):
            if keys:
                self.choose(keys, at=(900, 500))
            points = zigzag(16, 2, 12, 120, 80 + 40 * row)
            s.xdo(*checks.drag_commands(points))
            stamps += [(x, y, 5, rgb) for x, y in points]
            drawn = self.expect_changes(before, self.squares(*stamps), f"zigzag {row + 1}")
        s.save(drawn, "drawing")
        _, with_menu, menu = self.open_menu_at(200, 260)
        s.xdo("key y")
        with_submenu, submenu = self.wait_change(with_menu, "colour submenu")
        s.save(with_submenu, "colour-submenu")
        self.assertGreater(submenu[2], menu[2], f"submenu box {submenu} beside menu {menu}")
        s.xdo("key Escape")
        self.wait_change(with_submenu, "submenu closing")
        s.xdo("key Escape")
        self.assert_screen(drawn, "screen after both menus closed")


class KdeWayland(KdeChecks, test_wayland.Wayland):
    """kwin_wayland on a virtual output with a desktop window showing a busy wallpaper."""

    @classmethod
    def setUpClass(cls):
        cls.session = KWinWaylandSession(cls.mode, cls.artifacts).start()

    # KWin offers no screen copy to hide; behind the see-through window it draws the desktop,
    # which the start check shows, along with a standard error left empty.
    test_without_reading_the_screen_says_so_and_still_draws = None

    def test_compositor_close_request_ends_program(self):
        self.launch()
        # KWin's own shortcut for closing the active window.
        self.session.xdo("mousemove 640 400", "key alt+F4")
        self.assertEqual(self.app.wait_exit(WAIT), 0, "Alt+F4 should end the program with code 0")
        self.assert_screen(self.session.background, "screen after Alt+F4")


class KdeX11(KdeChecks, test_window_manager.WindowManager):
    """kwin_x11 on Xvfb, with Plasma's desktop window and a panel, compositing."""

    compositing = True

    @classmethod
    def setUpClass(cls):
        cls.session = KWinX11Session(cls.mode, cls.artifacts, cls.compositing).start()

    test_every_report_stamps_one_square_and_clips_at_the_edge = \
        test_wayland.Wayland.test_every_report_stamps_one_square
    test_colour_and_size_commands = test_wayland.Wayland.test_colour_and_size_commands
    test_exit_command_ends_program = test_wayland.Wayland.test_exit_command_ends_program__plain

    def test_colour_chooser_opens_and_cancel_restores(self):
        # Where the dialog stands is KWin's choice, and KWin gives it the keyboard.
        self.launch()
        checks.check_colour_chooser_cancel(self, shown_within=5)

    def test_standard_error_stays_empty(self):
        self.launch()
        self.session.xdo("mousemove 300 300", "mousedown 1", "mousemove 320 300", "mouseup 1")
        self.type_menu_keys(["x"])
        self.assertEqual(self.app.wait_exit(WAIT), 0, "exit command should give code 0")
        self.assertEqual(self.app.log_text(), "", "nothing to report where the desktop shows")


class KdeX11NoCompositing(KdeX11):
    """The same with KWin's compositing turned off in its settings."""

    compositing = False


CLASSES = {"kde-wayland": KdeWayland, "kde-x11": KdeX11,
           "kde-x11-nocompositing": KdeX11NoCompositing}


def load_tests(loader, tests, pattern):
    """Only the class of the chosen mode: each starts a session of its own kind."""
    return loader.loadTestsFromTestCase(CLASSES[TirvaneCase.mode])


if __name__ == "__main__":
    main(default_mode="kde-wayland", modes=list(CLASSES))
