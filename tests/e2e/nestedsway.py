# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""sway with two outputs, one of which can be taken away for good, as a monitor unplugged.

sway 1.7 can neither disable nor remove a headless output, so this sway runs nested, on
wlroots' Wayland backend, inside a headless sway of its own: each of its outputs is a window of
the outer sway, and closing that window destroys the output. The outer sway is never looked at;
screenshots, input and windows are the inner sway's, as in WaylandSession.
"""

from checks import SMALL
from screens import HEIGHT, poll, WAIT, WIDTH
from waylandsession import WaylandSession


class NestedSway(WaylandSession):
    """The inner sway's outputs `first` and `second`, (name, logical rectangle), side by side
    with the same tiled wallpaper, so that the smaller one shows the larger one's top-left
    corner. shot() is the output `watched`: the first until it is removed, then the second."""

    def __init__(self, artifacts=None, first=(WIDTH, HEIGHT), second=SMALL):
        """first, second: the outputs' sizes."""
        super().__init__("sway", artifacts, device=first)
        self.first = ("WL-1", (0, 0) + first)
        self.second = ("WL-2", (first[0], 0) + second)
        self.watched = self.first[0]
        self.outer_sock = None
        self.second_background = None

    def _start_up(self):
        super()._start_up()
        self.watched = self.second[0]
        if not self.wait_for(lambda shot: len(set(shot.pixels[:shot.width])) > 8):
            raise AssertionError(f"the wallpaper never showed on {self.watched}")
        self.second_background = self.wait_stable()
        self.watched = self.first[0]

    def _start_sway(self):
        # Each output's window keeps the size it is given: a floating window is not resized
        # when the other one goes, so the remaining output keeps its size too.
        width = self.first[1][2] + self.second[1][2]
        height = max(self.first[1][3], self.second[1][3])
        outer = f"output HEADLESS-1 resolution {width}x{height} position 0 0\n" \
                "default_border none\ndefault_floating_border none\n" + "".join(
                    f'for_window [title="{name}$"] floating enable, resize set {w} {h}, '
                    f"move position {x} {y}\n"
                    for name, (x, y, w, h) in (self.first, self.second))
        outer_display, self.outer_sock = self._run_sway(
            "outer-sway", outer, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1")
        wallpaper = self._write_desktop_files()
        # Told their sizes on both sides: the inner sway would otherwise keep the size its
        # outputs start at if the outer one's word on them came while it set them up.
        outputs = "".join(f"output {name} resolution {w}x{h} position {x} {y} "
                          f"bg {wallpaper} tile\n"
                          for name, (x, y, w, h) in (self.first, self.second))
        self.wayland_display, self.swaysock = self._run_sway(
            "sway", outputs + self._desktop_config(), WLR_BACKENDS="wayland",
            WLR_WL_OUTPUTS="2", WAYLAND_DISPLAY=outer_display)
        if not poll(lambda: all(self.output_rect(name) == rect
                                for name, rect in (self.first, self.second)), WAIT, 0.05):
            raise AssertionError(f"sway never showed {self.first} and {self.second}; it shows "
                                 f"{[self.output_rect(n) for n, _ in (self.first, self.second)]}")

    def output_rect(self, name):
        """Output `name`'s rectangle in the layout, logical pixels; None once it has gone."""
        for output in self.swaymsg("-t", "get_outputs"):
            if output["name"] == name and output.get("active", True):
                rect = output["rect"]
                return rect["x"], rect["y"], rect["width"], rect["height"]
        return None

    def input_extents(self):
        # The whole layout, a step a logical pixel: the first output's pixels from the origin.
        return self.first[1][2] + self.second[1][2], max(self.first[1][3], self.second[1][3])

    def shot(self, output=None):
        return WaylandSession.shot(self, output or self.watched)

    def focus_output(self, name):
        """Have a new window open on output `name`: sway opens it on the focused one."""
        self.swaymsg("focus", "output", name)

    def remove_first(self):
        """Close the outer window that is the first output, which takes that output away; return
        the second output's rectangle once the first has gone. From then on the screen, its
        background and the pointer's reports are the second output's."""
        name = self.first[0]
        self.swaymsg(f'[title="{name}$"] kill', socket=self.outer_sock)
        if not poll(lambda: self.output_rect(name) is None, WAIT, 0.02):
            raise AssertionError(f"{name} was still there {WAIT} s after its window closed")
        rect = self.output_rect(self.second[0])
        self.watched = self.second[0]
        self.background = self.second_background
        self.width, self.height = rect[2:]
        # The pointer's reports are spread over the layout, which is now this output alone.
        self.xdo(f"extents {self.width} {self.height}")
        return rect
