# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Fingers on a touch screen, sent through the compositor as a touch screen reports them: KWin's
fake input on KDE Plasma's Wayland session, and a remote desktop session of mutter's on GNOME's.
The rows of the program's touch table that a compositor can send: one finger draws one square a
report at the touch point, a second finger stops all drawing, the finger left behind draws
nothing, lifting ends the stroke."""

import checks
from e2e_case import rows, TirvaneCase, main
from kwinsession import KWinWaylandSession


def touch_commands(script):
    """The input helper's lines for a script such as "1 down 100,100; 1 move 130,100; 1 up":
    finger, what it does and where, one report a step."""
    lines = []
    for step in script.split(";"):
        finger, change, *at = step.split()
        x, y = at[0].split(",") if at else (None, None)
        lines.append(f"touchup {finger}" if change == "up"
                     else f"touch{change} {finger} {x} {y}")
    return lines


class TouchRows(TirvaneCase):
    """The rows every compositor runs; the classes below say how it starts."""

    @rows({
        "one finger draws a square a report": (
            "1 down 100,100; 1 move 130,100; 1 move 160,100; 1 move 190,110; 1 up",
            [(100, 100), (130, 100), (160, 100), (190, 110)]),
        "a second finger stops all drawing": (
            "1 down 100,100; 2 down 300,300; 2 move 330,300; 1 move 130,100; 2 move 360,300;"
            "2 up; 1 move 160,100; 1 up",
            [(100, 100), (160, 100)]),
        "the finger left behind draws nothing": (
            "1 down 100,100; 2 down 300,300; 1 up; 2 move 330,300; 2 move 360,300; 2 up;"
            "3 down 500,500; 3 up",
            [(100, 100), (500, 500)]),
        "lifting ends the stroke": (
            "1 down 100,100; 1 move 130,100; 1 up; 1 down 100,200; 1 up; 7 down 100,300;"
            "7 move 130,300; 7 up",
            [(100, 100), (130, 100), (100, 200), (100, 300), (130, 300)]),
    })
    def check_fingers(self, script, squares):
        start = self.launch()
        self.session.xdo(*touch_commands(script))
        # Each row's last square comes after every report that must draw nothing.
        after = self.expect_changes(start, self.squares(*squares), script)
        self.session.save(after, self.id().split(".")[-1])


class KdeWaylandTouch(TouchRows):

    @classmethod
    def setUpClass(cls):
        cls.session = KWinWaylandSession(cls.mode, cls.artifacts).start()

    def launch(self, env=None):
        return checks.launch_full_screen(self, env)


class GnomeWaylandTouch(TouchRows):
    """mutter takes touch points from a remote desktop session linked to a screen cast of the
    monitor, at the stream's coordinates: the monitor's own, where the window lies maximised
    below the top bar."""

    on_wayland = True

    @classmethod
    def setUpClass(cls):
        # Imported here: only this session needs GLib's introspection.
        from gnomesession import GnomeWaylandSession
        cls.session = s = GnomeWaylandSession("gnome_wayland", cls.artifacts,
                                              touch=True).start()
        # mutter adds its touch screen to the seat with the first touch: programs started
        # before then have no touch device. A tap on the wallpaper, which does nothing there.
        s.xdo("touchdown 0 640 600", "touchup 0")
        s.settle_background()

    def launch(self):
        import test_gnome
        return test_gnome.Gnome.launch(self)


CLASSES = {"kde-wayland": KdeWaylandTouch, "gnome-wayland": GnomeWaylandTouch}


def load_tests(loader, tests, pattern):
    return loader.loadTestsFromTestCase(CLASSES[TirvaneCase.mode])


if __name__ == "__main__":
    main(default_mode="kde-wayland", modes=list(CLASSES))
