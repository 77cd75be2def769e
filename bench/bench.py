#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Side-by-side benchmark of Tirvane, gromit-mpx and a minimal Xlib client on a private Xvfb.

    bench/bench.py [--tirvane build/release/src/tirvane] [--qt-floor .../bench_qtfloor]
                   [--runs 3] [--quick]

Programs: Tirvane; gromit-mpx (drawing at once, its introduction turned off); floor.c, the
least an Xlib client spends to fill a square per report; qt-floor, a Qt Widgets window that
receives every report and draws nothing, which is what the toolkit costs before any drawing.
For each program, without a compositing manager and again under xcompmgr, it measures start-up
(exec until its window is mapped, seen as MapNotify on the root), resident memory, CPU per
pointer report for the program, the X server and xcompmgr (schedstat, nanoseconds), the share of
reports that reach the screen, and CPU while idle. Prints median [min-max] and Tirvane's ratios.
Timings here are figures to compare, never a test's verdict.
"""

import argparse
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display as xdisplay

import feel
from procstat import cpu_ns, quiet_cpu_ns
from sessionbus import SessionBus

WIDTH, HEIGHT = 1920, 1080
HERE = os.path.dirname(os.path.abspath(__file__))
# What floor.c shares with the tests' xfloor.
FLOOR_SHARED = os.path.join(os.path.dirname(HERE), "tests", "e2e", "x11floor")


def memory_kib(pid):
    figures = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("VmRSS:", "VmHWM:")):
                figures[line.split(":")[0]] = int(line.split()[1])
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                figures["Pss"] = int(line.split()[1])
    return figures


class Server:
    """A private Xvfb with a busy root background that a compositor shows too."""

    def __init__(self, compositor):
        self.number = next(n for n in range(140, 200) if not os.path.exists(f"/tmp/.X{n}-lock"))
        self.name = f":{self.number}"
        self.xvfb = subprocess.Popen(["Xvfb", self.name, "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
                                      "-nolisten", "tcp", "-noreset"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while True:
            try:
                self.display = xdisplay.Display(self.name)
                break
            except Exception:
                if time.time() > deadline:
                    raise
                time.sleep(0.05)
        self.root = self.display.screen().root
        self._set_background()
        self.compositor = None
        if compositor:
            self.compositor = subprocess.Popen(["xcompmgr"], env=self.env(),
                                               stderr=subprocess.DEVNULL)
            selection = self.display.intern_atom("_NET_WM_CM_S0")
            while self.display.get_selection_owner(selection) == X.NONE:
                time.sleep(0.05)
            time.sleep(0.5)
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def env(self, **extra):
        return dict(os.environ, DISPLAY=self.name, **extra)

    def with_bus(self, bus):
        """Every program started from now on finds bus as its session bus."""
        plain = self.env
        self.env = lambda **extra: bus.env(plain(**extra))

    def _set_background(self):
        screen = self.display.screen()
        pixmap = self.root.create_pixmap(WIDTH, HEIGHT, screen.root_depth)
        gc = pixmap.create_gc()
        rng = random.Random(7)
        for y in range(0, HEIGHT, 40):
            for x in range(0, WIDTH, 40):
                gc.change(foreground=rng.randrange(0x404040, 0xC0C0C0))
                pixmap.fill_rectangle(gc, x, y, 40, 40)
        self.root.change_attributes(background_pixmap=pixmap)
        self.root.change_property(self.display.intern_atom("_XROOTPMAP_ID"), Xatom.PIXMAP, 32,
                                  [pixmap.id])
        self.root.clear_area()
        self.display.sync()

    def wait_mapped(self, wm_class, started, timeout=20):
        """Seconds from `started` until a window of class wm_class is mapped."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            mapped = self.mapped_since(wm_class, started)
            if mapped is not None:
                return mapped
            time.sleep(0.0005)
        raise RuntimeError(f"no window of class {wm_class} was mapped")

    def mapped_since(self, wm_class, started):
        """Seconds from `started` until the window of class wm_class was mapped, if the
        events read so far say it was."""
        while self.display.pending_events():
            event = self.display.next_event()
            if event.type != X.MapNotify:
                continue
            seen = time.perf_counter()
            try:
                names = event.window.get_wm_class() or ()
            except Exception:
                names = ()
            if wm_class in names:
                return seen - started
        return None

    def shot(self):
        raw = self.root.get_image(0, 0, WIDTH, HEIGHT, X.ZPixmap, 0xFFFFFFFF).data
        return raw

    def stop(self):
        for process in (self.compositor, self.xvfb):
            if process:
                process.terminate()
                process.wait()


