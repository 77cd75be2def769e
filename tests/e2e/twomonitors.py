# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Desktops with two monitors side by side, for the two-monitor tests: each session's shot()
is the second monitor in its own pixels, first_shot() the first, and pointer(x, y) where to
send the pointer for device pixel (x, y) of the second monitor.

Modes: bare (two RandR monitors on one Xvfb screen), sway (two headless outputs, the second
at scale 2), kde-wayland (KWin with two virtual outputs) and gnome-wayland (gnome-shell with
two virtual monitors, Xwayland beside as GNOME runs).
"""

import array
import os
import subprocess

from kwinsession import KWinWaylandSession
from screens import crop, poll, WAIT
from waylandsession import WaylandSession
from x11session import Session

MONITOR = (1280, 800)  # each monitor's size in its own pixels


class SideBySide:
    """What every two-monitor session shares. `first` and `second` are (name, rectangle in the
    desktop's logical pixels); the pointer moves `pointer_scale` steps a logical pixel."""

    first = second = None
    second_scale = 1
    pointer_scale = 1
    presentation_args = []
    # Whether the presentation plays (else it is paused and every pixel can be compared).
    presentation_moves = True
    presentation_loses_full_screen = False

    def start(self):
        with self.stopped_on_failure():
            super().start()
            self.second_ready()
            self.first_background = self.first_shot()
        return self

    def second_ready(self):
        """Whatever the second monitor needs once the desktop runs."""

    def whole_shot(self):
        """Both monitors, where the desktop takes them in one picture."""
        return super().shot()

    def shot(self):
        return crop(self.whole_shot(), self.second[1])

    def first_shot(self):
        return crop(self.whole_shot(), self.first[1])

    def monitor_shots(self):
        return [self.first_shot(), self.shot()]

    def pointer(self, x, y):
        scale = self.pointer_scale
        return scale * self.second[1][0] + x, scale * self.second[1][1] + y

    def full_screen(self, window):
        return self.root_geometry(window) == self.second[1]

    def presentation_window(self, pid):
        return self.viewable_window_of(pid)

    def presentation_starts(self):
        """Whatever makes a new window open on the second monitor."""

    def presentation_started(self):
        """Whatever leaves only the user's choice to put the program on the second monitor."""


class ListedViews(SideBySide):
    """A compositor that lists its windows as views, with their full-screen state and focus."""

    def full_screen(self, window):
        view = self.window_by_id(window["id"]) or {}
        return view.get("fullscreen_mode") == 1 and self.root_geometry(view) == self.second[1]

    def wait_keyboard(self, window):
        return bool(poll(lambda: (self.window_by_id(window["id"]) or {}).get("focused"), WAIT))

    def describe_keyboard(self):
        return f"focused windows {[v.get('app_id') for v in self.views() if v.get('focused')]}"


class TwoMonitorsX11(SideBySide, Session):
    """One Xvfb screen split into two RandR monitors side by side, which Qt lists as two
    screens."""

    first = ("eDP-1", (0, 0) + MONITOR)
    second = ("HDMI-1", (MONITOR[0], 0) + MONITOR)
    # A window manager places a new window on the monitor it asks for, and then makes it full
    # screen there.
    presentation_args = ["--vo=x11", "--screen=1", "--fs-screen=1"]

    def __init__(self, mode, artifacts):
        super().__init__(mode, artifacts, size=(2 * MONITOR[0], MONITOR[1]))

    def _set_background(self):
        # The monitors are there before a window manager starts, as it reads them then.
        super()._set_background()
        width, height = MONITOR
        for (name, (x, y, _, _)), output in ((self.first, "screen"), (self.second, "none")):
            size = f"{width}/{width * 254 // 960}x{height}/{height * 254 // 960}"
            subprocess.run(["xrandr", "--setmonitor", name, f"{size}+{x}+{y}", output],
                           env=self.helper_env, check=True, timeout=30,
                           stdout=subprocess.DEVNULL)


class TwoOutputsSway(ListedViews, WaylandSession):
    """sway with two headless outputs side by side, the second at scale 2. Rectangles are in
    logical pixels; shots come from each output alone, in its own pixels."""

    first = ("HEADLESS-1", (0, 0) + MONITOR)
    second = ("HEADLESS-2", (MONITOR[0], 0, MONITOR[0] // 2, MONITOR[1] // 2))
    second_scale = 2
    pointer_scale = 2
    presentation_args = ["--vo=wlshm"]
    # sway keeps one full-screen window a workspace: the program's takes full screen from the
    # presentation beneath, which stays tiled (and, borderless, still covers its output) until
    # the program hands full screen back as it ends.

    def __init__(self, artifacts):
        super().__init__("sway", artifacts)
        self.watched = None  # the output shot() takes; the whole screen until there are two

    def second_ready(self):
        name, (x, y, _, _) = self.second
        self.swaymsg("create_output")
        self.swaymsg("output", name, "resolution", "{}x{}".format(*MONITOR), "position",
                     str(x), str(y), "scale", str(self.second_scale),
                     "bg", os.path.join(self.scratch, "wallpaper.png"), "stretch")
        if not poll(lambda: self.output_rect(name) == self.second[1], WAIT):
            raise AssertionError(f"sway never showed {name} at {self.second[1]}")
        self.watched = name
        if not self.wait_for(lambda shot: len(set(shot.pixels[:shot.width])) > 8):
            raise AssertionError(f"the wallpaper never showed on {name}")
        self.settle_background()

    def output_rect(self, name):
        for output in self.swaymsg("-t", "get_outputs"):
            if output["name"] == name:
                rect = output["rect"]
                return rect["x"], rect["y"], rect["width"], rect["height"]
        return None

    def input_extents(self):
        # Half a logical pixel a step over the whole layout: one device pixel of the second
        # output.
        return 2 * (MONITOR[0] + MONITOR[0] // 2), 2 * MONITOR[1]

    def shot(self, output=None):
        return WaylandSession.shot(self, output or self.watched)

    def first_shot(self):
        return WaylandSession.shot(self, self.first[0])

    def presentation_starts(self):
        # A new window opens on the output that has the focus.
        self.swaymsg("focus", "output", self.second[0])

    def presentation_started(self):
        # The program must reach the second output by the user's choice, not by the focus.
        self.swaymsg("focus", "output", self.first[0])


class TwoOutputsKWin(ListedViews, KWinWaylandSession):
    """KWin with two virtual outputs side by side."""

    first = ("Virtual-0", (0, 0) + MONITOR)
    second = ("Virtual-1", (MONITOR[0], 0) + MONITOR)
    # KWin composites the see-through window over the presentation: a still one lets every
    # pixel of the squares and around them be compared.
    presentation_args = ["--vo=wlshm", "--pause"]
    presentation_moves = False

    def __init__(self, artifacts):
        super().__init__("kde-wayland", artifacts, size=MONITOR, outputs=2)

    def presentation_starts(self):
        # KWin opens a new window on the output that holds the pointer.
        self.xdo("mousemove {} {}".format(*self.pointer(640, 400)))

    def presentation_started(self):
        # The program must reach the second output by the user's choice, not the pointer's.
        self.xdo("mousemove 640 400")


try:
    from gnomesession import GnomeWaylandSession, TOP_BAR_HEIGHT
except ImportError:  # no GLib introspection here: no GNOME row is registered then
    GnomeWaylandSession = None

if GnomeWaylandSession is not None:
    class TwoMonitorsGnome(SideBySide, GnomeWaylandSession):
        """gnome-shell with two virtual monitors side by side, Xwayland beside as GNOME runs.
        The top bar is on the first monitor only."""

        first = ("Meta-0", (0, 0) + MONITOR)
        second = ("Meta-1", (MONITOR[0], 0) + MONITOR)
        # Paused, as on KWin: the see-through window over it then lets every pixel of the
        # squares and around them be compared, and the screen settles.
        presentation_args = ["--vo=wlshm", "--screen-name=Meta-1", "--fs-screen-name=Meta-1",
                             "--pause"]
        presentation_moves = False

        def __init__(self, artifacts):
            super().__init__("gnome-wayland", artifacts, xwayland=True, monitors=2)

        def first_shot(self):
            # The top bar names the program whose window has the keys, wherever that window
            # is: the first monitor is compared below it.
            shot = super().first_shot()
            shot.pixels[:TOP_BAR_HEIGHT * shot.width] = array.array(
                "I", [0] * (TOP_BAR_HEIGHT * shot.width))
            return shot

        def full_screen(self, window):
            # The window list gives sizes only: where the window lies the screen tells.
            window = self.window_by_id(window["id"]) or {}
            return (window.get("width"), window.get("height")) == MONITOR

        def presentation_window(self, pid):
            # Nor does it name processes: mpv is known by its class.
            return next((w for w in self._windows().values() if w.get("wm-class") == "mpv"),
                        None)

        def wait_keyboard(self, window):
            return bool(poll(lambda: (self.window_by_id(window["id"]) or {}).get("has-focus"),
                             WAIT))

        def describe_keyboard(self):
            focused = [w.get("wm-class") for w in self._windows().values() if w.get("has-focus")]
            return f"focused windows {focused}"

        def presentation_starts(self):
            # mutter opens a new window on the monitor that holds the pointer.
            self.xdo("mousemove {} {}".format(*self.pointer(640, 400)))

        def presentation_started(self):
            # The program must reach the second monitor by the user's choice, not the pointer's.
            self.xdo("mousemove 640 400")
