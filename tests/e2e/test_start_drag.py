# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""A drag right as the program starts, under X11 window managers, beside the least client.

The press comes as soon as the window covers the screen, is the window manager's active window
with the keyboard in it, and shows; the moves follow at once, about 1 ms apart as a real mouse
reports them, and as fast as the machine sends them. The same drag goes first to xfloor
(tests/e2e/x11floor), which fills one square per report it is given and nothing else: what the
desktop loses before any client sees a report, or after a client has drawn it, xfloor loses as
well, and both figures are printed. Each pace is repeated TIRVANE_START_DRAG_REPEATS times (3
unless set), each time with newly started programs.
"""

import os
import sys

from e2e_case import TirvaneCase, main, rows
from screens import RED, Shot, WAIT, zigzag
from x11session import App, Session

# 30 reports, 12 pixels apart: a merged one leaves a gap of its own.
POINTS = zigzag(15, 2, 12, 200, 200)
# Seconds between two reports, and xdotool's own pace, which sends thousands a second.
PACES = {"mouse pace": 0.001, "machine speed": 0}
REPEATS = int(os.environ.get("TIRVANE_START_DRAG_REPEATS", "3"))
# Window managers that hold the pointer for a press on every window, the active one too:
# openbox binds Focus and Raise to the left button in every window and lets the press go on
# to the window only once it has run them, and xfwm4 holds it as well. Until then the X server
# keeps, of the moves that come meanwhile, only the last, before any client sees them.
BINDS_EVERY_PRESS = {"openbox", "xfwm4"}
# xfloor's background, and spots of the screen that show it once its window is up.
FLOOR_GREY = (64, 64, 64)
FLOOR_SPOTS = [(0, 400), (640, 400), (1279, 400), (0, 799), (1279, 799)]


def start_session(mode, artifacts):
    """The desktop of `mode`, started; its modules load only where they are used."""
    if mode == "gnome-x11":
        from gnomesession import GnomeX11Session
        return GnomeX11Session("start_drag_gnome_x11", artifacts).start()
    if mode == "kde-x11":
        from kwinsession import KWinX11Session
        return KWinX11Session(mode, artifacts).start()
    return Session(mode, artifacts).start()


def drag_commands(points, pause):
    """A press at the first point, a move to each of the others `pause` seconds apart, and
    the release."""
    gap = [f"sleep {pause}"] if pause else []
    script = [f"mousemove {points[0][0]} {points[0][1]}", "mousedown 1"]
    for x, y in points[1:]:
        script += [*gap, f"mousemove {x} {y}"]
    return script + ["mouseup 1"]


class StartDrag(TirvaneCase):

    figures = []

    @classmethod
    def setUpClass(cls):
        floor = os.environ.get("TIRVANE_XFLOOR")
        if not floor:
            raise AssertionError("set TIRVANE_XFLOOR to the xfloor built under tests/e2e")
        cls.floor = os.path.abspath(floor)
        cls.session = start_session(cls.mode, cls.artifacts)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        for line in cls.figures:
            print(line, file=sys.stderr)

    def program_shown(self, shot):
        """Whether the screen shows the program's window up: the desktop unchanged, which on
        GNOME has hidden its top bar under a full-screen window."""
        s = self.session
        if self.mode == "gnome-x11":
            from gnomesession import blank_clock
            return shot == blank_clock(Shot(s.width, s.height, s.shell.wallpaper.pixels[:]))
        return shot == s.background

    @staticmethod
    def floor_shown(shot):
        return all(shot.pixel(x, y) == FLOOR_GREY for x, y in FLOOR_SPOTS)

    def start(self, binary, name, shown):
        """Start `binary` and return the screen once its window covers the screen, holds the
        keyboard as the window manager's active window, and shows as `shown(shot)` tells:
        what a press needs to reach it without the window manager stepping in first, and to
        leave nothing on the screen but its squares."""
        s = self.session
        log = os.path.join(s.scratch, f"{name}-{self.id().split('.')[-1]}.log")
        self.app = App(s, binary, log)
        self.addCleanup(self._finish_app, self.app)
        self.app.wait_mapped()
        self.wait_ready(self.app, keyboard=False)
        self.assertTrue(s.wait_window_manager_active(self.app.window),
                        f"{name}: the window manager never made the window its active one "
                        f"with the keyboard in it ({s.describe_keyboard()})")
        if s.wait_for(shown) is None:
            self.fail(f"{name}: the window never showed as it should once up "
                      f"({s.save(s.shot(), self.id().split('.')[-1] + '-' + name)})")
        return self.stable()

    def kept(self, shot):
        """The points whose whole square the screen shows."""
        return [p for p in POINTS
                if all(shot.pixel(x, y) == RED for x, y in self.squares(p))]

    def drag(self, before, pause, name):
        """Drag through POINTS from `before`; return the points whose squares show. Nothing
        but squares at those points may change, and the last report's shows unless the
        compositing manager drops drawn squares: the X server keeps the last of the moves it
        merges."""
        s = self.session
        s.xdo(*drag_commands(POINTS, pause))
        last = self.squares(POINTS[-1])
        arrived = s.wait_for(lambda shot: all(shot.pixel(x, y) == RED for x, y in last), WAIT)
        shot = s.wait_stable(quiet=0.1) or arrived or s.shot()
        kept = self.kept(shot)
        expected = self.squares(*kept)
        changed = before.diff(shot)
        if (arrived is None and not s.drops_drawn) or changed != expected:
            self.fail(self.describe_mismatch(before, shot, self.squares(*POINTS), changed,
                                             f"{name}: drag of {len(POINTS)} reports"))
        return kept

    @rows({f"{pace} {n}": (pause, f"{pace} {n}")
           for pace, pause in PACES.items() for n in range(1, REPEATS + 1)})
    def check_drag_at_start_draws_every_report(self, pause, row):
        # xfloor goes before the program starts; its cleanup then finds it ended.
        floor_kept = self.drag(self.start(self.floor, "xfloor", self.floor_shown), pause,
                               "xfloor")
        self._finish_app(self.app)
        before = self.start(self.binary, "tirvane", self.program_shown)
        kept = self.drag(before, pause, "tirvane")
        missing = [i for i, p in enumerate(POINTS) if p not in kept]
        floor_missing = [i for i, p in enumerate(POINTS) if p not in floor_kept]
        self.figures.append(f"[{self.mode}] {row}: tirvane showed {len(kept)} of {len(POINTS)} "
                            f"squares (without {missing}), xfloor {len(floor_kept)} (without "
                            f"{floor_missing})")
        # Reports merged while the pointer is held still for the press are the ones right
        # after it; any other gap is a report the program was given and lost.
        merged = list(range(1, len(missing) + 1)) if self.mode in BINDS_EVERY_PRESS else []
        # Whether the window holds what the screen does not show tells a program that never
        # drew a square from a compositing manager that has not shown it: GNOME's on X11
        # leaves some off the screen until it paints that part again, xfloor's as the
        # program's.
        unseen = self.squares(*[POINTS[i] for i in missing])
        if missing != merged and not self.drawn_but_not_shown(list(unseen), unseen, "tirvane"):
            held = self.window_holds(list(unseen), unseen)
            self.fail(f"tirvane left out reports {missing} of {len(POINTS)}, its window holding "
                      f"{held} of their {len(unseen)} pixels; xfloor showed {len(floor_kept)} "
                      f"squares, without {floor_missing}")


if __name__ == "__main__":
    main(default_mode="openbox", modes=["openbox", "xfwm4", "gnome-x11", "kde-x11"])
