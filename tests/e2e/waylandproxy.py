# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""A Wayland socket in front of a compositor that hides some of its globals from clients.

It stands in for a compositor that lacks a protocol, without a second compositor: every
message and file descriptor passes through unchanged, except the registry's announcements of
the hidden interfaces.
"""

import os
import socket
import struct
import threading

MAX_FDS = 28  # libwayland sends at most this many descriptors with one message


def _u32(data, offset):
    return struct.unpack_from("=I", data, offset)[0]


class GlobalHidingProxy:

    def __init__(self, upstream, path, hidden):
        self.upstream, self.path, self.hidden = upstream, path, set(hidden)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen()
        self.sockets = []
        threading.Thread(target=self._accept, daemon=True).start()

    def close(self):
        for sock in [self.listener] + self.sockets:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            sock.close()
        if os.path.exists(self.path):
            os.unlink(self.path)

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.upstream)
            self.sockets += [client, server]
            registries = set()
            threading.Thread(target=self._pump, daemon=True,
                             args=(client, server, self._requests(registries))).start()
            threading.Thread(target=self._pump, daemon=True,
                             args=(server, client, self._events(registries))).start()

    @staticmethod
    def _requests(registries):
        def keep(message):
            # wl_display.get_registry: object 1, opcode 1, the new registry's id.
            if _u32(message, 0) == 1 and _u32(message, 4) & 0xFFFF == 1:
                registries.add(_u32(message, 8))
            return True
        return keep

    def _events(self, registries):
        def keep(message):
            # wl_registry.global: name, interface as a sized string, version.
            if _u32(message, 0) in registries and _u32(message, 4) & 0xFFFF == 0:
                length = _u32(message, 12)
                interface = message[16:16 + length - 1].decode(errors="replace")
                return interface not in self.hidden
            return True
        return keep

    @staticmethod
    def _pump(source, target, keep):
        buffered, fds = b"", []
        try:
            while True:
                data, new_fds, _, _ = socket.recv_fds(source, 65536, MAX_FDS)
                if not data:
                    break
                buffered += data
                fds += new_fds
                out = b""
                while len(buffered) >= 8:
                    size = _u32(buffered, 4) >> 16
                    if len(buffered) < size:
                        break
                    message, buffered = buffered[:size], buffered[size:]
                    if keep(message):
                        out += message
                # Descriptors travel with the bytes that follow them; libwayland queues them
                # until the message that carries them is read.
                while out:
                    batch, fds = fds[:MAX_FDS], fds[MAX_FDS:]
                    sent = socket.send_fds(target, [out], batch) if batch else target.send(out)
                    for fd in batch:
                        os.close(fd)
                    out = out[sent:]
        except OSError:
            pass
        finally:
            for sock in (source, target):
                try:
                    sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
