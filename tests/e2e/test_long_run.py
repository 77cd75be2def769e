# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""A long drag leaves one square per pointer report and no memory behind; idle costs nothing.

Set TIRVANE_LONG_RUN_REPORTS (or pass --reports N) for a shorter drag; the sanitizer build
does, since it draws several times slower.
"""

import os
import subprocess
import sys
import time

from e2e_case import TirvaneCase, main
from screens import RED, rgb_int
from x11session import Session

# 3-pixel squares on a 4-pixel grid: every square stays whole and apart from its neighbours,
# and this screen holds exactly 100,000 of them.
SIZE, STEP = 3, 4
SCREEN = (1600, 1000)
COLUMNS = SCREEN[0] // STEP
LIME = (0, 255, 0)
IDLE_SECONDS = 10
# What a long drag may leave resident: at 100,000 reports, 10 bytes a report, less than a
# single pointer event, so that nothing kept per report can pass.
MEMORY_LIMIT_KIB = 1024
reports = int(os.environ.get("TIRVANE_LONG_RUN_REPORTS", 100000))
# Under AddressSanitizer freed memory waits in a quarantine of up to 256 MiB before reuse, so
# resident memory says nothing about what the program keeps; LeakSanitizer checks that there.
sanitized = os.environ.get("TIRVANE_SANITIZED") == "1"


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError(f"no {field} for {pid}")


def kept_kib(pid):
    """Resident memory but the shared pages of the picture of the screen: the server already
    holds those, and a stroke over them maps them into the program without allocating any."""
    return status_kib(pid, "VmRSS") - status_kib(pid, "RssShmem")


def times_scheduled(pid):
    """How often any thread of the process has been put on a CPU (schedstat, 3rd field)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[2])
    return total


def scheduled_by_thread(pid):
    """How often each thread of the process has been put on a CPU, by its name and id."""
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                scheduled = int(f.read().split()[2])
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                counts[f"{f.read().strip()} ({task})"] = scheduled
        except FileNotFoundError:  # a thread that ended meanwhile
            continue
    return counts


def woke_since(pid, before):
    """The threads that have run since scheduled_by_thread(pid) gave `before`, and how often;
    a thread that has ended since ran to end, and counts as "ended"."""
    now = scheduled_by_thread(pid)
    woke = {thread: count - before.get(thread, 0) for thread, count in now.items()
            if count != before.get(thread, 0)}
    woke.update((thread, "ended") for thread in before if thread not in now)
    return woke


def settled(pid, quiet=0.5, timeout=10):
    """Whether no thread of the process ran for `quiet` seconds, waited for up to `timeout`."""
    deadline = time.monotonic() + timeout
    last, since = times_scheduled(pid), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.05)
        now = times_scheduled(pid)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return True
    return False


def check_idle(case, pid):
    """Check that no thread of the program runs for IDLE_SECONDS once it has fallen still.

    Idle begins once the answers to the last drawing (on Wayland the frame drawn and the
    buffer let go; on X11 the last requests flushed) have come, within a frame or two of it:
    from then on nothing may wake the program, and any thread that runs is named.
    """
    case.assertTrue(settled(pid), "the program never fell still after the drag")
    before, cpu = scheduled_by_thread(pid), cpu_seconds(pid)
    time.sleep(IDLE_SECONDS)
    woke, cpu = woke_since(pid, before), cpu_seconds(pid) - cpu
    print(f"  idle {IDLE_SECONDS} s: threads run {woke or 'none'}, {cpu * 1000:.0f} ms CPU",
          file=sys.stderr)
    case.assertEqual(woke, {}, "an idle program should not wake up")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def grid_point(index):
    """The index-th stop of a zigzag over the grid: rows alternate direction."""
    row, column = divmod(index, COLUMNS)
    if row % 2:
        column = COLUMNS - 1 - column
    return column * STEP, row * STEP


class LongRun(TirvaneCase):

    @classmethod
    def setUpClass(cls):
        cls.session = Session(cls.mode, cls.artifacts, size=SCREEN).start()

    def count_squares(self, shot, count, rgb):
        """How many of the first `count` grid stops carry a whole square of rgb, gaps clear."""
        red, whole = rgb_int(rgb), 0
        w, pixels, background = shot.width, shot.pixels, self.session.background.pixels
        for index in range(count):
            x, y = grid_point(index)
            square = all(pixels[(y + dy) * w + x + dx] == red
                         for dy in range(SIZE) for dx in range(SIZE))
            gaps = all(pixels[(y + d) * w + x + SIZE] == background[(y + d) * w + x + SIZE]
                       and pixels[(y + SIZE) * w + x + d] == background[(y + SIZE) * w + x + d]
                       for d in range(STEP))
            whole += square and gaps
        return whole

    def drag(self, rss_before, rgb):
        """Drag over the first `reports` grid stops; check the squares; return VmRSS after."""
        s, pid = self.session, self.app.pid
        script = os.path.join(s.scratch, "drag.xdo")
        with open(script, "w") as f:
            f.write("mousemove %d %d\nmousedown 1\n" % grid_point(0))
            f.writelines("mousemove %d %d\n" % grid_point(i) for i in range(1, reports))
            f.write("mouseup 1\n")
        started = time.monotonic()
        with open(script) as f:
            subprocess.run(["xdotool", "-"], stdin=f, env=s.helper_env, check=True,
                           stdout=subprocess.DEVNULL, timeout=600)
        last = grid_point(reports - 1)
        self.assertIsNotNone(s.wait_for(lambda shot: shot.pixel(*last) == rgb, timeout=120),
                             "the last report's square never appeared")
        shot = self.stable()
        elapsed = time.monotonic() - started
        rss_after = kept_kib(pid)

        squares = self.count_squares(shot, reports, rgb)
        print(f"\n  {reports} reports in {elapsed:.1f} s, {squares} squares; VmRSS less RssShmem "
              f"{rss_before} KiB before, {rss_after} KiB after ({rss_after - rss_before:+d} KiB), "
              f"RssShmem {status_kib(pid, 'RssShmem')} KiB, "
              f"VmHWM {status_kib(pid, 'VmHWM')} KiB, RssAnon {status_kib(pid, 'RssAnon')} KiB",
              file=sys.stderr)
        s.save(shot, f"long-drag-{rgb_int(rgb):06x}")
        self.assertEqual(squares, reports, "one whole square per pointer report")
        return rss_after

    def test_long_drag_then_idle(self):
        s = self.session
        self.launch()
        self.choose(["z", "n"])
        pid = self.app.pid
        # The first stroke sets up what every later one reuses; memory is measured after it.
        s.xdo("mousemove 0 0", "mousedown 1", f"mousemove {STEP} 0", "mouseup 1")
        self.assertIsNotNone(s.wait_for(lambda shot: shot.pixel(STEP, 0) == RED), "first stroke")
        self.stable()
        rss_before = kept_kib(pid)

        first = self.drag(rss_before, RED)
        # A second drag, in lime over the red, repeats the stroke once the menu has been used.
        self.choose(["y", "w"])
        second = self.drag(first, LIME)
        if not sanitized:
            self.assertLess(first - rss_before, MEMORY_LIMIT_KIB,
                            f"the first drag of {reports} reports kept {first - rss_before} KiB")
            self.assertLess(second - rss_before, MEMORY_LIMIT_KIB,
                            f"two drags of {reports} reports kept {second - rss_before} KiB")

        check_idle(self, pid)


if __name__ == "__main__":
    if "--reports" in sys.argv:
        at = sys.argv.index("--reports")
        reports = int(sys.argv[at + 1])
        del sys.argv[at:at + 2]
    main()
