# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""A presentation full screen beneath, as a presenter has it: mpv playing a moving test pattern
full screen, then the program started over it, a stroke, the menu, the colour chooser and the
exit command, and afterwards the presentation full screen again and taking the keys.

The picture beneath moves all the time, so the checks look at what cannot move: the squares,
which lie above it, the colour bars along the pattern's bottom edge, and whether the screen
moves at all. Where the compositor composes, the presentation goes on moving under the window;
elsewhere the window shows the picture taken as it started, and the screen stands still.
"""

import collections
import os

import checks
from e2e_case import TirvaneCase, main
from mpvplayer import Mpv
from screens import HEIGHT, poll, RED, square_pixels, WAIT, WIDTH
from x11session import App

# The pattern's six colour bars, sampled along its bottom edge, where only the pattern's
# moving line and cross sometimes pass: the colour most of each sample has.
BAR_SAMPLES = [(WIDTH * k // 6 + 40, HEIGHT - 40, WIDTH * (k + 1) // 6 - 40, HEIGHT - 4)
               for k in range(6)]
# Over the blue bar, where the pen's red cannot come from the pattern's own colours.
STROKE = [(660 + 6 * i, 740) for i in range(20)]
MENU_AT = (300, 200)

# Row: (session maker, mpv's video output and options, whether the presentation keeps moving
# under the window, the window's rectangle).
Row = collections.namedtuple("Row", "session vo mpv_options live cover",
                             defaults=((), True, (0, 0, WIDTH, HEIGHT)))


# Each starts the session of a row, named for the row: its screenshots carry that name.
def x11_session(mode, artifacts):
    from x11session import Session
    return Session(mode, artifacts).start()


def kwin_x11_session(mode, artifacts):
    from kwinsession import KWinX11Session
    return KWinX11Session(mode, artifacts, True).start()


def sway_session(mode, artifacts):
    from waylandsession import WaylandSession
    return WaylandSession(mode, artifacts).start()


def kwin_wayland_session(mode, artifacts):
    from kwinsession import KWinWaylandSession
    return KWinWaylandSession(mode, artifacts).start()


def gnome_session(kind, xwayland=False):
    def start(mode, artifacts):
        import gnomesession
        if kind == "x11":
            return gnomesession.GnomeX11Session(mode, artifacts).start()
        return gnomesession.GnomeWaylandSession(mode, artifacts, xwayland).start()
    return start


ROWS = {
    # No compositing: the window shows the picture it took at start.
    "bare": Row(x11_session, "x11", live=False),
    "openbox": Row(x11_session, "x11", live=False),
    # mpv asks the compositor to stand aside for its full-screen window, and KWin stops
    # composing while keeping its selection.
    "kde-x11": Row(kwin_x11_session, "x11", live=False),
    "kde-x11-composing": Row(kwin_x11_session, "x11", ("--x11-bypass-compositor=no",)),
    "gnome-x11": Row(gnome_session("x11"), "x11"),
    # sway shows black behind a see-through window: the window shows a picture.
    "sway": Row(sway_session, "wlshm", live=False),
    "kde-wayland": Row(kwin_wayland_session, "wlshm"),
    # As GNOME runs, with Xwayland: the window is an X11 one, full screen, top bar hidden.
    "gnome-wayland": Row(gnome_session("wayland", xwayland=True), "wlshm"),
    # Without Xwayland the window is a Wayland one, maximised below the top bar, which stays
    # in view over the presentation.
    "gnome-wayland-no-x11": Row(gnome_session("wayland"), "wlshm",
                                cover=(0, 32, WIDTH, HEIGHT - 32)),
}


def start_presentation(session, row):
    """mpv full screen in the session, with its IPC socket."""
    return Mpv(session.app_env, os.path.join(session.scratch, "mpv.log"),
               ["--really-quiet", f"--vo={row.vo}", *row.mpv_options],
               os.path.join(session.scratch, "mpv.socket"), session.app_home)


def region(shot, box):
    x0, y0, x1, y1 = box
    return [shot.pixels[y * shot.width + x0:y * shot.width + x1] for y in range(y0, y1)]


def menu_like(part):
    """Whether most of a region (rows of pixel words) is a menu's light grey background."""
    def light(value):
        channels = ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)
        return min(channels) >= 220 and max(channels) - min(channels) <= 16
    pixels = [value for row in part for value in row]
    return 2 * sum(1 for value in pixels if light(value)) > len(pixels)


