# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""What a user feels, measured through the X server as the user meets it: how soon after exec a
press leaves a mark, and how long a pointer report takes to reach the screen.

Both send real input through XTest and watch the root window's pixels with GetImage, so they
see what the screen shows, compositor included. Figures to compare, never a test's verdict.
"""

import statistics
import time

from Xlib import X
from Xlib.ext import xtest

# Spots far enough apart that no mark, a square or a round brush, reaches the next spot.
SPACING = 16


def grid(left, top, columns, rows):
    """Spots row by row, every other row right to left: a line drawn from one spot to the next
    (as brush programs draw) then never crosses a spot still to come."""
    spots = []
    for row in range(rows):
        xs = [left + SPACING * c for c in range(columns)]
        if row % 2:
            xs.reverse()
        spots.extend((x, top + SPACING * row) for x in xs)
    return spots


def _changed(before, after, width, spot, origin):
    x, y = spot[0] + 1 - origin[0], spot[1] + 1 - origin[1]
    i = (y * width + x) * 4
    return before[i:i + 3] != after[i:i + 3]


def ready_to_draw(server, program, timeout=10.0):
    """Seconds from exec until a click first leaves a mark (None if none did). A click goes to a fresh spot every couple of milliseconds from exec on; after each,
    one GetImage of the rows clicked so far shows whether any of them changed."""
    display, root = server.display, server.root
    columns, rows = 100, 30
    left, top = 60, 120
    spots = grid(left, top, columns, rows)
    width = SPACING * columns
    before = root.get_image(left, top, width, SPACING * rows, X.ZPixmap, 0xFFFFFFFF).data
    while display.pending_events():
        display.next_event()
    process, home, started = program.launch(server)
    try:
        for index, (x, y) in enumerate(spots):
            if time.perf_counter() - started > timeout:
                break
            xtest.fake_input(display, X.MotionNotify, x=x, y=y)
            xtest.fake_input(display, X.ButtonPress, 1)
            xtest.fake_input(display, X.MotionNotify, x=x + 2, y=y)
            xtest.fake_input(display, X.ButtonRelease, 1)
            height = SPACING * (index // columns + 1)
            after = root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF).data
            seen = time.perf_counter()
            if any(_changed(before, after, width, spot, (left, top)) for spot in spots[:index + 1]):
                return seen - started
            time.sleep(0.002)
        return None
    finally:
        program.stop(process, home)


def latency(server, program, samples=300, gap=0.004, timeout=1.0):
    """Seconds from each pointer report (one XTest motion with the button held, to a spot never
    drawn before) until the screen shows the mark there, polled with 1 x 1 GetImage."""
    display, root = server.display, server.root
    columns = 100
    spots = grid(60, 120, columns, samples // columns + 2)
    process, home, _ = program.start(server)
    try:
        before = {spot: _pixel(root, spot) for spot in spots}
        first = spots[0]
        xtest.fake_input(display, X.MotionNotify, x=first[0], y=first[1])
        xtest.fake_input(display, X.ButtonPress, 1)
        display.sync()
        if not _wait_change(root, first, before[first], 5.0):
            return None
        times = []
        for spot in spots[1:samples + 1]:
            time.sleep(gap)
            xtest.fake_input(display, X.MotionNotify, x=spot[0], y=spot[1])
            sent = time.perf_counter()
            display.flush()
            if _wait_change(root, spot, before[spot], timeout):
                times.append(time.perf_counter() - sent)
        xtest.fake_input(display, X.ButtonRelease, 1)
        display.sync()
    finally:
        program.stop(process, home)
    if not times:
        return None
    return dict(quantiles(times), seen=len(times) / samples)


def _pixel(root, spot):
    return root.get_image(spot[0] + 1, spot[1] + 1, 1, 1, X.ZPixmap, 0xFFFFFFFF).data[:3]


def _wait_change(root, spot, before, timeout):
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        if _pixel(root, spot) != before:
            return True
    return False


def quantiles(values):
    """The 50th, 90th and 99th percentiles of values and their maximum; {} for none."""
    ordered = sorted(values)
    if not ordered:
        return {}
    pick = lambda q: ordered[min(len(ordered) - 1, int(q * len(ordered)))]  # noqa: E731
    return {"p50": pick(0.5), "p90": pick(0.9), "p99": pick(0.99), "max": ordered[-1]}


def median(values):
    return statistics.median(values) if values else None
