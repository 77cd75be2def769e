# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Screenshots and what the end-to-end tests read from them, for X11 and Wayland sessions."""

import array
import hashlib
import os
import stat
import struct
import sys
import time
import zlib

WIDTH, HEIGHT = 1280, 800

RED = (255, 0, 0)


def rgb_int(rgb):
    r, g, b = rgb
    return (r << 16) | (g << 8) | b


def int_rgb(value):
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


# How long any wait for a state gives it: far beyond what a quiet machine needs, so that a busy
# one only makes the tests slower. A state that never comes fails the test once this is up.
WAIT = 30


def poll(predicate, timeout, interval=0.01):
    """Return the first truthy value of predicate(), or None after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


class Shot:
    """A root-window screenshot as one 0x00RRGGBB integer per pixel."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @classmethod
    def from_zpixmap(cls, width, height, data):
        raw = bytearray(data)
        # The padding byte of a depth-24 pixel carries no colour; a compositor may leave it set.
        raw[3::4] = bytes(len(raw) // 4)
        pixels = array.array("I")
        pixels.frombytes(bytes(raw))
        if sys.byteorder != "little":
            pixels.byteswap()
        return cls(width, height, pixels)

    def __eq__(self, other):
        return isinstance(other, Shot) and self.pixels == other.pixels

    def pixel(self, x, y):
        return int_rgb(self.pixels[y * self.width + x])

    def diff(self, other):
        """{(x, y): (r, g, b) in other} for every pixel where other differs from self."""
        changed = {}
        w = self.width
        a, b = self.pixels, other.pixels
        for y in range(self.height):
            row = slice(y * w, (y + 1) * w)
            ra, rb = a[row], b[row]
            if ra == rb:
                continue
            for x in range(w):
                if ra[x] != rb[x]:
                    changed[(x, y)] = int_rgb(rb[x])
        return changed

    def same_outside(self, other, rect):
        """Whether the two shots agree everywhere outside rect (x, y, width, height)."""
        x0, y0, width, height = rect
        x0, x1 = max(x0, 0), min(x0 + width, self.width)
        w, a, b = self.width, self.pixels, other.pixels
        for y in range(self.height):
            row = y * w
            if y0 <= y < y0 + height:
                if a[row:row + x0] != b[row:row + x0] or a[row + x1:row + w] != b[row + x1:row + w]:
                    return False
            elif a[row:row + w] != b[row:row + w]:
                return False
        return True

    def differs_in_rows(self, other):
        w = self.width
        return [y for y in range(self.height)
                if self.pixels[y * w:(y + 1) * w] != other.pixels[y * w:(y + 1) * w]]

    def save_png(self, path):
        w, h = self.width, self.height
        raw = bytearray()
        for y in range(h):
            row = self.pixels[y * w:(y + 1) * w].tobytes()
            if sys.byteorder != "little":
                tmp = array.array("I", row)
                tmp.byteswap()
                row = tmp.tobytes()
            rgb = bytearray(w * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            raw += b"\0" + rgb

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 3)))
            out.write(chunk(b"IEND", b""))
        return path


def busy_picture(width, height, tile_colour):
    """A desktop picture of 32-pixel tiles in the colours tile_colour(column, row) gives, each
    channel from 24 to 199, with diagonal stripes inside every tile: any shift or scaling shows,
    and no channel ever reaches 0 or 255, so every pure colour on screen was drawn by a program."""
    # A stripe adds at most 28 to a channel, which never carries into the next one.
    stripes = [rgb_int(((k * 4) % 29, (k * 7) % 29, (k * 11) % 29)) for k in range(8)]
    pixels = array.array("I")
    lines = {}
    for y in range(height):
        # A line depends only on its row of tiles and on where the stripes stand in it; they
        # stand alike in every tile, 32 pixels being four rounds of them.
        key = (y // 32, y % 8)
        line = lines.get(key)
        if line is None:
            tile = [stripes[(x + y) % 8] for x in range(32)]
            line = array.array("I")
            for column in range(width // 32 + 1):
                colour = rgb_int(tile_colour(column, y // 32))
                line.extend([colour + stripe for stripe in tile])
            del line[width:]
            lines[key] = line
        pixels.extend(line)
    return Shot(width, height, pixels)


def zigzag(columns, rows, step, x0, y0):
    """Pointer positions `step` apart in rows that turn at each end, so that every report
    lands on a spot of its own and a merged one leaves a visible gap."""
    points = []
    for r in range(rows):
        cols = range(columns) if r % 2 == 0 else reversed(range(columns))
        points += [(x0 + step * c, y0 + step * r) for c in cols]
    return points


def bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys)) if points else None


def square_pixels(x, y, size, rgb, width=WIDTH, height=HEIGHT):
    """The pixels a square stamped at (x, y) covers, clipped to the screen."""
    return {(px, py): rgb
            for px in range(max(x, 0), min(x + size, width))
            for py in range(max(y, 0), min(y + size, height))}


def components(pixels):
    """Number of 4-connected groups among the given pixel positions."""
    left, groups = set(pixels), 0
    while left:
        groups += 1
        stack = [left.pop()]
        while stack:
            x, y = stack.pop()
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n in left:
                    left.remove(n)
                    stack.append(n)
    return groups


def tree_digest(root):
    """Every entry below root with kind, mode, size, mtime and content, to spot any write."""
    entries = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            st = os.lstat(path)
            if stat.S_ISLNK(st.st_mode):
                entries[rel] = ("link", os.readlink(path))
            elif stat.S_ISDIR(st.st_mode):
                entries[rel] = ("dir", stat.S_IMODE(st.st_mode), st.st_mtime_ns)
            else:
                with open(path, "rb") as f:
                    content = f.read()
                # Small files keep their text so a failure can show what was written.
                entries[rel] = ("file", stat.S_IMODE(st.st_mode), st.st_size, st.st_mtime_ns,
                                content if len(content) <= 4096
                                else hashlib.sha256(content).hexdigest())
    return entries


class ScreenWatcher:
    """Waiting on the screen, for a session class that provides shot(), artifacts and mode."""

    def wait_stable(self, timeout=WAIT, quiet=0.15):
        """The screen once it has not changed for `quiet` seconds, or None."""
        deadline = time.monotonic() + timeout
        last = self.shot()
        since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.015)
            current = self.shot()
            if current == last:
                if time.monotonic() - since >= quiet:
                    return current
            else:
                last, since = current, time.monotonic()
        return None

    def wait_for(self, predicate, timeout=WAIT):
        """The first screenshot for which predicate(shot) holds, or None."""
        deadline = time.monotonic() + timeout
        while True:
            current = self.shot()
            if predicate(current):
                return current
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.01)

    def save(self, shot, name):
        return shot.save_png(os.path.join(self.artifacts, f"{self.mode}-{name}.png"))


def crop(shot, rect):
    """The part of `shot` inside rect (x, y, width, height)."""
    x, y, width, height = rect
    pixels = array.array("I")
    for row in range(y, y + height):
        pixels += shot.pixels[row * shot.width + x:row * shot.width + x + width]
    return Shot(width, height, pixels)
