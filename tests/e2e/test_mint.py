# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Linux Mint's desktops on X11: Cinnamon, and MATE with marco compositing and not, each with
its own panels. The window-manager checks, with the panels as they were at start (no button
or pager cell of the program's own where they show through) except where the desktop hides
one under a full-screen window; and the menu, colour and size, the chooser, the exit command
and the close request."""

import checks
import test_window_manager
from e2e_case import main, TirvaneCase
from mintsession import MINT_MODES, MintSession
from screens import WAIT


class MintDesktop(test_window_manager.WindowManager):

    @classmethod
    def setUpClass(cls):
        cls.session = MintSession(cls.mode, cls.artifacts).start()

    def launch(self, env=None, wrapper=(), args=()):
        """As the base does, once the desktop has hidden the panel it hides under a full-screen
        window: Cinnamon does so a while after the window covers the screen and holds the keys,
        and on a busy machine the screen holds still meanwhile long enough to pass for
        settled."""
        start = super().launch(env, wrapper, args)
        if self.panel_hidden(start):
            return start
        if self.session.wait_for(self.panel_hidden) is None:
            path = self.session.save(self.session.shot(), self.id().split(".")[-1] + "-panel")
            self.fail(f"the desktop never hid its panel under the full-screen window ({path})")
        return self.stable()

    def panel_span(self):
        """Where the panel that the desktop hides under a full-screen window lies in a shot's
        pixels, as (first, end); (0, 0) where there is none."""
        s = self.session
        rows = s.panel_rows()
        return (rows[0] * s.width, (rows[-1] + 1) * s.width) if rows else (0, 0)

    def panel_hidden(self, shot):
        first, end = self.panel_span()
        return shot.pixels[first:end] == self.session.wallpaper.pixels[first:end]

    def expected_start(self):
        """The desktop as it was, except where the desktop itself hides a panel under a
        full-screen window: the wallpaper shows there."""
        s = self.session
        first, end = self.panel_span()
        if first == end:
            return s.background
        expected = type(s.background)(s.width, s.height, s.background.pixels[:])
        expected.pixels[first:end] = s.wallpaper.pixels[first:end]
        return expected

    def open_menu_at(self, x, y):
        """As the base does, with the box of the menu's own window: marco's and Cinnamon's
        compositors draw a shadow around a menu, beyond it on every side."""
        s = self.session
        known = s.viewable_toplevels()
        before, shot, box = super().open_menu_at(x, y)
        if s.compositor:
            menus = [w for w in s.viewable_toplevels() - known if s.is_override_redirect(w)]
            self.assertEqual(len(menus), 1, f"one menu window should open, saw {menus}")
            window = s.display.create_resource_object("window", menus[0])
            left, top, width, height = s.root_geometry(window)
            box = (left, top, left + width - 1, top + height - 1)
        return before, shot, box

    def test_menu_at_pointer_and_escape_restores(self):
        self.session.save(self.launch(), "start")
        checks.check_menu_at_pointer(self)

    test_colour_and_size_commands = checks.test_colour_and_size_commands

    def test_colour_chooser_opens_and_cancel_restores(self):
        self.launch()
        checks.check_colour_chooser_cancel(self)

    test_exit_command_ends_program = checks.test_exit_command_ends_program

    def test_close_request_ends_program(self):
        self.launch()
        self.app.request_close()
        self.assertEqual(self.app.wait_exit(WAIT), 0, "a close request should give code 0")
        self.assert_screen(self.session.background, "screen after the close request")


CLASSES = {mode: type(f"Mint_{mode.replace('-', '_')}", (MintDesktop,), {})
           for mode in MINT_MODES}


def load_tests(loader, tests, pattern):
    """Only the class of the chosen mode: each starts a session of its own kind."""
    return loader.loadTestsFromTestCase(CLASSES[TirvaneCase.mode])


if __name__ == "__main__":
    main(default_mode="mate", modes=list(MINT_MODES))
