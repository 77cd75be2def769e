# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""The toolkit's own texts follow the session's language: the colour chooser reads Japanese in
a Japanese session and English in a C one.

    python3 test_language.py --binary build/src/tirvane --mode bare
"""

import e2e_case
from e2e_case import TirvaneCase, rows
from screens import WAIT


def is_japanese(text):
    return any(0x3040 <= ord(c) <= 0x30FF or 0x4E00 <= ord(c) <= 0x9FFF for c in text)


class Language(TirvaneCase):

    @rows({"Japanese session": ("ja_JP.UTF-8", True), "C session": ("C.UTF-8", False)})
    def check_colour_chooser_speaks(self, locale, japanese):
        s = self.session
        self.launch(dict(s.app_env, LANG=locale, LC_ALL=locale))
        before, shot, _, dialog = self.open_dialog(["y", "c"], "colour chooser opening")
        s.save(shot, f"colour-chooser-{locale.split('.')[0]}")
        # Qt adds the program's name to every window title.
        title = (s.window_title(dialog) or "").removesuffix(" — Tirvane")
        if japanese:
            self.assertTrue(is_japanese(title), title)
        else:
            self.assertEqual(title, "Select Color")
        s.xdo("key Escape")
        self.assert_screen(before, "screen after cancelling the colour chooser")
        self.type_menu_keys(["x"])
        self.assertEqual(self.app.wait_exit(WAIT), 0, "the exit command should give code 0")
        self.assertEqual(self.app.log_text(), "",
                         f"the program should say nothing in a {locale} session")


if __name__ == "__main__":
    e2e_case.main()
