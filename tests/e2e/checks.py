# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Checks that several desktops run alike: each takes the test case it runs in, and what tells
one desktop from another (where a square lands, how long a dialog may take, how a dialog gets
the keyboard) as arguments."""

import os
import time

from app import App
from screens import bbox, components, HEIGHT, poll, WAIT, WIDTH

# One device pixel a report: right, down, then diagonally back up and left.
DEVICE_PIXEL_BAND = [(300 + k, 300) for k in range(41)] \
    + [(340, 300 + k) for k in range(1, 31)] + [(340 - k, 330 - k) for k in range(1, 26)]


def drag_commands(points):
    """xdotool commands for a drag with the left button through `points`, one report each."""
    return [f"mousemove {points[0][0]} {points[0][1]}", "mousedown 1",
            *[f"mousemove {x} {y}" for x, y in points[1:]], "mouseup 1"]


def press_commands(points):
    """xdotool commands for a press and release of the left button at each of `points`."""
    script = []
    for x, y in points:
        script += [f"mousemove {x} {y}", "mousedown 1", "mouseup 1"]
    return script


def assert_start_shows(case, start, expected):
    """The screen once the program has started must be `expected`, to the last pixel."""
    if start != expected:
        case.fail(case.describe_mismatch(expected, start, {}, expected.diff(start),
                                         "screen after start"))


def launch_full_screen(case, env=None, seen_as=None):
    """Start the program on a compositor that lists windows as views; return the still screen
    once the compositor shows the window full-screen and hands it the keyboard.

    Qt maps the window before the compositor has made it full-screen, and until then the
    compositor shows the desktop around and behind it whatever the window does. `seen_as` is
    the process id the compositor knows the program by, where it reaches it through a proxy.
    """
    s = case.session
    log = os.path.join(s.scratch, f"tirvane-{case.id().split('.')[-1]}.log")
    case.app = App(s, case.binary, log, env)
    case.addCleanup(case._finish_app, case.app)
    if seen_as:
        s.pid_seen_as[case.app.pid] = seen_as
    case.app.wait_mapped()
    case.assertTrue(poll(lambda: (s.viewable_window_of(case.app.pid) or {})
                         .get("fullscreen_mode") == 1, WAIT),
                    "the window never became full-screen")
    case.assertTrue(poll(lambda: (s.viewable_window_of(case.app.pid) or {}).get("focused"),
                         WAIT), "the window never took the keyboard")
    return case.stable()


def wait_made_active(case, window):
    """Where an X11 window manager runs, wait until it names `window` the active one and the
    keys go to it: it restacks the windows as it does so, and hands the window the keyboard
    the user's first press comes after."""
    s = case.session
    if getattr(s, "window_manager", False):
        case.assertTrue(s.wait_window_manager_active(window),
                        f"the window manager never made the program's window active "
                        f"({s.describe_keyboard()})")


# ----- drawing ------------------------------------------------------------------------
def check_presses(case, points, stamps, what, saved_as=None):
    """Start the program and press at each of `points`; `stamps(points)` are the pixels that
    must change. Returns the screen before and after."""
    before = case.launch()
    case.session.xdo(*press_commands(points))
    after = case.expect_changes(before, stamps(points), what)
    if saved_as:
        case.session.save(after, saved_as)
    return before, after


def check_drag(case, points, stamps, what, saved_as=None, squares=None):
    """Start the program and drag through `points`; `stamps(points)` are the pixels that must
    change, in `squares` separate squares when that is given. Returns the screen before and
    after."""
    before = case.launch()
    case.session.xdo(*drag_commands(points))
    after = case.expect_changes(before, stamps(points), what)
    if saved_as:
        case.session.save(after, saved_as)
    if squares is not None:
        case.assertEqual(components(before.diff(after)), squares)
    return before, after


def check_menu_restores_drawing(case, drawn, at, stamps, saved_as):
    """Start the program, drag through `drawn`, and open the menu at `at` over it: once the
    menu closes, the screen must be as before it opened."""
    before = case.launch()
    case.session.xdo(*drag_commands(drawn))
    case.expect_changes(before, stamps(drawn), "drag under the menu")
    shown_before, with_menu, _ = case.open_menu_at(*at)
    case.session.save(with_menu, saved_as)
    case.session.xdo("key Escape")
    case.assert_screen(shown_before, "screen after the menu closes")


