# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""The popup menu driven by real clicks and keys: placement, commands, colour chooser."""

import os

import checks
from e2e_case import TirvaneCase, main, rows
from screens import HEIGHT, tree_digest, WAIT, WIDTH

# Access key in the colour submenu and the colour the next square takes. Each row picks
# another colour first, so that red, the colour at start, is a real change too.
COLOURS = {"fuchsia": ("u", (255, 0, 255)), "yellow": ("v", (255, 255, 0)),
           "lime": ("w", (0, 255, 0)), "aqua": ("x", (0, 255, 255)),
           "white": ("y", (255, 255, 255)), "black": ("z", (0, 0, 0)),
           "red": ("t", (255, 0, 0))}
# Access key in the size submenu and the side of the next square; as above, 5 is no exception.
SIZES = {"20 pixels": ("b", 20), "10 pixels": ("w", 10), "3 pixels": ("n", 3),
         "5 pixels": ("m", 5)}

# Another program's colour-dialog store: the program must neither read-modify-write it
# nor create anything beside it.
QT_PROJECT_CONF = "[Qt]\n" + "".join(
    f"customColors\\{i}={0xFF000000 | (i * 0x0F0D0B)}\n" for i in range(16))


class Menu(TirvaneCase):

    def test_right_click_opens_menu_at_pointer_and_escape_restores(self):
        self.launch()
        checks.check_menu_at_pointer(self)

    @rows({"shift+F10": ("shift+F10",), "menu key": ("Menu",)})
    def check_keyboard_opens_menu_at_client_origin(self, keys):
        before = self.launch()
        # The pointer stays far from the origin so it highlights no item.
        self.session.xdo("mousemove 640 500", f"key {keys}")
        _, box = self.wait_change(before, f"menu from {keys}")
        self.assertEqual(box[:2], (0, 0), f"menu box {box} should start at (0, 0)")
        self.session.xdo("key Escape")
        self.assert_screen(before, f"screen after Escape ({keys})")

    def command_then_square(self, submenu, key, away, square):
        """Choose `away` in the submenu, then `key`: a press must stamp `square`."""
        self.launch()
        self.choose([submenu, away])
        before = self.choose([submenu, key])
        self.session.xdo("mousemove 100 650", "mousedown 1", "mouseup 1")
        self.expect_changes(before, self.squares(square), f"square after {submenu},{key}")

    @rows(COLOURS)
    def check_colour_command(self, key, rgb):
        # Away from the colour at start first.
        self.command_then_square("y", key, "z" if key == "u" else "u", (100, 650, 5, rgb))

    @rows(SIZES)
    def check_size_command(self, key, size):
        # Away from the size at start first.
        self.command_then_square("z", key, "n" if key == "b" else "b", (100, 650, size))

    def test_exit_command_ends_program(self):
        self.launch()
        self.type_menu_keys(["x"])
        code = self.app.wait_exit(WAIT)
        self.assertEqual(code, 0, "exit command should end the program with code 0")
        self.assert_screen(self.session.background, "screen after exit")

    def test_colour_chooser_cancel_keeps_colour_and_writes_nothing(self):
        s = self.session
        config = s.app_env["XDG_CONFIG_HOME"]
        with open(os.path.join(config, "QtProject.conf"), "w") as f:
            f.write(QT_PROJECT_CONF)
        os.makedirs(os.path.join(config, "otherprogram"), exist_ok=True)
        with open(os.path.join(config, "otherprogram", "settings.ini"), "w") as f:
            f.write("[General]\nkept=1\n")
        home_before = tree_digest(s.app_home)

        self.launch()
        before = self.choose(["y", "w"])  # lime, so a cancel falling back to red shows
        s.xdo("mousemove 100 650", "mousedown 1", "mouseup 1")
        self.expect_changes(before, self.squares((100, 650, 5, (0, 255, 0))), "lime square")

        before, with_dialog, box, _ = self.open_dialog(["y", "c"], "colour chooser opening")
        s.save(with_dialog, "colour-chooser")
        width, height = box[2] - box[0] + 1, box[3] - box[1] + 1
        self.assertTrue(width >= 200 and height >= 150,
                        f"changed box {box} is too small for a colour dialog")
        # Centred across the monitor, a third of the free height above it.
        self.assertLessEqual(abs(box[0] - (WIDTH - width) // 2), 3, f"dialog box {box}")
        self.assertLessEqual(abs(box[1] - (HEIGHT - height) // 3), 3, f"dialog box {box}")

        s.xdo("key Escape")
        self.assert_screen(before, "screen after cancelling the colour chooser")
        s.xdo("mousemove 140 650", "mousedown 1", "mouseup 1")
        self.expect_changes(before, self.squares((140, 650, 5, (0, 255, 0))),
                            "square after cancel keeps lime")

        self.type_menu_keys(["x"])
        self.assertEqual(self.app.wait_exit(WAIT), 0, "exit command should give code 0")
        home_after = tree_digest(s.app_home)
        changed = sorted(k for k in set(home_before) | set(home_after)
                         if home_before.get(k) != home_after.get(k))
        if changed:
            self.fail(f"the program changed its home folder {s.app_home}:\n" + "\n".join(
                f"  {k}:\n    before {home_before.get(k)!r}\n    after  {home_after.get(k)!r}"
                for k in changed))


if __name__ == "__main__":
    main()
