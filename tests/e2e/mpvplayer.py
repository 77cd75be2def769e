# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""mpv playing a moving test pattern full screen: the presentation a presenter has beneath the
program, played by a real program nobody here wrote. Asked about its state over its IPC socket
where it was started with one."""

import json
import socket
import subprocess

from screens import HEIGHT, WIDTH

PATTERN = f"av://lavfi:testsrc2=size={WIDTH}x{HEIGHT}:rate=25"
PLAYER = ["mpv", "--no-config", "--fs", "--no-audio", "--loop", "--no-osc", "--osd-level=0"]


class Mpv:
    """mpv with PLAYER's options, then `options`, playing PATTERN; its output goes to
    `log_path`. With `socket_path` it answers commands there."""

    def __init__(self, env, log_path, options=(), socket_path=None, cwd=None):
        self.socket_path = socket_path
        self.log_path = log_path
        ipc = [f"--input-ipc-server={socket_path}"] if socket_path else []
        with open(log_path, "wb") as log:
            self.proc = subprocess.Popen([*PLAYER, *ipc, *options, PATTERN], env=env, cwd=cwd,
                                         stdout=log, stderr=subprocess.STDOUT)

    def ask(self, *command):
        """mpv's answer to one command, or None while it cannot answer."""
        try:
            with socket.socket(socket.AF_UNIX) as connection:
                connection.settimeout(5)
                connection.connect(self.socket_path)
                connection.sendall(json.dumps({"command": list(command)}).encode() + b"\n")
                with connection.makefile("rb") as reader:
                    for line in reader:
                        answer = json.loads(line)
                        if "error" in answer:  # the rest are events
                            return answer.get("data") if answer["error"] == "success" \
                                else None
        except (OSError, TypeError, ValueError):
            return None
        return None

    def property(self, name):
        return self.ask("get_property", name)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
