# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""A Japanese session with an input method: ibus with Mozc, switched on (kana input) and off.

Every access key of the menu chooses its item, the context-menu key and Shift+F10 open the
menu, a stroke draws as without the input method, and no window but the program's own is ever
mapped: no composition or candidate window at any point.
"""

import os
import pwd
import signal
import subprocess

from e2e_case import TirvaneCase, main, rows
from screens import poll, WAIT
from Xlib import X, display as xdisplay  # after x11session, which finds an Xlib

# Mozc's server will not run as root.
IME_USER = "nobody"
# Mozc's settings for ibus: active_on_launch starts every input context in hiragana, which is
# how a Japanese user meets it after turning it on.
MOZC_IBUS_CONFIG = """engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
"""
COLOURS = [("u", (255, 0, 255)), ("v", (255, 255, 0)), ("w", (0, 255, 0)),
           ("x", (0, 255, 255)), ("y", (255, 255, 255)), ("z", (0, 0, 0)), ("t", (255, 0, 0))]
SIZES = [("b", 20), ("w", 10), ("n", 3), ("m", 5)]


class InputMethodSession:
    """ibus-daemon with Mozc for one X session, as an unprivileged user when we are root."""

    def __init__(self, session, probe):
        self.session = session
        self.probe_binary = probe
        self.drop = []
        uid = gid = None
        if os.getuid() == 0:
            user = pwd.getpwnam(IME_USER)
            uid, gid = user.pw_uid, user.pw_gid
            self.drop = ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups"]
            os.chmod(session.scratch, 0o755)  # the user's folders below must be reachable
        root = os.path.join(session.scratch, "ime")
        folders = {name: os.path.join(root, name) for name in ("home", "runtime", "cache", "data")}
        config = os.path.join(folders["home"], ".config")
        for path in [root, *folders.values(), config, os.path.join(config, "mozc")]:
            os.makedirs(path, mode=0o700, exist_ok=True)
        with open(os.path.join(config, "mozc", "ibus_config.textproto"), "w") as f:
            f.write(MOZC_IBUS_CONFIG)
        if uid is not None:
            for folder, dirs, files in os.walk(root):
                for name in [folder] + [os.path.join(folder, n) for n in dirs + files]:
                    os.chown(name, uid, gid)
        self.env = dict(session.app_env, HOME=folders["home"], XDG_CONFIG_HOME=config,
                        XDG_RUNTIME_DIR=folders["runtime"], XDG_CACHE_HOME=folders["cache"],
                        XDG_DATA_HOME=folders["data"], LANG="ja_JP.UTF-8",
                        LC_ALL="ja_JP.UTF-8", QT_IM_MODULE="ibus", GTK_IM_MODULE="ibus",
                        XMODIFIERS="@im=ibus", NO_AT_BRIDGE="1")
        self.log_path = os.path.join(session.scratch, "ibus.log")
        with open(self.log_path, "wb") as log:
            # ibus-daemon ends when its parent does; the session bus it needs is that parent.
            self.daemon = subprocess.Popen(
                self.drop + ["dbus-run-session", "--", "ibus-daemon", "--replace", "--verbose"],
                env=self.env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        bus = os.path.join(config, "ibus", "bus")
        if not poll(lambda: os.path.isdir(bus) and os.listdir(bus), WAIT, 0.05):
            self.stop()
            raise AssertionError(f"ibus-daemon wrote no bus address; log {self.log_path}")
        # Mozc's engine started before any field has ever had ibus's attention stays in direct
        # input for good (13 fresh fields in a row typed "ka" as it is): a field is served
        # with the keyboard engine first, as on a desktop where ibus starts with the session,
        # so that every test finds ibus in the same state whichever runs first.
        self.set_engine("xkb:us::eng")
        self.probe("ka", "start")

    def ibus(self, *args):
        return subprocess.run(self.drop + ["ibus", *args], env=self.env, capture_output=True,
                              text=True, timeout=WAIT)

    def mozc_server_running(self):
        found = subprocess.run(["pgrep", "-x", "mozc_server"], capture_output=True, text=True)
        return any(os.path.exists(f"/proc/{pid}") and
                   os.stat(f"/proc/{pid}").st_uid == (os.getuid() if not self.drop
                                                      else pwd.getpwnam(IME_USER).pw_uid)
                   for pid in found.stdout.split())

    def set_engine(self, name):
        """Make `name` the engine of every input context. Mozc's first start takes longer than
        ibus waits for it, so ibus gives up on the first tries; Mozc is ready once its server
        runs."""
        def switched():
            self.ibus("engine", name)
            return self.ibus("engine").stdout.strip() == name and \
                (name != "mozc-jp" or self.mozc_server_running())
        if not poll(switched, WAIT, 0.5):
            raise AssertionError(f"ibus never switched to {name}; log {self.log_path}")

    def probe(self, typed, shot_name):
        """The lines a text field prints while `typed` goes through the input method."""
        s = self.session
        out = os.path.join(s.scratch, "imeprobe.out")
        with open(out, "w") as f:
            proc = subprocess.Popen(self.drop + [self.probe_binary], env=self.env, stdout=f,
                                    stderr=subprocess.STDOUT)
        try:
            window = poll(lambda: s.viewable_window_of(proc.pid), WAIT, 0.05)
            if not window:
                raise AssertionError(f"the probe never showed; output {out}")
            s.xdo("mousemove 300 120", "click 1")
            if not s.wait_keyboard(window):
                raise AssertionError(f"the probe never took the keyboard ({s.describe_keyboard()})")
            s.xdo(f"type {typed}")

            def lines():
                with open(out, encoding="utf-8", errors="replace") as f:
                    text = f.read().splitlines()
                # Each key ends in either the input method's composition or the key itself.
                done = sum(1 for line in text if line.startswith("key [")
                           or (line.startswith("composing [") and line != "composing [] "
                               "committed []"))
                return text if done >= len(typed) else None
            seen = poll(lines, WAIT, 0.05)
            s.save(s.shot(), f"input-method-probe-{shot_name}")
            if seen:
                return seen
            with open(out, encoding="utf-8") as f:
                return f.read().splitlines()
        finally:
            proc.terminate()
            proc.wait(WAIT)
            s.wait_for(lambda shot: shot == s.background)

    def stop(self):
        # Mozc's server and renderer leave the daemon's process group; they are known by the
        # home they were started with.
        for pid in os.listdir("/proc"):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    started_here = f"HOME={self.env['HOME']}".encode() in f.read().split(b"\0")
                with open(f"/proc/{pid}/comm") as f:
                    mozc = f.read().strip().startswith("mozc_")
            except (OSError, ValueError):
                continue
            if started_here and mozc:
                try:
                    os.kill(int(pid), signal.SIGTERM)
                except ProcessLookupError:
                    pass
        if self.daemon.poll() is None:
            try:
                os.killpg(self.daemon.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.daemon.wait(WAIT)
            except subprocess.TimeoutExpired:
                os.killpg(self.daemon.pid, signal.SIGKILL)
                self.daemon.wait()


class MapWatcher:
    """Every window mapped on the screen from now on."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        self.display.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def client_of(self, window_id):
        """Windows of one client share the bits above the server's resource mask."""
        return window_id & ~self.display.display.info.resource_id_mask

    def mapped(self):
        """Ids of the windows mapped since the last call."""
        d = self.display
        d.sync()
        seen = []
        while d.pending_events():
            event = d.next_event()
            if event.type == X.MapNotify:
                seen.append(event.window.id)
        return seen

    def close(self):
        self.display.close()


