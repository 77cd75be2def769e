# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""The command line: --help, --version and wrong words are answered on the terminal without a
display and without a window; the toolkit's own options still reach it.

    python3 test_command_line.py --binary build/src/tirvane --mode bare
"""

import os
import subprocess
import tempfile

import checks
import e2e_case
from e2e_case import TirvaneCase, rows

# Far longer than an answer takes; reaching it means the program started its window.
HANG = 10
VERSION = os.environ.get("TIRVANE_VERSION", "1.0.1.1")


def complaint(text):
    return f"tirvane: {text}; try 'tirvane --help'\n"


class CommandLine(TirvaneCase):

    def answer(self, args, env):
        with tempfile.TemporaryDirectory(prefix="tirvane-cmdline-") as scratch:
            try:
                done = subprocess.run([self.binary, *args], env=env, cwd=scratch,
                                      capture_output=True, timeout=HANG)
            except subprocess.TimeoutExpired:
                self.fail(f"{args} still running {HANG} s after start: a window opened?")
            self.assertFalse(os.listdir(scratch), f"{args} left files behind")
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def without_display(self):
        env = {k: v for k, v in self.session.app_env.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                            "XDG_SESSION_TYPE")}
        return env

    # The words, the exit status, what standard output holds (None: compared with --help's),
    # what standard error holds.
    @rows({"version": (["--version"], 0, f"tirvane {VERSION}\n", ""),
           "-h is --help": (["-h"], 0, None, ""),
           "help after a Qt option": (["-platform", "xcb", "--help"], 0, None, ""),
           "unknown option": (["--bogus"], 2, "", complaint("unknown option '--bogus'")),
           "unknown short option": (["-x"], 2, "", complaint("unknown option '-x'")),
           "a file name": (["notes.txt"], 2, "", complaint("unexpected argument 'notes.txt'")),
           "Qt option without its value": (["-display"], 2, "",
                                            complaint("option '-display' needs a value")),
           "wrong word before help": (["--bogus", "--help"], 2, "",
                                      complaint("unknown option '--bogus'"))})
    def check_answer_without_display(self, args, status, out, err):
        help_text = self.answer(["--help"], self.without_display())[1]
        self.assertEqual(self.answer(args, self.without_display()),
                         (status, help_text if out is None else out, err))

    def test_help_without_display(self):
        status, out, err = self.answer(["--help"], self.without_display())
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: tirvane "), out)
        for word in ("--help", "--version", "-platform", "-display", "tirvane(1)"):
            self.assertIn(word, out)
        self.assertTrue(all(len(line) <= 80 for line in out.splitlines()), out)

    @rows({"help": (["--help"], 0), "version": (["--version"], 0), "wrong option": (["-q"], 2)})
    def check_no_window_on_a_live_display(self, args, status):
        s = self.session
        before = s.viewable_toplevels()
        self.assertEqual(self.answer(args, s.app_env)[0], status)
        self.assertEqual(s.viewable_toplevels(), before)
        self.assert_screen(s.background, f"screen after {args}")

    def test_qt_options_reach_the_toolkit(self):
        # DISPLAY unset: only -display names the server, so the window shows only if the
        # option reached the toolkit.
        s = self.session
        env = self.without_display()
        display = s.app_env["DISPLAY"]
        start = self.launch(env, args=["-platform", "xcb", "-display", display,
                                       "-style", "fusion", "--reverse"])
        checks.check_draws_and_exits(self, start, self.app.window)


if __name__ == "__main__":
    e2e_case.main()
