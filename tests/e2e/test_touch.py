# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Fingers on a touch screen, sent through the compositor as a touch screen reports them: KWin's
fake input on KDE Plasma's Wayland session, and a remote desktop session of mutter's on GNOME's.
The rows of the program's touch table that a compositor can send: one finger draws one square a
report at the touch point, a second finger stops all drawing, the finger left behind draws
nothing, lifting ends the stroke."""

import os

import checks
from e2e_case import rows, TirvaneCase, main
from kwinsession import KWinWaylandSession
from screens import WAIT
from touchwatch import TouchWatch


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
        self.send_touches(touch_commands(script))
        # Each row's last square comes after every report that must draw nothing.
        after = self.expect_changes(start, self.squares(*squares), script)
        self.session.save(after, self.id().split(".")[-1])

    def send_touches(self, commands):
        """Send the input helper's touch lines, which the compositor hands on one frame a
        report."""
        self.session.xdo(*commands)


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
        with s.stopped_on_failure():
            # mutter adds its touch screen to the seat with the first touch: programs started
            # before then have no touch device. A tap on the wallpaper, which does nothing
            # there.
            s.xdo("touchdown 0 640 600", "touchup 0")
            s.settle_background()
            # The program reaches mutter through a socket that notes what it is handed.
            cls.watch = TouchWatch(s.wayland_display, os.path.join(s.scratch, "touch-watch"))
            s.app_env = dict(s.app_env, WAYLAND_DISPLAY=cls.watch.path)

    @classmethod
    def tearDownClass(cls):
        cls.watch.close()
        super().tearDownClass()

    def launch(self):
        import test_gnome
        return test_gnome.Gnome.launch(self)

    def send_touches(self, commands):
        """mutter hands on the reports that came in while it was busy with one in a single
        frame, where the program's toolkit keeps a finger's last report only: a press and a
        move in one frame are a move of a finger that never touched, and the stroke is lost.
        A touch screen sends its reports milliseconds apart, each in a frame of its own: each
        report goes once the program has been handed the one before, in a frame of its own, or,
        for a lift, at all (mutter 43 ends no frame with a lift)."""
        for command in commands:
            since = self.watch.count()
            self.session.xdo(command)
            event = {"touchdown": "down", "touchmove": "motion", "touchup": "up"}[
                command.split()[0]]

            def handed_on(events):
                if event not in events:
                    return False
                return event == "up" or "frame" in events[events.index(event):]
            if not self.watch.wait_for(since, handed_on, WAIT):
                self.fail(f"mutter never handed the program {command!r} "
                          f"{'' if event == 'up' else 'in a frame '}within {WAIT} s; it "
                          f"handed on {self.watch.events[since:]}")


CLASSES = {"kde-wayland": KdeWaylandTouch, "gnome-wayland": GnomeWaylandTouch}


def load_tests(loader, tests, pattern):
    return loader.loadTestsFromTestCase(CLASSES[TirvaneCase.mode])


if __name__ == "__main__":
    main(default_mode="kde-wayland", modes=list(CLASSES))