class InputMethod(TirvaneCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # An input method takes a field's keys only a moment after the field has the focus,
        # with no sign that a test could wait for: input goes through xdotool processes here,
        # whose start has always covered that moment (keys sent at once went past Mozc).
        cls.session.xdo = cls.session.xdotool
        try:
            cls.ime = InputMethodSession(cls.session, os.environ["TIRVANE_IMEPROBE"])
        except BaseException:
            cls.session.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.ime.stop()
        super().tearDownClass()

    def switch(self, on):
        """Turn the input method on (Mozc, hiragana) or off, and show that it is so."""
        self.ime.set_engine("mozc-jp" if on else "xkb:us::eng")
        lines = self.ime.probe("ka", "on" if on else "off")
        composed = [line for line in lines if line.startswith("composing [")
                    and not line.startswith("composing []")]
        if on:
            self.assertIn("composing [か] committed []", lines,
                          f"with Mozc on, 'ka' should be composed as か: {lines}")
        else:
            self.assertEqual(composed, [], f"with the input method off: {lines}")
            self.assertEqual([line for line in lines if line.startswith("key [")],
                             ["key [k]", "key [a]"], f"with the input method off: {lines}")

    def launch_in_session(self, on):
        self.switch(on)
        start = self.launch(env=self.ime.env, wrapper=self.ime.drop)
        watcher = MapWatcher(f":{self.session.number}")
        self.addCleanup(watcher.close)
        self.addCleanup(self.no_other_window, watcher)
        return start, watcher

    def no_other_window(self, watcher):
        """Only the program's window and its menus may have been mapped: any other is the
        input method's, a composition or candidate window."""
        program = watcher.client_of(self.app.window.id)
        others = [hex(window) for window in watcher.mapped()
                  if watcher.client_of(window) != program]
        self.assertEqual(others, [], "windows of another program were mapped")

    @rows({"input method on": (True,), "input method off": (False,)})
    def check_every_access_key_chooses_its_item(self, on):
        start, _ = self.launch_in_session(on)
        s = self.session
        stamps = []
        for i, (key, rgb) in enumerate(COLOURS):
            self.choose(["y", key])
            x = 40 + 40 * i
            s.xdo(f"mousemove {x} 600", "mousedown 1", "mouseup 1")
            stamps.append((x, 600, 5, rgb))
            self.expect_changes(start, self.squares(*stamps), f"square after y, {key}")
        for i, (key, size) in enumerate(SIZES):
            self.choose(["z", key])
            x = 40 + 40 * i
            s.xdo(f"mousemove {x} 660", "mousedown 1", "mouseup 1")
            stamps.append((x, 660, size, (255, 0, 0)))
            self.expect_changes(start, self.squares(*stamps), f"square after z, {key}")
        # A stroke as without the input method: one square per pointer report.
        points = [(400 + 12 * i, 720) for i in range(20)]
        s.xdo(f"mousemove {points[0][0]} {points[0][1]}", "mousedown 1",
              *[f"mousemove {x} {y}" for x, y in points[1:]], "mouseup 1")
        after = self.expect_changes(start, self.squares(*stamps, *points),
                                    "stroke of 20 pointer reports")
        s.save(after, "input-method-" + ("on" if on else "off"))
        self.type_menu_keys(["x"])
        self.assertEqual(self.app.wait_exit(WAIT), 0, "X should end the program with code 0")

    @rows({"menu key, input method on": ("Menu", True),
           "menu key, input method off": ("Menu", False),
           "shift+F10, input method on": ("shift+F10", True),
           "shift+F10, input method off": ("shift+F10", False)})
    def check_keyboard_opens_the_menu(self, keys, on):
        before, _ = self.launch_in_session(on)
        self.session.xdo("mousemove 640 500", f"key {keys}")
        with_menu, box = self.wait_change(before, f"menu from {keys}")
        self.session.save(with_menu, f"input-method-menu-{keys}-{'on' if on else 'off'}")
        self.assertEqual(box[:2], (0, 0), f"menu box {box} should start at (0, 0)")
        self.session.xdo("key Escape")
        self.assert_screen(before, f"screen after Escape ({keys})")


if __name__ == "__main__":
    main()
