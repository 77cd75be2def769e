# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Started where no display can be reached: one line saying what is missing, a failure status.

The toolkit's own reaction is a page of text and abort(); these runs need no X server.
"""

import os
import subprocess
import tempfile
import time
import unittest

from e2e_case import TirvaneCase, main

# Far longer than the start-up takes; reaching it means the program hangs.
HANG = 10


def free_display():
    for number in range(300, 1000):
        if not os.path.exists(f"/tmp/.X{number}-lock") and \
                not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return f":{number}"
    raise RuntimeError("no free display number")


class NoDisplay(unittest.TestCase):

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="tirvane-nodisplay-")
        self.addCleanup(self.scratch.cleanup)
        runtime = os.path.join(self.scratch.name, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "XAUTHORITY")}
        self.env.update(HOME=self.scratch.name, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8")

    def expect_one_line(self, pattern, **env):
        started = time.monotonic()
        try:
            done = subprocess.run([TirvaneCase.binary], env=dict(self.env, **env),
                                  cwd=self.scratch.name, capture_output=True, timeout=HANG)
        except subprocess.TimeoutExpired:
            self.fail(f"still running {HANG} s after start with {env}")
        elapsed = time.monotonic() - started
        print(f"\n  [{self.id().split('.')[-1]}] ended with {done.returncode} "
              f"after {elapsed * 1000:.0f} ms", end=" ")
        err = done.stderr.decode(errors="replace")
        self.assertGreater(done.returncode, 0,
                           f"a negative status is a signal (a crash or abort); stderr:\n{err}")
        self.assertEqual(done.stdout, b"")
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, f"expected exactly one line on stderr, got:\n{err}")
        self.assertRegex(lines[0], r"^tirvane: " + pattern + "$")
        self.assertFalse([n for n in os.listdir(self.scratch.name) if n.startswith("core")],
                         "a core file was left behind")

    def test_no_display_variable_at_all(self):
        self.expect_one_line(r"no X display: DISPLAY is not set")

    def test_display_naming_no_server(self):
        display = free_display()
        self.expect_one_line(rf"cannot open display {display}: no X server answers",
                             DISPLAY=display)

    def test_platform_plugin_missing(self):
        self.expect_one_line(r'no platform plugin "nosuch" is installed \(there are: .*xcb.*\)',
                             QT_QPA_PLATFORM="nosuch", DISPLAY=free_display())

    def test_wayland_display_nobody_serves(self):
        self.expect_one_line(r"cannot reach Wayland display wayland-7: nothing listens on "
                             r"\S+/runtime/wayland-7; no X display: DISPLAY is not set",
                             WAYLAND_DISPLAY="wayland-7")


if __name__ == "__main__":
    main()