def pixel(raw, x, y):
    i = (y * WIDTH + x) * 4
    return raw[i + 2], raw[i + 1], raw[i]


def stroke(count):
    """count distinct pointer positions, in bands of zigzags 6 px apart: any merged report
    leaves its corner of the zigzag undrawn, whatever the program draws between reports."""
    per_band, band_height, zig = 310, 32, 16
    points = []
    for i in range(count):
        band, step = divmod(i, per_band)
        if band % 2:
            step = per_band - 1 - step
        x = 20 + 6 * step
        y = 20 + band_height * band + (zig if i % 2 else 0)
        points.append((x, y))
    return points


class Program:
    def __init__(self, name, argv, wm_class, home_setup=None, draws=True):
        self.name, self.argv, self.wm_class, self.home_setup = name, argv, wm_class, home_setup
        self.draws = draws

    def start(self, server):
        """Starts the program and waits for its window: (process, home, seconds to map)."""
        process, home, started = self.launch(server)
        return process, home, server.wait_mapped(self.wm_class, started)

    def launch(self, server):
        """Starts the program: (process, home, perf_counter at exec)."""
        home = tempfile.mkdtemp(prefix=f"bench-{self.name}-")
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        if self.home_setup:
            self.home_setup(home)
        env = server.env(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                         XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime)
        while server.display.pending_events():
            server.display.next_event()
        started = time.perf_counter()
        process = subprocess.Popen(self.argv, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        return process, home, started

    @staticmethod
    def stop(process, home):
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(home, ignore_errors=True)


def gromit_home(home):
    os.makedirs(os.path.join(home, ".config"))
    with open(os.path.join(home, ".config", "gromit-mpx.ini"), "w") as f:
        f.write("[General]\nShowIntroOnStartup=false\n")


def settle(server, quiet=0.3, timeout=10):
    last, since, deadline = None, time.time(), time.time() + timeout
    while time.time() < deadline:
        now = server.shot()
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= quiet:
            return now
        time.sleep(0.05)
    return last


def drag(server, points, paced):
    script = [f"mousemove {points[0][0]} {points[0][1]}", "mousedown 1"]
    for x, y in points[1:]:
        script.append(f"mousemove {x} {y}")
        if paced:
            script.append("sleep 0.0008")
    script.append("mouseup 1")
    started = time.perf_counter()
    subprocess.run(["xdotool", "-"], input="\n".join(script) + "\n", text=True,
                   env=server.env(), check=True)
    return len(points) / (time.perf_counter() - started)


def measure_drag(server, program, count, paced):
    process, home, _ = program.start(server)
    try:
        before = settle(server)
        points = stroke(count)
        compositor = server.compositor.pid if server.compositor else None
        program_cpu, server_cpu = cpu_ns(process.pid), cpu_ns(server.xvfb.pid)
        compositor_cpu = cpu_ns(compositor) if compositor else 0
        rate = drag(server, points, paced)
        # Read before the GetImages that count the marks, which cost the X server too.
        done = quiet_cpu_ns([process.pid, server.xvfb.pid] + ([compositor] if compositor else []))
        program_cpu = done[0] - program_cpu
        server_cpu = done[1] - server_cpu
        compositor_cpu = done[2] - compositor_cpu if compositor else 0
        after = settle(server)
        drawn = sum(1 for x, y in points if pixel(after, x + 1, y + 1) != pixel(before, x + 1, y + 1))
        memory = memory_kib(process.pid)
    finally:
        Program.stop(process, home)
    return {"cpu_us": program_cpu / count / 1000, "xcpu_us": server_cpu / count / 1000,
            "ccpu_us": compositor_cpu / count / 1000 if compositor else None,
            "drawn": drawn / count, "rate": rate, "rss_after": memory["VmRSS"]}


def measure_start(server, program):
    process, home, startup = program.start(server)
    try:
        time.sleep(1.0)
        memory = memory_kib(process.pid)
        cpu = cpu_ns(process.pid)
        time.sleep(10)
        idle_ms_per_s = (cpu_ns(process.pid) - cpu) / 1e6 / 10
    finally:
        Program.stop(process, home)
    return {"startup_ms": startup * 1000, "rss": memory["VmRSS"], "hwm": memory["VmHWM"],
            "pss": memory["Pss"], "idle": idle_ms_per_s}


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def measure_feel(server, program, runs, samples):
    """Ready to draw and the latency from report to pixel, in ms; None for a program that
    draws nothing."""
    figures = {"ready_ms": [], "lat_p50": [], "lat_p90": [], "lat_p99": [], "lat_max": [],
               "lat_seen": []}
    if program.draws:
        for _ in range(runs):
            ready = feel.ready_to_draw(server, program)
            figures["ready_ms"].append(ready * 1000 if ready is not None else None)
            times = feel.latency(server, program, samples)
            for key in ("p50", "p90", "p99", "max"):
                figures[f"lat_{key}"].append(times[key] * 1000 if times else None)
            figures["lat_seen"].append(times["seen"] if times else None)
    return {key: summary(values) for key, values in figures.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    release = os.path.join(HERE, "..", "build", "release")
    parser.add_argument("--tirvane", default=os.path.join(release, "src", "tirvane"))
    parser.add_argument("--qt-floor", default=os.path.join(release, "bench", "bench_qtfloor"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="one run, 2,000 reports only")
    parser.add_argument("--samples", type=int, default=300,
                        help="pointer reports timed for the latency, per run")
    args = parser.parse_args()

    floor = os.path.join(tempfile.mkdtemp(prefix="bench-floor-"), "floor")
    subprocess.run(["cc", "-O2", "-I", FLOOR_SHARED, "-o", floor, os.path.join(HERE, "floor.c"),
                    "-lX11"], check=True)
    programs = [Program("tirvane", [os.path.abspath(args.tirvane)], "tirvane"),
                Program("gromit-mpx", ["gromit-mpx", "-a"], "gromit-mpx", gromit_home),
                Program("floor", [floor], "floor"),
                Program("qt-floor", [os.path.abspath(args.qt_floor)], "qtfloor", draws=False)]
    runs = 1 if args.quick else args.runs
    counts = [2000] if args.quick else [2000, 10000]

    rows = []
    bus = SessionBus()
    for compositor in (False, True):
        server = Server(compositor)
        server.with_bus(bus)
        try:
            mode = "xcompmgr" if compositor else "no compositor"
            for program in programs:  # one warm-up run each: page cache, font caches
                Program.stop(*program.start(server)[:2])
            results = {p.name: {} for p in programs}
            for program in programs:
                starts = [measure_start(server, program) for _ in range(runs)]
                for key in starts[0]:
                    results[program.name][key] = summary([s[key] for s in starts])
                results[program.name].update(measure_feel(server, program, runs, args.samples))
                for count in counts:
                    for paced in (False, True):
                        drags = [measure_drag(server, program, count, paced) for _ in range(runs)]
                        label = f"{count} {'~1000/s' if paced else 'full'}"
                        for key in drags[0]:
                            results[program.name][f"{key} {label}"] = summary(
                                [d[key] for d in drags])
            rows.append((mode, results))
        finally:
            server.stop()
    bus.stop()
    report(rows, [p.name for p in programs])


FIGURES = {"startup_ms": "start-up (exec until mapped), ms",
           "ready_ms": "ready to draw (exec until a click leaves a mark), ms",
           "lat_p50": "latency report to pixel p50, ms", "lat_p90": "latency p90, ms",
           "lat_p99": "latency p99, ms", "lat_max": "latency max, ms",
           "lat_seen": "latency reports seen drawn", "rss": "VmRSS after start-up, KiB",
           "hwm": "VmHWM after start-up, KiB", "pss": "Pss after start-up, KiB",
           "idle": "idle CPU, ms per s", "cpu_us": "CPU per report, us",
           "xcpu_us": "X server CPU per report, us",
           "ccpu_us": "compositing manager CPU per report, us", "drawn": "reports drawn",
           "rate": "reports per s achieved", "rss_after": "VmRSS after the drag, KiB"}


def report(rows, names):
    """One table per mode: median [min-max] per program, then Tirvane's ratio to each other."""
    others = names[1:]
    for mode, results in rows:
        print(f"\n## {mode} ({WIDTH}x{HEIGHT})\n")
        print("| figure | " + " | ".join(names) + " | "
              + " | ".join(f"tirvane/{n}" for n in others) + " |")
        print("| --- " * (1 + len(names) + len(others)) + "|")
        for key in results[names[0]]:
            base, _, label = key.partition(" ")
            cells = []
            for name in names:
                if results[name][key] is None:
                    cells.append("-")
                    continue
                median, low, high = results[name][key]
                cells.append(f"{median:.3g} [{low:.3g}-{high:.3g}]")
            t = results[names[0]][key][0] if results[names[0]][key] else None
            ratios = [f"{t / results[n][key][0]:.2f}" if t and results[n][key]
                      and results[n][key][0] else "-" for n in others]
            title = FIGURES.get(base, base) + (f" ({label})" if label else "")
            print(f"| {title} | {' | '.join(cells)} | {' | '.join(ratios)} |")


if __name__ == "__main__":
    sys.exit(main())