def bar_colours(shot):
    """The colour most of each bar's sample has."""
    return [collections.Counter(value for row in region(shot, box) for value in row)
            .most_common(1)[0][0] for box in BAR_SAMPLES]


def pen_squares(points):
    expected = {}
    for x, y in points:
        expected.update(square_pixels(x, y, 5, RED))
    return expected


class Presenter(TirvaneCase):
    row = None

    @classmethod
    def setUpClass(cls):
        cls.row = ROWS[cls.mode]
        cls.session = cls.row.session(cls.mode, cls.artifacts)

    def setUp(self):
        s = self.session
        self.presentation = start_presentation(s, self.row)
        self.addCleanup(self.presentation.stop)
        self.assertTrue(poll(lambda: self.presentation.property("fullscreen") is True, WAIT),
                        f"mpv never went full screen (log {self.presentation.log_path})")
        self.wait_presentation_in_front()
        # Playing full screen: the bars fill the bottom edge and the picture moves.
        first = s.wait_for(lambda shot: self.shows_pattern(shot))
        self.assertIsNotNone(first, "the presentation never showed")
        self.assertIsNotNone(s.wait_for(lambda shot: shot != first), "the presentation is still")

    def wait_presentation_in_front(self):
        """Wait until the desktop has made the presentation full screen and handed it the
        keyboard, as it is when a presenter starts the program: a window manager that does
        so later would raise it over the program's window."""
        s = self.session
        pid = self.presentation.proc.pid
        if hasattr(s, "wait_keyboard"):  # X11
            window = poll(lambda: s.viewable_window_of(pid), WAIT)
            self.assertTrue(window, "the presentation never showed a window")
            self.assertTrue(poll(lambda: s.root_geometry(window) == (0, 0, WIDTH, HEIGHT), WAIT),
                            "the presentation never covered the screen")
            self.assertTrue(s.wait_keyboard(window), "the presentation never took the keyboard")
            if s.window_manager:
                self.assertTrue(s.wait_window_manager_active(window),
                                "the window manager never made the presentation active")
            return
        if hasattr(s, "views"):
            def in_front():
                view = s.viewable_window_of(pid) or {}
                return view.get("fullscreen_mode") == 1 and view.get("focused")
        else:  # GNOME on Wayland names windows by class only
            def in_front():
                return any(w.get("wm-class") == "mpv" and w.get("has-focus")
                           and w.get("width") == WIDTH and w.get("height") == HEIGHT
                           for w in s._windows().values())
        self.assertTrue(poll(in_front, WAIT), "the presentation never went full screen in front")

    def shows_pattern(self, shot):
        colours = bar_colours(shot)
        return len(set(colours)) == len(colours) and colours != bar_colours(self.session.background)

    def _finish_app(self, app, others=()):
        # The screen never comes back to the desktop while the presentation plays.
        app.stop()
        report = app.sanitizer_report()
        if report:
            self.fail(f"the sanitizer reported a fault in the program (log {app.log_path}):\n"
                      + report)

    # ----- steps ----------------------------------------------------------------------
    def start_program(self):
        s = self.session
        before = s.shot()
        log = os.path.join(s.scratch, f"tirvane-{self.id().split('.')[-1]}.log")
        self.app = App(s, self.binary, log)
        self.addCleanup(self._finish_app, self.app)
        self.app.wait_mapped()
        cover = self.row.cover
        self.assertTrue(poll(lambda: s.root_geometry(self.app.window) == cover, WAIT),
                        f"the window should cover {cover}, not "
                        f"{s.root_geometry(self.app.window)}")
        # A window manager restacks the windows beneath as it makes the program's window the
        # active one (KWin moves a full-screen window that is no longer in front below its
        # panel): the screen at start is the one after that.
        checks.wait_made_active(self, self.app.window)
        return before

    def assert_moves(self, what):
        """The screen goes on moving under the window, or stands still, as the row has it."""
        s = self.session
        first = s.shot()
        if self.row.live:
            self.assertIsNotNone(s.wait_for(lambda shot: shot != first, 10),
                                 f"{what}: the presentation should still move under the window")
        else:
            self.assertIsNotNone(s.wait_stable(timeout=10),
                                 f"{what}: the window should show a still picture")

    def wait_squares(self, expected, what):
        """Wait until every pixel of `expected` shows the pen: the squares lie on top."""
        shot = self.session.wait_for(
            lambda shot: all(shot.pixel(x, y) == rgb for (x, y), rgb in expected.items()))
        if shot is None:
            after = self.session.shot()
            wrong = [p for p, rgb in expected.items() if after.pixel(*p) != rgb]
            path = self.session.save(after, self.id().split(".")[-1] + "-squares")
            # Whether the program drew them and the desktop does not show them, or never
            # drew them.
            held = self.window_holds(wrong, expected)
            self.fail(f"{what}: {len(wrong)} of {len(expected)} pixels not the pen's, e.g. "
                      f"{wrong[:5]} ({path})"
                      + ("" if held is None else f"; the window itself holds {held} of them"))
        return shot

    def wait_menu(self, box, reference, what, menu=True):
        """Wait until the screen in `box` differs from `reference` and holds still there: a
        menu or submenu has opened over it. Over a presentation that keeps moving, a change
        that holds still can be the picture's own (the pattern's sloped line leaving the box, or
        a frame that stays while the player falls behind on a busy machine): a menu counts once
        the box shows mostly the menu's light background, which the pattern has nowhere."""
        s = self.session
        seen = []

        def opened(shot):
            part = region(shot, box)
            still = bool(seen) and part == seen[-1]
            seen.append(part)
            return still and part != region(reference, box) and (not menu or menu_like(part))
        shot = s.wait_for(opened)
        if shot is None:
            path = s.save(s.shot(), self.id().split(".")[-1] + "-no-menu")
            self.fail(f"{what}: nothing opened in {box} ({path})")
        return shot

    def menu_keys(self, keys):
        """Open the menu at MENU_AT and type `keys`, each after what the one before opened."""
        s = self.session
        x, y = MENU_AT
        reference = s.shot()
        s.xdo(f"mousemove {x} {y}", "click 3")
        # The menu's first rows, right of and below the pointer.
        shot = self.wait_menu((x + 4, y + 4, x + 60, y + 30), reference, "right click")
        if self.mode.startswith("gnome-wayland"):
            # The keys reach the menu through the window mutter hands the keyboard to, which
            # it hands back to the program's window only as the colour chooser closes: the
            # menu's pixels say nothing of where the keys go.
            self.wait_program_keys()
        for key in keys[:-1]:
            s.xdo(f"key {key}")
            # The submenu opens beside the menu, its first row marked as chosen: the rows below.
            shot = self.wait_menu((x + 200, y + 26, x + 240, y + 60), shot, f"menu key {key}")
        s.xdo(f"key {keys[-1]}")
        return shot

    def wait_program_keys(self):
        s = self.session
        if hasattr(s, "wait_keyboard"):  # X11
            held = s.wait_keyboard(self.app.window)
        else:
            field = "has-focus" if self.mode.startswith("gnome-wayland") else "focused"
            held = poll(lambda: (s.viewable_window_of(self.app.pid) or {}).get(field), WAIT)
        self.assertTrue(held, "the program's window never took the keyboard")

    def give_keys(self, known, dialog, reference):
        """Wait until the colour chooser holds the keyboard, handing it over as a user would
        where the desktop does not."""
        s = self.session
        if hasattr(s, "wait_new_keyboard_window"):
            held = s.wait_new_keyboard_window(known) is not None
        else:
            if self.mode == "sway":
                # sway leaves the keyboard with a full-screen window when a dialog of it
                # opens: a click on the dialog's title bar gives the dialog the keys, once
                # the dialog shows there.
                x, y, width, height = s.root_geometry(s.window_by_id(dialog))
                self.wait_menu((x + 8, y + 8, x + width - 8, y + height - 8), reference,
                               "the colour chooser", menu=False)
                checks.click_title_bar(s, dialog)
            field = "has-focus" if self.mode.startswith("gnome-wayland") else "focused"
            held = poll(lambda: (s.window_by_id(dialog) or {}).get(field), WAIT)
        if not held:
            where = s.describe_keyboard() if hasattr(s, "describe_keyboard") \
                else [s.window_by_id(w) for w in s.viewable_toplevels()]
            self.fail(f"the colour chooser never took the keyboard ({where})")

    # ----- the presenter's run --------------------------------------------------------
    def test_presenter_draws_over_the_presentation_and_gets_it_back(self):
        s = self.session
        before = self.start_program()
        # A still picture is the window's own once the screen stops moving.
        shown = (lambda shot: bar_colours(shot) == bar_colours(before)) if self.row.live \
            else (lambda shot: shot == s.wait_stable(timeout=10))
        start = s.wait_for(shown)
        if start is None:
            path = s.save(s.shot(), "presentation-not-as-at-start")
            self.fail(("the screen never showed the window" if not self.row.live
                       else "the screen should show the presentation as at start") + f" ({path})")
        s.save(start, "presentation-start")
        self.assertEqual(bar_colours(start), bar_colours(before),
                         "the screen should show the presentation as it was at start")
        self.assert_moves("at start")

        # Squares on top from the first report on, over the moving picture too.
        s.xdo(f"mousemove {STROKE[0][0]} {STROKE[0][1]}", "mousedown 1")
        self.wait_squares(pen_squares(STROKE[:1]), "the press")
        s.xdo(*[f"mousemove {x} {y}" for x, y in STROKE[1:]], "mouseup 1")
        stroke = self.wait_squares(pen_squares(STROKE), "the stroke")
        s.save(stroke, "presentation-under-a-stroke")
        # Whatever the desktop did as the window took the keys, the presentation still fills
        # the screen under it: no panel came up over its bottom edge. The pattern's moving
        # cross may pass over a bar for a moment; a panel stays.
        if s.wait_for(lambda shot: bar_colours(shot) == bar_colours(before)) is None:
            path = s.save(s.shot(), "presentation-not-whole")
            self.fail(f"the presentation should still show whole under the stroke ({path})")
        if not self.row.live:
            self.assertEqual(set(start.diff(stroke)), set(pen_squares(STROKE)),
                             "only the squares should change over the still picture")
        self.assert_moves("under the stroke")

        # The stroke's press gives the window the keyboard where the desktop left it with the
        # presentation (GNOME gives it only to windows started from the shell): the menu
        # takes the keys only from a window that holds them.
        self.wait_program_keys()

        # The menu at the pointer, and Escape.
        shot = self.menu_keys(["Escape"])
        if s.wait_for(lambda now: region(now, (304, 204, 360, 230))
                      != region(shot, (304, 204, 360, 230))) is None:
            name = self.id().split(".")[-1]
            where = s.describe_keyboard() if hasattr(s, "describe_keyboard") else "unknown"
            self.fail(f"Escape should close the menu ({s.save(shot, name + '-menu')}, "
                      f"{s.save(s.shot(), name + '-after-escape')}); the keys go to: {where}")

        # The colour chooser, a window of its own, cancelled.
        known = s.viewable_toplevels()
        before_chooser = s.shot()
        self.menu_keys(["y", "c"])
        chooser = checks.wait_chooser_window(s, known)
        self.assertTrue(chooser, "the colour chooser should open as a window of its own")
        self.give_keys(known, chooser, before_chooser)
        s.xdo("key Escape")
        self.assertTrue(poll(lambda: chooser not in s.viewable_toplevels(), WAIT),
                        "Escape should close the colour chooser")
        self.wait_squares(pen_squares(STROKE), "the stroke after the chooser")

        # The exit command, and the presentation as it was.
        self.menu_keys(["x"])
        self.assertEqual(self.app.wait_exit(WAIT), 0, "the exit command should give code 0")
        stroke_pixels = pen_squares(STROKE)

        def presentation_back(shot):
            # The drawing has gone with the window, and the bars are the presentation's.
            return self.shows_pattern(shot) and bar_colours(shot) == bar_colours(before) \
                and not all(shot.pixel(x, y) == rgb for (x, y), rgb in stroke_pixels.items())
        after = s.wait_for(presentation_back)
        if after is None:
            path = s.save(s.shot(), "presentation-not-back")
            self.fail(f"the presentation should fill the screen again, the drawing gone ({path})")
        s.save(after, "presentation-after-exit")
        self.assertTrue(poll(lambda: self.presentation.property("fullscreen") is True, WAIT),
                        "the presentation should be full screen again")
        if hasattr(s, "views"):
            # As the compositor has it, where it lists its windows' states.
            view = s.viewable_window_of(self.presentation.proc.pid) or {}
            self.assertEqual(view.get("fullscreen_mode"), 1,
                             "the compositor should show the presentation full screen again")
        self.assertIsNotNone(s.wait_for(lambda shot: shot != after, 10),
                             "the presentation should be moving again")
        # A key now reaches the presentation: p pauses mpv.
        self.assertFalse(self.presentation.property("pause"))
        s.xdo("key p")
        self.assertTrue(poll(lambda: self.presentation.property("pause") is True, WAIT),
                        "a key pressed after the exit should reach the presentation")


if __name__ == "__main__":
    main(default_mode="bare", modes=list(ROWS))
