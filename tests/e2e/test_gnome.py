# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Under GNOME (gnome-shell 43), on Wayland and on X11: the desktop shows through, drawing,
the menu, the chooser, closing.

On Wayland the window is maximised, so the top bar stays in view and usable above it (mutter
puts black behind a see-through full-screen window); on X11 it is full screen, and GNOME hides
its top bar while it is up, so the wallpaper shows in those rows.
"""

import os

import checks
from e2e_case import TirvaneCase, main
from gnomesession import GnomeWaylandSession, GnomeX11Session, CLOCK_BOX, TOP_BAR_HEIGHT, \
    blank_clock
from screens import components, HEIGHT, poll, Shot, WAIT, WIDTH, zigzag
from x11session import App

SESSIONS = {"wayland": GnomeWaylandSession, "x11": GnomeX11Session}
# Where the top bar names the application whose window has the focus.
APP_NAME_BOX = (110, 0, CLOCK_BOX[0], TOP_BAR_HEIGHT)


class Gnome(TirvaneCase):

    @classmethod
    def setUpClass(cls):
        cls.session = SESSIONS[cls.mode](f"gnome_{cls.mode}", cls.artifacts).start()

    @property
    def on_wayland(self):
        return self.mode == "wayland"

    def launch(self):
        """Start the program; return the still screen once the desktop has settled it: on
        Wayland maximised below the top bar, on X11 full screen with the top bar hidden."""
        s = self.session
        log = os.path.join(s.scratch, f"tirvane-{self.id().split('.')[-1]}.log")
        self.app = App(s, self.binary, log)
        self.addCleanup(self._finish_app, self.app)
        self.app.wait_mapped()
        cover = (0, TOP_BAR_HEIGHT, WIDTH, HEIGHT - TOP_BAR_HEIGHT) if self.on_wayland \
            else (0, 0, WIDTH, HEIGHT)
        self.assertTrue(poll(lambda: s.root_geometry(self.app.window) == cover, 5),
                        f"the window should cover {cover}, not "
                        f"{s.root_geometry(self.app.window)}")
        if not self.on_wayland:
            self.assertIsNotNone(s.wait_for(self.top_bar_hidden, 5), "the top bar stayed")
        return self.stable()

    def top_bar_hidden(self, shot):
        wallpaper = self.session.shell.wallpaper
        top = TOP_BAR_HEIGHT * WIDTH
        return shot.pixels[:top] == blank_clock(Shot(WIDTH, HEIGHT, wallpaper.pixels[:]))\
            .pixels[:top]

    def focus_window(self):
        """A middle click, which draws nothing, gives the window the keyboard as any click
        does; GNOME does not hand the keyboard to a window that was not started from it."""
        s = self.session
        before = self.stable()
        s.xdo("mousemove 640 500", "click 2")
        self.expect_changes(before, {}, "middle click")
        if self.on_wayland:
            self.assertTrue(poll(lambda: (s.viewable_window_of(self.app.pid) or {})
                                 .get("has-focus"), 5), "the window never took the keyboard")

    def _finish_app(self, app):
        # The program's own exit path runs its leak check: close the window as a user would.
        if self.on_wayland and app.proc.poll() is None:
            try:
                self.session.xdo("key Escape", "key Escape", "mousemove 640 500", "click 2",
                                 "key alt+F4")
                app.wait_exit(WAIT)
            except Exception:
                pass
        super()._finish_app(app)

    def test_start_leaves_screen_unchanged(self):
        start = self.launch()
        s = self.session
        if self.on_wayland:
            self.assertEqual(s.window_by_id(self.app.window["id"]).get("client-type"), 0,
                             "the program should be a Wayland client, not one of Xwayland")
            # The top bar stays, naming the focused application; the rest is the desktop.
            expected = Shot(WIDTH, HEIGHT, s.background.pixels[:])
            x0, y0, x1, y1 = APP_NAME_BOX
            for y in range(y0, y1):
                expected.pixels[y * WIDTH + x0:y * WIDTH + x1] = \
                    start.pixels[y * WIDTH + x0:y * WIDTH + x1]
        else:
            expected = blank_clock(Shot(WIDTH, HEIGHT, s.shell.wallpaper.pixels[:]))
        checks.assert_start_shows(self, start, expected)
        s.save(start, "start")
        # Drawing reaches the window's first row, right below the top bar on Wayland.
        top = TOP_BAR_HEIGHT if self.on_wayland else 100
        s.xdo(f"mousemove 640 {top}", "mousedown 1", "mouseup 1")
        self.expect_changes(start, self.squares((640, top)), "press at the window's top edge")
        self.assertEqual(self.app.log_text(), "", "nothing to report where the desktop shows")

    def test_every_report_stamps_one_square(self):
        points = zigzag(20, 5, 12, 200, 150)
        before = self.launch()
        s = self.session
        s.xdo(f"mousemove {points[0][0]} {points[0][1]}", "mousedown 1")
        self.expect_changes(before, self.squares(points[0]), "press starting the drag")
        s.xdo(*[f"mousemove {x} {y}" for x, y in points[1:]], "mouseup 1")
        after = self.expect_changes(before, self.squares(*points),
                                    f"{len(points)} pointer reports")
        self.assertEqual(components(before.diff(after)), len(points))
        # Clipped at the edge of the monitor.
        before = after
        s.xdo(f"mousemove {WIDTH - 2} {HEIGHT - 3}", "mousedown 1", "mouseup 1")
        self.expect_changes(before, self.squares((WIDTH - 2, HEIGHT - 3)), "press at the corner")

    def test_menu_opens_at_pointer_and_escape_restores(self):
        start = self.launch()
        s = self.session
        # A stroke under where the menu opens: the menu must leave it as it was.
        stroke = [(300 + 4 * i, 330 + (i % 8)) for i in range(40)]
        s.xdo(f"mousemove {stroke[0][0]} {stroke[0][1]}", "mousedown 1",
              *[f"mousemove {x} {y}" for x, y in stroke[1:]], "mouseup 1")
        self.expect_changes(start, self.squares(*stroke), "stroke before the menu")
        before, with_menu, box = self.open_menu_at(400, 300)
        s.save(with_menu, "menu-open")
        # X11 adds a drop shadow above and left of the menu.
        self.assertTrue(-20 <= box[0] - 400 <= 3 and -20 <= box[1] - 300 <= 3,
                        f"menu box {box} should start at the pointer (400, 300)")
        self.assertTrue(box[2] - box[0] >= 60 and box[3] - box[1] >= 40, f"menu box {box}")
        s.xdo("key y")
        with_submenu, _ = self.wait_change(with_menu, "colour submenu")
        s.save(with_submenu, "colour-submenu")
        s.xdo("key Escape")
        self.wait_change(with_submenu, "submenu closing")
        s.xdo("key Escape")
        self.assert_screen(before, "screen after Escape")

    test_colour_and_size_commands = checks.test_colour_and_size_commands

    def test_colour_chooser_opens_and_cancel_restores(self):
        self.launch()
        # A dialog of a program without the keyboard does not get it either, clicked or not.
        self.focus_window()
        s = self.session
        # On X11 mutter hands the keyboard to the dialog of the window that holds it, which the
        # check waits for. No click: one on the title bar starts a move, which the Escape then
        # ends instead of the dialog, and what changed as the dialog showed takes in mutter's
        # shadow, through which a click reaches the program's window below, which then draws.
        give_keys = None
        if self.on_wayland:
            def give_keys(dialog, box):
                # It opens with the keyboard: a click on the title bar that Qt draws would
                # start a move, which the Escape would then end instead of the dialog.
                self.assertTrue(poll(lambda: (s.window_by_id(dialog) or {}).get("has-focus"),
                                     5, 0.1), "the colour chooser never took the keyboard")
        checks.check_colour_chooser_cancel(self, give_keys)

    test_exit_command_ends_program = checks.test_exit_command_ends_program

    def test_alt_f4_ends_program(self):
        self.launch()
        self.focus_window()
        self.session.xdo("key alt+F4")
        self.assertEqual(self.app.wait_exit(WAIT), 0, "Alt+F4 should end the program with code 0")
        self.assert_screen(self.session.background, "screen after Alt+F4")


if __name__ == "__main__":
    main(default_mode="wayland", modes=list(SESSIONS))