def check_draws_and_exits(case, start, window):
    """A program started some other way than launch() covers the screen, shows it unchanged,
    draws, and ends with code 0 by its exit command."""
    s = case.session
    case.assertEqual(s.root_geometry(window), (0, 0, WIDTH, HEIGHT))
    case.assertEqual(start, s.background, "the screen should look unchanged at start")
    s.xdo("mousemove 300 200", "mousedown 1", "mouseup 1")
    case.expect_changes(start, case.squares((300, 200)), "press at (300, 200)")
    case.type_menu_keys(["x"])
    case.assertEqual(case.app.wait_exit(WAIT), 0, "the exit command should give code 0")


# ----- the monitor changing under the program -----------------------------------------
SMALL = (1024, 640)  # the monitor's size while it is smaller


def check_monitor_shrinks_and_grows_back(case, start, resize, wait_covers, drawn, regained,
                                         on_small=None, beneath=None):
    """With the program started and showing `start`: squares pressed at `drawn`, then the
    monitor made SMALL by resize(SMALL) and whole again by resize(None), the window following
    it each time, which wait_covers(size, what) waits for.

    on_small(kept), where given, checks the small monitor, on which the squares `kept` of
    `drawn` still show, and returns the points it drew there. Once the monitor is whole again
    all of them show: over `beneath` to the last pixel where the screen around them is known,
    else square by square; and a press at `regained`, beyond the small monitor, draws there."""
    s = case.session
    s.xdo(*press_commands(drawn))
    case.expect_changes(start, case.squares(*drawn), "squares before the change")
    resize(SMALL)
    wait_covers(SMALL, "after the monitor shrank")
    kept = [(x, y) for x, y in drawn if x < SMALL[0] and y < SMALL[1]]
    if on_small:
        kept += on_small(kept)
    resize(None)
    wait_covers((WIDTH, HEIGHT), "after the monitor grew back")
    if beneath is not None:
        before = case.expect_changes(beneath, case.squares(*kept),
                                     "screen after the monitor grew back")
    else:
        pixels = case.squares(*kept)
        case.assertIsNotNone(s.wait_for(lambda shot: all(shot.pixel(x, y) == rgb
                                                          for (x, y), rgb in pixels.items())),
                             "the squares drawn before the change have gone")
        before = case.stable()
    s.xdo(*press_commands([regained]))
    case.expect_changes(before, case.squares(regained), "square in the regained area")


# ----- the display going away ---------------------------------------------------------
def check_ends_when_display_dies(case, app, server, what, line):
    """Kill `server`, the display server (`what`: the X server, the compositor) under the
    running program: it must end within WAIT with status 1, its log no more than `line`."""
    killed = time.monotonic()
    server.kill()
    code = app.wait_exit(WAIT)
    elapsed = time.monotonic() - killed
    print(f"\n  program ended {elapsed * 1000:.0f} ms after the {what} died", end=" ")
    case.assertIsNotNone(code, f"the program still runs {WAIT} s after its {what} died")
    case.assertEqual(code, 1, "the program should fail with status 1, not a signal")
    case.assertEqual(app.log_text().splitlines(), [line])


# ----- menu ---------------------------------------------------------------------------
def check_menu_at_pointer(case):
    """With the program started: a right click opens the menu at the pointer, and Escape
    closes it leaving a square drawn under it as it was."""
    s = case.session
    # A square under the menu must come back when the menu closes.
    start = case.stable()
    s.xdo("mousemove 420 320", "mousedown 1", "mouseup 1")
    case.expect_changes(start, case.squares((420, 320)), "square before the menu")
    before, with_menu, box = case.open_menu_at(400, 300)
    s.save(with_menu, "menu-open")
    left, top, right, bottom = box
    case.assertTrue(0 <= left - 400 <= 3 and 0 <= top - 300 <= 3,
                    f"menu box {box} should start at the pointer (400, 300)")
    case.assertTrue(right - left >= 60 and bottom - top >= 40,
                    f"menu box {box} is too small for five rows")
    s.xdo("key Escape")
    case.assert_screen(before, "screen after Escape")


def check_colour_and_size_commands(case):
    """With the program started: lime, then the thickest size, then red again."""
    # (menu keys, square size, colour)
    cases = [(["y", "w"], 5, (0, 255, 0)), (["z", "b"], 20, (0, 255, 0)),
             (["y", "t"], 20, (255, 0, 0))]
    for i, (keys, size, rgb) in enumerate(cases):
        with case.subTest(keys=keys):
            before = case.choose(keys)
            x, y = 100 + 60 * i, 600
            case.session.xdo(f"mousemove {x} {y}", "mousedown 1", "mouseup 1")
            case.expect_changes(before, case.squares((x, y, size, rgb)), f"square after {keys}")


