# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Test-case base and command line shared by the end-to-end test files.

Every test file runs standalone:
    python3 test_drawing.py --binary build/src/tirvane --mode bare [unittest options]
"""

import argparse
import os
import sys
import time
import unittest

import x11session as xs
from screens import bbox, HEIGHT, poll, RED, square_pixels, WAIT, WIDTH
from x11session import App, Session


def rows(table):
    """Runs the decorated check once per row of `table` ({row name: arguments}), each as a
    test of its own named for what the row shows, with its own program."""
    def mark(check):
        check.rows = table
        return check
    return mark


class TirvaneCase(unittest.TestCase):
    """One X session per test class; each test launches its own tirvane."""

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        for name, check in list(vars(cls).items()):
            for row, arguments in getattr(check, "rows", {}).items():
                test = (f"test_{name.removeprefix('check_')}__"
                        + row.replace(" ", "_").replace("+", "_plus_"))
                setattr(cls, test, lambda self, c=check, a=arguments: c(self, *a))

    mode = "bare"
    binary = None
    artifacts = None

    @classmethod
    def setUpClass(cls):
        cls.session = Session(cls.mode, cls.artifacts).start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    # ----- program lifecycle ----------------------------------------------------------
    def launch(self, env=None, wrapper=(), args=()):
        """Start tirvane, wait for its window and a still screen; return the start shot."""
        s = self.session
        log = os.path.join(s.scratch, f"tirvane-{self.id().split('.')[-1]}.log")
        self.app = App(s, self.binary, log, env, wrapper, args)
        self.addCleanup(self._finish_app, self.app)
        self.app.wait_mapped()
        self.wait_ready(self.app)
        start = s.wait_stable()
        self.assertIsNotNone(start, "screen never became still after tirvane started")
        return start

    def wait_ready(self, app, keyboard=True):
        """Wait until the window covers the screen and takes the keys, as the first step of
        every test needs: a window manager may map it before it makes it full-screen and
        hands it the focus."""
        s = self.session
        screen = (0, 0, s.width, s.height)

        def covers():
            if app.proc.poll() is not None:
                raise AssertionError(f"tirvane exited with code {app.proc.returncode} before "
                                     f"its window covered the screen; log {app.log_path}")
            return s.root_geometry(app.window) == screen
        # Every later step compares with a screen the window covers: one that never does
        # would only show up there, as a difference of pixels.
        if not poll(covers, WAIT):
            path = s.save(s.shot(), self.id().split(".")[-1] + "-not-covered")
            self.fail(f"the window never covered the screen {screen} within {WAIT} s: it lies "
                      f"at {s.root_geometry(app.window)} ({path})")
        if keyboard:
            self.assertTrue(s.wait_keyboard(app.window),
                            f"the keyboard never reached the program's window "
                            f"({s.describe_keyboard()})")

    def _finish_app(self, app, others=()):
        """End `app` and check its log; `others` are programs of the same test that are
        ended after it, by cleanups of their own."""
        app.stop()
        # The next test's start shot must not catch this window on its way out. While another
        # program of this test still covers the screen the desktop cannot show: the cleanup
        # that ends the last of them waits for it.
        if not any(other.proc.poll() is None for other in others):
            self.session.wait_for(lambda shot: shot == self.session.background)
        report = app.sanitizer_report()
        if report:
            self.fail(f"the sanitizer reported a fault in the program (log {app.log_path}):\n"
                      + report)

    def stable(self):
        shot = self.session.wait_stable()
        self.assertIsNotNone(shot, "screen never became still")
        return shot

    # ----- drawing checks -------------------------------------------------------------
    def squares(self, *stamps):
        """Expected pixels for (x, y) or (x, y, size) or (x, y, size, rgb) stamps, in order,
        cut at the edges of the session's screen."""
        width = getattr(self.session, "width", WIDTH)
        height = getattr(self.session, "height", HEIGHT)
        expected = {}
        for stamp in stamps:
            x, y, size, rgb = (tuple(stamp) + (5, RED)[len(stamp) - 2:])[:4]
            expected.update(square_pixels(x, y, size, rgb, width, height))
        return expected

    def expect_changes(self, before, expected, what, timeout=WAIT):
        """Wait until the screen shows `expected` over `before`; nothing else may change.

        The last stamp of every gesture is one that must appear, so seeing it means the
        program has handled every earlier report too.
        """
        s = self.session

        def arrived(shot):
            return all(shot.pixel(x, y) == rgb for (x, y), rgb in expected.items())

        shot = s.wait_for(arrived, timeout) if expected else None
        shot = s.wait_stable(quiet=0.1) or shot or s.shot()
        changed = before.diff(shot)
        if changed != expected:
            missing = [p for p in expected if p not in changed]
            shown = {p: rgb for p, rgb in expected.items() if p in changed}
            if changed == shown and self.drawn_but_not_shown(missing, expected, what):
                shot = s.wait_stable(quiet=0.1) or s.shot()
                changed = before.diff(shot)
            if changed != expected:
                self.fail(self.describe_mismatch(before, shot, expected, changed, what))
        return shot

    def drawn_but_not_shown(self, missing, expected, what):
        """Whether `missing`, pixels of `expected` the screen has not shown, were drawn and
        show once the screen is painted anew: where the session's compositing manager leaves
        some of what a window draws off the screen until it next paints that part (mutter on
        X11 does so to the least X11 client's squares as to the program's), a pixel the
        program's window holds as expected is one the program drew. Says so on standard error,
        as a run's figures tell how often it happens."""
        s = self.session
        if not missing or not getattr(s, "drops_drawn", False):
            return False
        held = self.window_holds(missing, expected)
        if held != len(missing):
            return False
        print(f"\n  {what}: {held} pixels drawn in the window and not shown on the screen, "
              f"box {bbox(missing)}; painting the screen anew", file=sys.stderr, end=" ")
        s.repaint()
        return s.wait_for(lambda shot: all(shot.pixel(x, y) == expected[(x, y)]
                                           for x, y in missing)) is not None

    def describe_mismatch(self, before, after, expected, changed, what):
        missing = sorted(p for p in expected if p not in changed)
        extra = sorted(p for p in changed if p not in expected)
        wrong = sorted(p for p in expected if p in changed and changed[p] != expected[p])
        name = self.id().split(".")[-1] + "-" + "".join(c if c.isalnum() else "_" for c in what)
        paths = (self.session.save(before, name + "-before"),
                 self.session.save(after, name + "-after"))
        lines = [f"{what}: expected {len(expected)} changed pixels, saw {len(changed)}"]
        if missing:
            lines.append(f"  {len(missing)} expected pixels unchanged, e.g. {missing[:6]}, "
                         f"box {bbox(missing)}")
            held = self.window_holds(missing, expected)
            if held is not None:
                lines.append(f"  the window itself holds {held} of them as expected")
        if extra:
            lines.append(f"  {len(extra)} unexpected changed pixels, e.g. "
                         f"{[(p, changed[p]) for p in extra[:6]]}, box {bbox(extra)}")
        if wrong:
            lines.append(f"  {len(wrong)} pixels of the wrong colour, e.g. "
                         f"{[(p, changed[p], expected[p]) for p in wrong[:6]]}")
        lines.append(f"  screenshots: {paths[0]} {paths[1]}")
        return "\n".join(lines)

    def window_holds(self, points, expected):
        """How many of `points` the program's window itself holds in their expected colour,
        or None where that cannot be asked: it tells a program that never drew them from a
        compositing manager that has not shown them."""
        window = getattr(getattr(self, "app", None), "window", None)
        window_shot = getattr(self.session, "window_shot", None)
        taken = window_shot(window) if window is not None and window_shot else None
        if taken is None:
            return None
        left, top, shot = taken
        return sum(1 for x, y in points
                   if 0 <= x - left < shot.width and 0 <= y - top < shot.height
                   and shot.pixel(x - left, y - top) == expected[(x, y)])

    def assert_screen(self, expected_shot, what, timeout=WAIT):
        """Wait for the screen to equal expected_shot exactly."""
        shot = self.session.wait_for(lambda s: s == expected_shot, timeout)
        if shot is None:
            after = self.session.shot()
            changed = expected_shot.diff(after)
            self.fail(self.describe_mismatch(expected_shot, after, {}, changed, what))
        return shot

    # ----- menu -----------------------------------------------------------------------
    def wait_change(self, reference, what, timeout=WAIT):
        """The still screen after it has moved away from `reference`, and the changed box."""
        s = self.session
        if s.wait_for(lambda shot: shot != reference, timeout) is None:
            path = s.save(reference, self.id().split(".")[-1] + "-unchanged")
            self.fail(f"{what}: the screen did not change within {timeout} s ({path})")
        shot = self.stable()
        return shot, bbox(list(reference.diff(shot)))

    def open_menu_at(self, x, y):
        """Right-click at (x, y); return (shot before, shot with the menu, menu box)."""
        before = self.stable()
        self.session.xdo(f"mousemove {x} {y}", "click 3")
        shot, box = self.wait_change(before, f"right click at ({x}, {y})")
        return before, shot, box

    def type_menu_keys(self, keys, at=(600, 300)):
        """Right-click at `at` and type access keys; return the shot from before the menu.

        Every key but the last opens a submenu, which changes the screen; the caller waits
        for whatever the last one does.
        """
        before, shot, _ = self.open_menu_at(*at)
        for key in keys[:-1]:
            self.session.xdo(f"key {key}")
            shot, _ = self.wait_change(shot, f"menu key {key!r} of {keys}")
        self.session.xdo(f"key {keys[-1]}")
        return before

    def open_dialog(self, keys, what, at=(600, 300)):
        """Run menu keys that open a dialog and wait until it is mapped, holds the keyboard and
        is painted; return (shot before the menu, shot with the dialog, changed box, dialog).

        A screen that shows the dialog says nothing of where the keys go: until the program
        hands the dialog the focus, they reach the window the dialog blocks, which drops them.
        """
        s = self.session
        known = s.viewable_toplevels()
        before = self.type_menu_keys(keys, at)
        dialog = s.wait_new_keyboard_window(known)
        if dialog is None:
            self.fail(f"{what}: no new window took the keyboard ({s.describe_keyboard()})")
        # The menu has gone once the program has painted its window where the menu was: until
        # then the screen there still shows the menu.
        rect = s.root_geometry(s.display.create_resource_object("window", dialog))
        if s.wait_for(lambda shot: shot.same_outside(before, rect)) is None:
            path = s.save(s.shot(), self.id().split(".")[-1] + "-around-dialog")
            self.fail(f"{what}: the screen around the dialog at {rect} never came back ({path})")
        shot, box = self.wait_change(before, what)
        return before, shot, box, dialog

    def choose(self, keys, at=(600, 300)):
        """Run a menu command by access keys and wait until the menu has gone again."""
        before = self.type_menu_keys(keys, at)
        return self.assert_screen(before, f"screen after menu keys {keys}")


def main(default_mode=None, modes=None):
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--binary", default=os.environ.get("TIRVANE_BINARY"))
    parser.add_argument("--mode", default=default_mode or "bare",
                        choices=sorted(modes or xs.MODES))
    parser.add_argument("--artifacts", default=os.environ.get("TIRVANE_E2E_ARTIFACTS"))
    args, rest = parser.parse_known_args()
    if not args.binary:
        parser.error("give --binary PATH (or set TIRVANE_BINARY)")
    TirvaneCase.binary = os.path.abspath(args.binary)
    TirvaneCase.mode = args.mode
    if args.artifacts:
        os.makedirs(args.artifacts, exist_ok=True)
        TirvaneCase.artifacts = os.path.abspath(args.artifacts)
    started = time.monotonic()
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    print(f"[{args.mode}] {time.monotonic() - started:.1f} s", file=sys.stderr)
    sys.exit(0 if program.result.wasSuccessful() else 1)
