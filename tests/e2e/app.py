# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""One running tirvane process in a private session: its start, its window, its log and its end."""

import os
import shutil
import signal
import subprocess
import sys

import guard
from screens import WAIT, poll


class App:
    """One running tirvane process."""

    def __init__(self, session, binary, log_path, env=None, wrapper=(), args=()):
        """Start the program with `args`, under `wrapper` (a command such as strace) when one
        is given."""
        self.session = session
        self.log_path = log_path
        self._log = open(log_path, "wb")
        self.proc = subprocess.Popen([*wrapper, binary, *args], env=env or session.app_env,
                                     stdout=self._log, stderr=subprocess.STDOUT,
                                     cwd=session.app_home)
        guard.watch(self.proc)
        # setpriv turns into the program itself; other wrappers start it as their child.
        self.wrapped = bool(wrapper) and os.path.basename(wrapper[0]) != "setpriv"
        self.window = None

    @property
    def pid(self):
        """The program's own process id, also when it runs under a wrapper."""
        if not self.wrapped:
            return self.proc.pid
        try:
            with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children") as f:
                children = f.read().split()
        except OSError:
            return None
        return int(children[0]) if children else None

    def wait_mapped(self, timeout=WAIT):
        def found():
            if self.proc.poll() is not None:
                raise AssertionError(f"tirvane exited early with code {self.proc.returncode}; "
                                     f"log {self.log_path}")
            return self.session.viewable_window_of(self.pid)
        self.window = poll(found, timeout, 0.02)
        if not self.window:
            raise AssertionError(f"no viewable tirvane window within {timeout} s")
        return self.window

    def wait_exit(self, timeout=WAIT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            # Standard error is what a failed run on another machine leaves to read: say what
            # the program was doing, while it still runs, and what it wrote.
            print(self.describe_running(), file=sys.stderr, flush=True)
            return None

    def describe_running(self):
        """Where every thread of the running program is, and the end of its log."""
        lines = [f"tirvane (pid {self.pid}) still runs; the end of {self.log_path}:"]
        try:
            lines += self.log_text().splitlines()[-20:]
        except OSError as error:
            lines.append(str(error))
        if shutil.which("gdb") and self.pid:
            try:
                done = subprocess.run(["gdb", "-nx", "-batch", "-p", str(self.pid),
                                       "-ex", "thread apply all bt 25"],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      timeout=60)
                lines += [line for line in done.stdout.decode(errors="replace").splitlines()
                          if line.startswith(("#", "Thread"))]
            except subprocess.TimeoutExpired:
                lines.append("gdb gave no stacks within 60 s")
        return "\n".join(lines)

    def request_close(self):
        """Ask the window to close, as a window manager's close button does."""
        # Imported here: Wayland sessions never ask for it, and x11session has by now found
        # the Python that has Xlib.
        from Xlib import X
        from Xlib.protocol import event as xevent

        d = self.session.display
        protocols = d.intern_atom("WM_PROTOCOLS")
        message = xevent.ClientMessage(
            window=self.window, client_type=protocols,
            data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        self.window.send_event(message, event_mask=X.NoEventMask)
        d.flush()

    def stop(self):
        """End the program, by closing its window when it has one.

        A program that ends on its own runs its exit path, and a sanitizer build then
        checks for leaks; a signal would skip both.
        """
        if self.proc.poll() is None and self.window is not None:
            try:
                self.request_close()
                self.proc.wait(15)
            except Exception:
                pass
        if self.proc.poll() is None:
            # A wrapper that is told to stop may leave the program running on its own.
            program = self.pid
            if self.wrapped and program:
                os.kill(program, signal.SIGTERM)
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(3)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        guard.release(self.proc)
        self._log.close()

    def log_text(self):
        """What the program has written to standard output and standard error."""
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def sanitizer_report(self):
        """What AddressSanitizer, LeakSanitizer or UBSan wrote to the log, or ''."""
        text = self.log_text()
        for marker in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"):
            at = text.find(marker)
            if at >= 0:
                return text[max(0, text.rfind("\n", 0, at)):][:6000]
        return ""
