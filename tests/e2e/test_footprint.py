# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""What the running program holds: no GL driver while nothing is drawn with GL, and one picture
of the screen.

The program draws with the CPU only. A GL driver mapped into it (Mesa's EGL or GLX vendor
library, a DRI driver, LLVM) costs tens of MB resident and its loading at every start, so
after drawing, the menu and the colour chooser, none may be mapped. Where it reads the screen
on Wayland (sway), the shared memory the compositor copies the screen into is the canvas
itself, shown from there: a second full-screen copy would cost its memory and its first touch.
Where the compositor shows the desktop behind the window (KWin), the see-through canvas is
likewise shown from shared memory of the program's own. A drag writes its squares into that
memory, wherever the compositor is in reading it: it never adds another full-screen buffer.
"""

import re

import checks
from e2e_case import TirvaneCase, main
from kwinsession import KWinWaylandSession
from screens import HEIGHT, poll, WAIT, WIDTH
from test_long_run import status_kib
from waylandsession import WaylandSession
from x11session import Session

# Each mode's session, and the side of a square in its device pixels.
SESSIONS = {
    "bare": (lambda artifacts: Session("bare", artifacts), 5),
    "sway": (lambda artifacts: WaylandSession("sway", artifacts), 5),
    # Where the canvas reaches the screen through a surface of device pixels of its own.
    "sway-fractional": (lambda artifacts: WaylandSession("sway", artifacts, device=(1920, 1200),
                                                         scale=1.5), 8),  # 7.5 rounded
    # A compositor that shows the desktop behind the window: Qt paints a see-through canvas.
    "kde-wayland": (lambda artifacts: KWinWaylandSession("kde-wayland", artifacts), 5),
}

# A full-screen buffer of the smallest screen here, 4 bytes a pixel, in KiB.
BUFFER_KIB = WIDTH * HEIGHT * 4 // 1024
# A drag about as long as a fast mouse reports in half a second, a row at a time.
DRAG = [(300 + 2 * (i % 300), 300 + 12 * (i // 300)) for i in range(600)]
ROW = 40

# The vendor side of GL: the dispatch libraries (libEGL.so.1, libGLX.so.0, libOpenGL.so.0,
# libGLdispatch.so.0) are linked into Qt's GUI library itself, on X11 too, and load no driver.
GL_DRIVER = re.compile(r"/(libEGL_\w+|libGLX_\w+|libgbm|libglapi|libLLVM[-\w.]*|\w+_dri)\.so"
                       r"|/dri/")


def mapped_files(pid):
    """The files mapped into process pid."""
    with open(f"/proc/{pid}/maps") as f:
        fields = (line.split(None, 5) for line in f)
        return {parts[5].strip() for parts in fields if len(parts) == 6}


def own_shared_memory(pid):
    """How many mappings process pid holds of each shared memory file the program names
    tirvane-*."""
    counts = {}
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            match = re.search(r"/memfd:(tirvane-[\w-]+)", line)
            if match:
                counts[match.group(1)] = counts.get(match.group(1), 0) + 1
    return counts


class Footprint(TirvaneCase):

    @classmethod
    def setUpClass(cls):
        make_session, cls.side = SESSIONS[cls.mode]
        cls.session = make_session(cls.artifacts).start()

    def on_wayland(self):
        return isinstance(self.session, (WaylandSession, KWinWaylandSession))

    def launch(self, env=None, wrapper=(), args=()):
        if not self.on_wayland():
            return super().launch(env, wrapper, args)
        return checks.launch_full_screen(self, env)

    def assert_no_gl_driver(self, when):
        drivers = sorted(path for path in mapped_files(self.app.pid) if GL_DRIVER.search(path))
        self.assertEqual(drivers, [], f"GL driver libraries mapped {when}")

    def open_chooser(self):
        """Open the colour chooser and wait until it shows; return the screen before the menu."""
        s = self.session
        if not self.on_wayland():
            return self.open_dialog(["y", "c"], "colour chooser")[0]
        windows_before = s.viewable_toplevels()
        before = self.type_menu_keys(["y", "c"])
        self.assertTrue(poll(lambda: s.viewable_toplevels() - windows_before, WAIT),
                        "the colour chooser should be a window of its own")
        shown = s.wait_for(lambda shot: shot != before and shot == s.wait_stable())
        self.assertIsNotNone(shown, "the colour chooser never showed")
        return before

    def test_no_gl_driver_after_start_drawing_menu_and_chooser(self):
        start = self.launch()
        self.assert_no_gl_driver("after start-up")
        s = self.session
        s.xdo("mousemove 300 200", "mousedown 1", "mousemove 320 200", "mouseup 1")
        self.expect_changes(start, self.squares((300, 200, self.side), (320, 200, self.side)),
                            "drag of two reports")
        drawn = self.stable()
        self.open_menu_at(600, 300)
        s.xdo("key Escape")
        self.assert_screen(drawn, "screen after the menu closes")
        self.assert_no_gl_driver("after drawing and the menu")
        before = self.open_chooser()
        self.assert_no_gl_driver("with the colour chooser open")
        if not self.on_wayland():
            # The window the chooser blocks ignores a request to close: the chooser, which has
            # the keyboard here, goes first, so that the program ends by its own exit path
            # when the test ends, not by a signal once the wait for that has run out.
            s.xdo("key Escape")
            self.assert_screen(before, "screen after the colour chooser closes")

    def test_the_picture_of_the_screen_is_held_once(self):
        if not isinstance(self.session, WaylandSession):
            self.skipTest("the program reads the screen on wlroots compositors only")
        start = self.launch()
        self.session.xdo("mousemove 300 200", "mousedown 1", "mouseup 1")
        self.expect_changes(start, self.squares((300, 200, self.side)), "a press")
        self.assertEqual(own_shared_memory(self.app.pid), {"tirvane-screen": 1},
                         "the canvas should be the screen copy's own memory, mapped once")

    def test_a_drag_adds_no_buffer(self):
        start = self.launch()
        pid, s = self.app.pid, self.session
        shared_before = status_kib(pid, "RssShmem")
        commands = checks.drag_commands(DRAG)
        # Each row of reports once the compositor has taken the last, as a hand sends them.
        for at in range(0, len(commands), ROW):
            s.xdo(*commands[at:at + ROW])
        self.expect_changes(start, self.squares(*[(x, y, self.side) for x, y in DRAG]),
                            f"a drag of {len(DRAG)} reports")
        grown = status_kib(pid, "RssShmem") - shared_before
        # The squares' own pages are a few dozen KiB; a buffer Qt adds, a whole screen's.
        self.assertLess(grown, BUFFER_KIB // 4,
                        f"shared memory grew by {grown} KiB over a drag (a full-screen buffer "
                        f"is {BUFFER_KIB} KiB)")
        if isinstance(self.session, KWinWaylandSession):
            self.assertEqual(own_shared_memory(pid), {"tirvane-canvas": 1},
                             "the see-through canvas should be shown from its own shared "
                             "memory, mapped once")


if __name__ == "__main__":
    main(default_mode="bare", modes=list(SESSIONS))
