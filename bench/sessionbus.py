# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""A private D-Bus session bus, as a desktop gives every program it starts.

Qt's platform theme, accessibility and input-method support look for one as they start; without
it they give up at once, which a desktop user never sees. The benchmarks start every program
with one so that start-up and memory are the desktop's.
"""

import os
import subprocess


class SessionBus:
    def __init__(self):
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon gave no address")

    def env(self, base=None):
        return dict(base if base is not None else os.environ,
                    DBUS_SESSION_BUS_ADDRESS=self.address)

    def stop(self):
        self.process.terminate()
        self.process.wait(5)
