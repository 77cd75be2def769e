# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""A Wayland socket in front of a compositor that notes what it hands its clients' touch
devices: each wl_touch event (down, up, motion, frame, cancel), in order.

A client gets the reports of a touch screen in frames: every finger's state at one moment.
A compositor that is sent reports faster than it hands them on may put two reports of one
finger in one frame, where the client keeps only the last (mutter 43 does so with its remote
desktop's touches). A test that sends a report only once the one before is in a frame of its
own sends them as a touch screen does, whose reports lie milliseconds apart.
"""

import struct
import threading

from waylandproxy import GlobalHidingProxy

# wl_touch's events by opcode.
TOUCH_EVENTS = ("down", "up", "motion", "frame", "cancel")


def _u32(data, offset):
    return struct.unpack_from("=I", data, offset)[0]


def _string_end(message, offset):
    """The offset after a sized, padded string that starts at `offset`."""
    return offset + 4 + (_u32(message, offset) + 3) // 4 * 4


class TouchWatch(GlobalHidingProxy):

    def __init__(self, upstream, path):
        self.changed = threading.Condition()
        self.events = []
        self._connections = {}
        super().__init__(upstream, path, ())

    def count(self):
        with self.changed:
            return len(self.events)

    def wait_for(self, since, done, timeout):
        """Wait until the events after the first `since` satisfy `done(events)`; return
        whether they do."""
        with self.changed:
            return self.changed.wait_for(lambda: done(self.events[since:]), timeout)

    def _requests(self, registries):
        # The objects of one client's connection, known by its set of registries: the seats
        # it bound and the touch devices it took from them.
        seats, touches = self._connections.setdefault(id(registries), (set(), set()))
        keep_registry = super()._requests(registries)

        def keep(message):
            target, opcode = _u32(message, 0), _u32(message, 4) & 0xFFFF
            if target in registries and opcode == 0:
                # wl_registry.bind: name, interface, version, new id.
                length = _u32(message, 12)
                interface = message[16:16 + length - 1].decode(errors="replace")
                if interface == "wl_seat":
                    seats.add(_u32(message, _string_end(message, 12) + 4))
            elif target in seats and opcode == 2:
                touches.add(_u32(message, 8))  # wl_seat.get_touch: new id
            return keep_registry(message)
        return keep

    def _events(self, registries):
        seats, touches = self._connections.setdefault(id(registries), (set(), set()))
        keep_registry = super()._events(registries)

        def keep(message):
            target, opcode = _u32(message, 0), _u32(message, 4) & 0xFFFF
            if target == 1 and opcode == 1:
                # wl_display.delete_id: the id may come back as another object.
                gone = _u32(message, 8)
                seats.discard(gone)
                touches.discard(gone)
            elif target in touches and opcode < len(TOUCH_EVENTS):
                with self.changed:
                    self.events.append(TOUCH_EVENTS[opcode])
                    self.changed.notify_all()
            return keep_registry(message)
        return keep
