# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Natively on Wayland (headless sway): the overlay, drawing, the menu, the chooser, closing."""

import os

import checks
from e2e_case import rows, TirvaneCase, main
from waylandproxy import GlobalHidingProxy
from waylandsession import WaylandSession
from screens import HEIGHT, poll, WAIT, WIDTH, zigzag
from x11session import App


class Wayland(TirvaneCase):

    @classmethod
    def setUpClass(cls):
        cls.session = WaylandSession(cls.mode, cls.artifacts).start()

    def launch(self, env=None, seen_as=None):
        return checks.launch_full_screen(self, env, seen_as)

    def test_full_screen_overlay_shows_desktop(self):
        start = self.launch()
        s = self.session
        view = s.viewable_window_of(self.app.pid)
        self.assertEqual(view.get("shell"), "xdg_shell", "the program should be a Wayland client")
        self.assertEqual(view.get("app_id"), "org.ostrelka.Tirvane")
        self.assertEqual(view.get("fullscreen_mode"), 1, "the window should be full-screen")
        self.assertEqual(s.root_geometry(view), (0, 0, WIDTH, HEIGHT))
        checks.assert_start_shows(self, start, s.background)
        self.assertEqual(self.app.log_text(), "",
                         "nothing to report on a compositor that allows all")

    def test_without_reading_the_screen_says_so_and_still_draws(self):
        # The same compositor, but the program cannot see its screen-copy protocol.
        s = self.session
        proxy = GlobalHidingProxy(s.wayland_display, os.path.join(s.scratch, "no-screencopy"),
                                  {"zwlr_screencopy_manager_v1"})
        self.addCleanup(proxy.close)
        # sway knows a client by the process at the other end of its socket: the proxy's.
        self.launch(dict(s.app_env, WAYLAND_DISPLAY=proxy.path), seen_as=os.getpid())
        # sway shows black behind a see-through full-screen window.
        before = s.wait_for(lambda shot: shot.pixel(WIDTH // 2, HEIGHT // 2) == (0, 0, 0))
        self.assertIsNotNone(before, "sway never showed its black behind the window")
        before = self.stable()
        lines = self.app.log_text().splitlines()
        self.assertEqual(len(lines), 1, f"one line on standard error, not {lines}")
        self.assertRegex(lines[0], r"^tirvane: .*read the screen")
        s.xdo("mousemove 300 200", "mousedown 1", "mousemove 320 200", "mouseup 1")
        after = self.expect_changes(before, self.squares((300, 200), (320, 200)),
                                    "drag of two reports")
        s.save(after, "see-through")

    def test_every_report_stamps_one_square(self):
        points = zigzag(20, 5, 12, 200, 150)
        _, after = checks.check_drag(self, points, lambda p: self.squares(*p),
                                     f"{len(points)} pointer reports", squares=len(points))
        # Clipped at the edge of the output, as on X.
        before = after
        self.session.xdo(f"mousemove {WIDTH - 2} {HEIGHT - 3}", "mousedown 1", "mouseup 1")
        self.expect_changes(before, self.squares((WIDTH - 2, HEIGHT - 3)), "press at the corner")

    test_menu_opens_at_pointer_and_escape_restores = \
        checks.test_menu_opens_at_pointer_and_escape_restores
    test_colour_and_size_commands = checks.test_colour_and_size_commands

    def test_colour_chooser_opens_and_cancel_restores(self):
        self.launch()
        s = self.session

        def give_keys(dialog, box):
            # sway leaves the keyboard with a full-screen window when a dialog of it opens; a
            # click on the dialog's title bar gives the dialog the keys, as a user would.
            checks.click_title_bar(s, dialog)
            self.assertTrue(poll(lambda: (s.window_by_id(dialog) or {}).get("focused"), WAIT),
                            "the colour chooser never took the keyboard")
        checks.check_colour_chooser_cancel(self, give_keys)

    # Qt's Wayland reading thread, woken as the program ends, may get a core only after the
    # main thread has begun to close the connection, as on a busy machine; a preloaded library
    # makes it wake 30 ms late every time.
    @rows({"plain": [None], "toolkit reader waking late": ["TIRVANE_SLOWWAKE"]})
    def check_exit_command_ends_program(self, preload_variable):
        if preload_variable:
            preload = os.environ.get(preload_variable)
            if not preload:
                self.skipTest(f"set {preload_variable} to the late-waking library")
            env = dict(self.session.app_env, LD_PRELOAD=preload)
            # A sanitized program wants its runtime loaded first; the preload comes before it.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                         "verify_asan_link_order=0"]))
            self.launch(env)
            with open(f"/proc/{self.app.pid}/maps", encoding="utf-8") as f:
                self.assertIn(preload, f.read(), "the preload is not in the program")
        else:
            self.launch()
        before = self.type_menu_keys(["x"])
        code = self.app.wait_exit(WAIT)
        if code is None:
            menu = "still shows" if self.session.shot() != before else "has gone"
            self.fail(f"X in the menu did not end the program; the menu {menu}")
        self.assertEqual(code, 0, "exit command should end with code 0")
        self.assert_screen(self.session.background, "screen after exit")

    def test_compositor_close_request_ends_program(self):
        self.launch()
        self.session.swaymsg(f"[pid={self.app.pid}] kill")
        self.assertEqual(self.app.wait_exit(WAIT), 0, "a close request should end with code 0")
        self.assert_screen(self.session.background, "screen after the close request")


class RefusedFullScreen(TirvaneCase):
    """A compositor that keeps the window floating at a size of its own choosing."""

    @classmethod
    def setUpClass(cls):
        rule = ('for_window [app_id="org.ostrelka.Tirvane"] fullscreen disable, '
                'floating enable, resize set 640 400, move position 100 100')
        cls.session = WaylandSession(cls.mode, cls.artifacts, [rule]).start()

    def test_says_so_and_still_draws(self):
        s = self.session
        self.app = App(s, self.binary, os.path.join(s.scratch, "tirvane-refused.log"))
        self.addCleanup(self._finish_app, self.app)
        self.app.wait_mapped()
        settled = poll(lambda: s.root_geometry(self.app.window) == (100, 100, 640, 400), WAIT)
        self.assertTrue(settled, f"sway put the window at {s.root_geometry(self.app.window)}")
        before = self.stable()
        s.xdo("mousemove 150 170", "mousedown 1", "mousemove 170 170", "mouseup 1")
        after = self.expect_changes(before, self.squares((150, 170), (170, 170)),
                                    "drag of two reports in the smaller window")
        s.save(after, "refused-full-screen")
        # The program speaks up once the user draws, when the compositor has long settled.
        lines = self.app.log_text().splitlines()
        self.assertEqual(len(lines), 1, f"one line on standard error, not {lines}")
        self.assertRegex(lines[0], r"^tirvane: .*cover")


if __name__ == "__main__":
    main(default_mode="sway", modes=["sway"])