DIALOG_SIZE = (200, 150)  # the smallest the colour chooser is, in logical pixels


def dialog_sized(before, shot):
    box = bbox(list(before.diff(shot)))
    return box[2] - box[0] >= DIALOG_SIZE[0] and box[3] - box[1] >= DIALOG_SIZE[1]


# The colour chooser's title in the sessions' language, before the program's name, which Qt
# adds to every window's title.
CHOOSER_TITLE = "Select Color"


def wait_chooser_window(session, known, timeout=WAIT):
    """Wait until the colour chooser is one of the session's top-level windows, not one of
    `known` (ids); return its id, or None. Other windows come and go meanwhile: the menu that
    opened it, on its way out, is a top-level window of its own on X11, and a desktop may list
    another program's window anew as the program's window comes and goes over it."""
    def chooser():
        return next((w for w in session.viewable_toplevels() - known
                     if (session.window_title(w) or "").startswith(CHOOSER_TITLE)), None)
    return poll(chooser, timeout)


def open_colour_chooser(case, shown_within=WAIT):
    """Open the colour chooser from the menu; return the screen before the menu, the screen
    with the chooser, and the chooser's window."""
    s = case.session
    windows_before = s.viewable_toplevels()
    before = case.type_menu_keys(["y", "c"])
    # The menu goes before the dialog comes, so the screen alone cannot say when it is up.
    dialog = wait_chooser_window(s, windows_before)
    case.assertTrue(dialog, "the colour chooser should be a window of its own, titled "
                    f"{CHOOSER_TITLE!r} ({[s.window_title(w) for w in s.viewable_toplevels()]})")
    # Cinnamon zooms a new window in: under load a frame of the animation can hold still long
    # enough to look settled, so the chooser counts as shown once it is shown at a dialog's size.
    with_dialog = s.wait_for(lambda shot: shot != before and dialog_sized(before, shot)
                             and shot == s.wait_stable(), shown_within)
    case.assertIsNotNone(with_dialog, "the colour chooser never showed whole")
    return before, with_dialog, dialog


def click_title_bar(session, view_id, scale=1):
    """Click the middle of the title bar above a view, as a user gives a window the keys. The
    view's rectangle is in logical pixels; `scale` is the device pixels the pointer moves in
    for each of them."""
    x, y, width, _ = session.root_geometry(session.window_by_id(view_id))
    session.xdo(f"mousemove {round((x + width // 2) * scale)} {round((y - 8) * scale)}",
                "click 1")


def check_colour_chooser_cancel(case, give_keys=None, shown_within=WAIT):
    """With the program started: the colour chooser opens as a window of its own, and
    cancelling it restores the screen and keeps the colour. `give_keys(dialog, box)` hands
    the chooser the keyboard where the desktop does not; where it does (the X11 desktops),
    the Escape waits until it has."""
    s = case.session
    before, with_dialog, dialog = open_colour_chooser(case, shown_within)
    box = bbox(list(before.diff(with_dialog)))
    s.save(with_dialog, "colour-chooser")
    case.assertTrue(box[2] - box[0] >= DIALOG_SIZE[0] and box[3] - box[1] >= DIALOG_SIZE[1],
                    f"dialog box {box}")
    if give_keys:
        give_keys(dialog, box)
    else:
        # A window manager moves the focus to a new window a moment after it shows it.
        program = s.toplevel_of(case.app.window)
        case.assertTrue(poll(lambda: s.keyboard_toplevel() not in (None, program), WAIT, 0.02),
                        f"the colour chooser never took the keyboard ({s.describe_keyboard()})")
    s.xdo("key Escape")
    case.assert_screen(before, "screen after cancelling the colour chooser")
    s.xdo("mousemove 140 650", "mousedown 1", "mouseup 1")
    case.expect_changes(before, case.squares((140, 650)), "square after cancel keeps red")


# ----- whole tests --------------------------------------------------------------------
# Tests that every desktop which has them runs alike, for a test case to take as they are:
#     test_colour_and_size_commands = checks.test_colour_and_size_commands
def test_menu_opens_at_pointer_and_escape_restores(case):
    case.launch()
    check_menu_at_pointer(case)


def test_colour_and_size_commands(case):
    case.launch()
    check_colour_and_size_commands(case)


def test_exit_command_ends_program(case):
    case.launch()
    case.type_menu_keys(["x"])
    case.assertEqual(case.app.wait_exit(WAIT), 0, "the exit command should give code 0")
    case.assert_screen(case.session.background, "screen after the exit command")
