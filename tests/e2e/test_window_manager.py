# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Under a window manager with a panel: full cover without decoration, identity, drawing,
Alt+F4."""

import os
import re

from Xlib import Xatom

import checks
from e2e_case import TirvaneCase, main
from screens import components, HEIGHT, WAIT, WIDTH, zigzag
from x11session import PANEL_HEIGHT

ICON_XPM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "icons",
                        "tirvane.xpm")


def xpm_argb(path):
    """The drawn icon as rows of 0xAARRGGBB words, read straight from its XPM source."""
    with open(path) as f:
        strings = re.findall(r'"([^"]*)"', f.read())
    width, height, colours, per_pixel = map(int, strings[0].split()[:4])
    table = {}
    for entry in strings[1:1 + colours]:
        key, value = entry[:per_pixel], entry[per_pixel:].split()[-1]
        table[key] = 0 if value == "None" else 0xFF000000 | int(value.lstrip("#"), 16)
    rows = strings[1 + colours:1 + colours + height]
    return width, height, [table[row[i:i + per_pixel]] for row in rows
                           for i in range(0, width * per_pixel, per_pixel)]


def icon_entries(values):
    """The (width, height, pixels) images a _NET_WM_ICON property holds, one after another."""
    while len(values) >= 2:
        width, height = values[0], values[1]
        yield width, height, values[2:2 + width * height]
        values = values[2 + width * height:]


class WindowManager(TirvaneCase):

    def expected_start(self):
        """The screen the program must show once started: the desktop as it was."""
        return self.session.background

    def test_window_covers_screen_and_panel_without_decoration(self):
        start = self.launch()
        s = self.session
        checks.assert_start_shows(self, start, self.expected_start())
        window = self.app.window
        self.assertEqual(s.root_geometry(window), (0, 0, WIDTH, HEIGHT),
                         "the client area must cover the whole screen, panel included")
        extents = s.cardinal_property(window, "_NET_FRAME_EXTENTS")
        if extents is not None:
            self.assertEqual(extents, [0, 0, 0, 0], "the window manager added a frame")
        # The outermost window the manager made for it must not stick out either.
        frame = window
        root = s.display.screen().root
        while frame.query_tree().parent.id != root.id:
            frame = frame.query_tree().parent
        self.assertEqual(s.root_geometry(frame), (0, 0, WIDTH, HEIGHT))

    def test_desktop_knows_the_program_by_name_class_and_icon(self):
        self.launch()
        s = self.session
        window = self.app.window
        name = window.get_full_property(s.display.intern_atom("_NET_WM_NAME"),
                                        s.display.intern_atom("UTF8_STRING"))
        self.assertEqual(name.value.decode() if name else None, "Tirvane",
                         "task bars and switchers show _NET_WM_NAME")
        wm_class = window.get_full_property(Xatom.WM_CLASS, Xatom.STRING)
        self.assertIsNotNone(wm_class, "the window has no WM_CLASS")
        self.assertEqual(wm_class.value.split(b"\0")[0], b"tirvane",
                         "the class instance must match the desktop entry's program")
        width, height, expected = xpm_argb(ICON_XPM)
        icons = {(w, h): pixels for w, h, pixels
                 in icon_entries(s.cardinal_property(window, "_NET_WM_ICON") or [])}
        self.assertIn((width, height), icons, f"no {width}x{height} icon in {list(icons)}")
        self.assertEqual(list(icons[(width, height)]), expected,
                         "the window's icon is not the drawn one, pixel for pixel")

    def test_left_out_of_task_bars_and_pagers(self):
        # What the window manager keeps of the window's request, which task lists and
        # pagers read; where a panel shows through, the start check sees it unchanged too.
        self.launch()
        d = self.session.display
        prop = self.app.window.get_full_property(d.intern_atom("_NET_WM_STATE"), Xatom.ATOM)
        states = {d.get_atom_name(atom) for atom in (prop.value if prop else [])}
        for state in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                      "_NET_WM_STATE_FULLSCREEN"):
            self.assertIn(state, states, "the window manager should keep the window's states")

    def test_every_report_stamps_one_square_over_panel(self):
        # The lower rows lie on the panel: squares there show the window is above it and
        # takes the pointer there too.
        points = zigzag(20, 4, 12, 200, HEIGHT - PANEL_HEIGHT - 24)
        self.assertGreater(points[-1][1], HEIGHT - PANEL_HEIGHT)
        before = self.launch()
        # A window manager that binds the button freezes the pointer until it has decided
        # what the press means, and the X server merges the moves it queues meanwhile: the
        # moves start once the press has reached the program.
        self.session.xdo(f"mousemove {points[0][0]} {points[0][1]}", "mousedown 1")
        self.expect_changes(before, self.squares(points[0]), "press starting the drag")
        self.session.xdo(*[f"mousemove {x} {y}" for x, y in points[1:]], "mouseup 1")
        after = self.expect_changes(before, self.squares(*points),
                                    f"{len(points)} pointer reports")
        self.assertEqual(components(before.diff(after)), len(points))

    def test_drawing_and_menu_under_window_manager(self):
        start = self.launch()
        self.session.xdo("mousemove 10 20", "mousedown 1", "mouseup 1")
        self.expect_changes(start, self.squares((10, 20)), "press at (10, 20)")
        before, _, box = self.open_menu_at(400, 300)
        self.assertTrue(0 <= box[0] - 400 <= 3 and 0 <= box[1] - 300 <= 3,
                        f"menu box {box} should start at the pointer (400, 300)")
        self.session.xdo("key Escape")
        self.assert_screen(before, "screen after Escape")

    def test_alt_f4_ends_program(self):
        self.launch()
        self.assertTrue(self.session.wait_window_manager_active(self.app.window),
                        "the window manager never made the program's window the active one "
                        f"with the keyboard in it ({self.session.describe_keyboard()})")
        self.session.xdo("mousemove 640 400", "key alt+F4")
        code = self.app.wait_exit(WAIT)
        self.assertEqual(code, 0, "Alt+F4 should end the program with code 0 "
                                  f"({self.session.describe_keyboard()})")
        self.assert_screen(self.session.background, "screen after Alt+F4")


if __name__ == "__main__":
    main(default_mode="openbox")
