# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""A private headless sway session for driving tirvane on Qt's Wayland platform.

The same interface as x11session.Session, so the checks of e2e_case run unchanged:
screenshots come from grim, input from the wlinput helper (a virtual pointer and keyboard),
windows from sway's tree over its IPC socket.
"""

import array
import json
import os
import pwd
import struct
import subprocess
import sys

import screens
from screens import HEIGHT, WIDTH, Shot, poll
from sessionbase import ViewSession, clean_environment

# sway will not run as root; any unprivileged account will do.
COMPOSITOR_USER = "nobody"
OUTPUT = "HEADLESS-1"
CURSOR_NAMES = ["default", "left_ptr", "arrow", "top_left_arrow", "text", "xterm", "pointer",
                "hand1", "hand2", "watch", "wait", "progress", "left_ptr_watch", "cross",
                "crosshair", "not-allowed", "forbidden", "size_all", "all-scroll", "ibeam",
                "n-resize", "s-resize", "e-resize", "w-resize", "ns-resize", "ew-resize",
                "nesw-resize", "nwse-resize", "sb_h_double_arrow", "sb_v_double_arrow",
                "top_side", "bottom_side", "left_side", "right_side", "top_left_corner",
                "top_right_corner", "bottom_left_corner", "bottom_right_corner", "grabbing",
                "closedhand", "openhand", "dnd-none", "whats_this", "help", "split_h",
                "split_v", "col-resize", "row-resize", "move", "fleur"]


def busy_picture():
    """The wallpaper: tiles with diagonal stripes, as the X sessions show."""
    return screens.busy_picture(WIDTH, HEIGHT, lambda column, row: tuple(
        24 + (column * 7 + row * 13) * k % 170 for k in (37, 53, 71)))


def write_blank_cursor_theme(folder):
    """An Xcursor theme whose every cursor is one transparent pixel.

    The headless output draws the pointer into the picture grim reads; an invisible one
    keeps screenshots to what the programs draw.
    """
    cursors = os.path.join(folder, "blank", "cursors")
    os.makedirs(cursors, exist_ok=True)
    image = struct.pack("<9I", 36, 0xFFFD0002, 1, 1, 1, 1, 0, 0, 0) + struct.pack("<I", 0)
    data = b"Xcur" + struct.pack("<3I", 16, 0x10000, 1) \
        + struct.pack("<3I", 0xFFFD0002, 1, 16 + 12) + image
    with open(os.path.join(cursors, "default"), "wb") as f:
        f.write(data)
    for name in CURSOR_NAMES[1:]:
        os.symlink("default", os.path.join(cursors, name))
    with open(os.path.join(folder, "blank", "index.theme"), "w") as f:
        f.write("[Icon Theme]\nName=blank\n")


class WaylandSession(ViewSession):
    """One headless sway with a busy wallpaper, a blank cursor and virtual input."""

    input_name = "wlinput"

    def __init__(self, mode="sway", artifacts=None, extra_config=(), device=(WIDTH, HEIGHT),
                 scale=1):
        """device: the output's size in its own pixels; scale: sway's output scale."""
        super().__init__(mode, "tirvane-e2e-wayland-", artifacts, shared=True)
        self.extra_config = list(extra_config)
        self.width, self.height = device
        self.scale = scale

    # ----- start-up -------------------------------------------------------------------
    def _start_up(self):
        self._start_sway()
        self._make_homes()
        self._start_input()
        # sway shows its plain grey until swaybg's first frame: wait for the wallpaper.
        if not self.wait_for(lambda shot: len(set(shot.pixels[:shot.width])) > 8):
            raise AssertionError("the wallpaper never showed")
        self.settle_background()

    def _start_sway(self):
        wallpaper = self._write_desktop_files()
        self.wayland_display, self.swaysock = self._run_sway(
            "sway", f"output {OUTPUT} resolution {self.width}x{self.height} position 0 0 "
            f"scale {self.scale} bg {wallpaper} stretch\n" + self._desktop_config(),
            WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1")
        if not poll(lambda: self._outputs_ready(), 10, 0.05):
            raise AssertionError(f"sway never showed {OUTPUT} at {self.width}x{self.height} "
                                 f"scale {self.scale}")

    def _write_desktop_files(self):
        """Write the wallpaper and the blank cursor theme where sway may read them; return the
        wallpaper's path."""
        wallpaper = busy_picture().save_png(os.path.join(self.scratch, "wallpaper.png"))
        os.chmod(wallpaper, 0o644)
        write_blank_cursor_theme(os.path.join(self.scratch, "icons"))
        return wallpaper

    def _desktop_config(self):
        """sway's settings besides its outputs."""
        return ("seat seat0 xcursor_theme blank 24\n"
                "default_border none\n"
                "default_floating_border normal\n"
                "focus_follows_mouse no\n"
                + "".join(line + "\n" for line in self.extra_config))

    def _run_sway(self, name, config, **backend):
        """Start a sway named `name` (its config, log and runtime folder are named for it) on
        the wlroots backend that the variables `backend` choose, and return its Wayland and
        IPC sockets once it has made them."""
        user = pwd.getpwnam(COMPOSITOR_USER)
        runtime = os.path.join(self.scratch, f"{name}-runtime")
        os.makedirs(runtime, mode=0o700)
        os.chown(runtime, user.pw_uid, user.pw_gid)
        config_path = os.path.join(self.scratch, f"{name}.conf")
        with open(config_path, "w") as f:
            f.write(config)
        os.chmod(config_path, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.scratch,
               "XDG_RUNTIME_DIR": runtime, "WLR_RENDERER": "pixman",
               "XCURSOR_PATH": os.path.join(self.scratch, "icons"), "LANG": "C.UTF-8",
               **backend}
        log_path = os.path.join(self.scratch, f"{name}.log")
        log = open(log_path, "wb")
        proc = subprocess.Popen(["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                                 "--clear-groups", "sway", "-c", config_path], env=env,
                                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        log.close()
        self.procs.append(proc)

        def sockets():
            if proc.poll() is not None:
                raise AssertionError(f"{name} exited with code {proc.returncode}; "
                                     f"log {log_path}")
            names = os.listdir(runtime)
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            return (os.path.join(runtime, wayland[0]), os.path.join(runtime, ipc[0])) \
                if ipc and wayland else None
        found = poll(sockets, 10, 0.02)
        if not found:
            raise AssertionError(f"{name} made no Wayland or IPC socket within 10 s")
        return found

    def _outputs_ready(self):
        try:
            outputs = self.swaymsg("-t", "get_outputs")
        except AssertionError:
            return False
        # sway reports the output's rectangle in logical pixels.
        return any(o["name"] == OUTPUT and o["rect"]["width"] == self.logical_width()
                   for o in outputs)

    def logical_width(self):
        return round(self.width / self.scale)

    def _make_homes(self):
        private = self.private
        base = clean_environment("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XCURSOR_THEME",
                                 "XCURSOR_SIZE", "XCURSOR_PATH")
        base.update(WAYLAND_DISPLAY=self.wayland_display, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                    XCURSOR_PATH=os.path.join(self.scratch, "icons"), XCURSOR_THEME="blank",
                    XCURSOR_SIZE="24")
        self.helper_env = dict(base, HOME=private("helper-home"),
                               XDG_RUNTIME_DIR=private("helper-runtime"),
                               SWAYSOCK=self.swaysock)
        self.app_home = private("home")
        # No QT_QPA_PLATFORM: with WAYLAND_DISPLAY set, Qt picks Wayland by itself.
        self.app_env = dict(base, HOME=self.app_home,
                            XDG_CONFIG_HOME=private("home/.config"),
                            XDG_CACHE_HOME=private("cache"),
                            XDG_RUNTIME_DIR=private("runtime"))

    def _start_input(self):
        helper = os.environ.get("TIRVANE_WLINPUT")
        if not helper:
            raise AssertionError("set TIRVANE_WLINPUT to the wlinput helper")
        log = open(os.path.join(self.scratch, "wlinput.log"), "wb")
        self.input = subprocess.Popen([helper, *map(str, self.input_extents())],
                                      env=self.helper_env,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=log)
        log.close()
        self.procs.append(self.input)
        # The seat gains its pointer and keyboard now; clients bind them as they start.
        self.xdo("mousemove 1 1")
        if not poll(lambda: self._seat_has_devices(), 10, 0.05):
            raise AssertionError("the virtual pointer and keyboard never joined the seat")

    def input_extents(self):
        """The pointer's extents: sway spreads them over the whole layout of its outputs. Here
        they are the output's own size, so a report at device x lands on logical x / scale."""
        return self.width, self.height

    def _seat_has_devices(self):
        seats = self.swaymsg("-t", "get_seats")
        return seats and seats[0].get("capabilities", 0) & 3 == 3

    # ----- the compositor -------------------------------------------------------------
    def swaymsg(self, *args, socket=None):
        """Ask sway (or the one at IPC `socket`) over its IPC socket; return its answer."""
        done = subprocess.run(["swaymsg", "-s", socket or self.swaysock, "-r", *args],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
        if done.returncode != 0:
            raise AssertionError(f"swaymsg {' '.join(args)} failed: "
                                 f"{done.stderr.decode(errors='replace')}")
        return json.loads(done.stdout)

    # ----- looking at the screen ------------------------------------------------------
    def shot(self, output=None):
        """The screen, or one output of it as grim shows it at the output's own scale."""
        if self.scale != 1 and output is None:
            return self._device_shot()
        chosen = ["-o", output] if output else []
        done = subprocess.run(["grim", *chosen, "-t", "ppm", "-"], env=self.helper_env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
        if done.returncode != 0:
            raise AssertionError(f"grim failed: {done.stderr.decode(errors='replace')}")
        data = done.stdout
        # P6, width, height and maximum value, each ended by one blank.
        fields, pos = [], 0
        while len(fields) < 4:
            end = pos
            while data[end:end + 1] not in (b" ", b"\n", b"\t", b"\r"):
                end += 1
            if end > pos:
                fields.append(data[pos:end])
            pos = end + 1
        width, height = int(fields[1]), int(fields[2])
        rgb = data[pos:pos + width * height * 3]
        raw = bytearray(width * height * 4)
        raw[0::4], raw[1::4], raw[2::4] = rgb[2::3], rgb[1::3], rgb[0::3]
        pixels = array.array("I")
        pixels.frombytes(bytes(raw))
        if sys.byteorder != "little":
            pixels.byteswap()
        return Shot(width, height, pixels)

    def _device_shot(self):
        """The output in its own pixels, straight from screen copy (grim resamples it)."""
        helper = os.environ.get("TIRVANE_WLSHOT")
        if not helper:
            raise AssertionError("set TIRVANE_WLSHOT to the wlshot helper")
        done = subprocess.run([helper], env=self.helper_env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=10)
        if done.returncode != 0:
            raise AssertionError(f"wlshot failed: {done.stderr.decode(errors='replace')}")
        header, _, data = done.stdout.partition(b"\n")
        width, height = map(int, header.split())
        return Shot.from_zpixmap(width, height, data[:width * height * 4])

    # ----- windows --------------------------------------------------------------------
    def views(self):
        def walk(node):
            if node.get("pid") is not None:
                yield node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from walk(child)
        yield from walk(self.swaymsg("-t", "get_tree"))
