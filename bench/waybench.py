#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Tirvane beside qt-floor and a minimal Wayland client on a headless sway, 1920 x 1080.

    bench/waybench.py [--tirvane build/release/src/tirvane] [--qt-floor .../bench_qtfloor]
                      [--runs 3] [--quick] [--scales 1,1.5]

Programs: Tirvane; qt-floor (a Qt Widgets window that takes every report and draws nothing);
wlfloor.c, the least a Wayland client spends to fill a square per report into a wl_shm
buffer. Each runs with a private session bus, as on a desktop. At each output scale it
measures resident memory after start-up with its parts (anonymous, file, shared), whether a GL
driver is mapped, CPU while idle, ready to draw (exec until a press first leaves a square in a
screen copy: from exec on, a click goes to a fresh spot, then a screen copy shows whether any
spot clicked so far was drawn), and the program's and sway's CPU per report at about 1,000
reports a second with the reports drawn counted. Prints median [min-max]. The session is the
end-to-end tests' own (tests/e2e/waylandsession.py); its virtual pointer and screen copy
helpers are built here from their sources. Timings are figures to compare, never a verdict.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
# What the Wayland helpers and wlfloor.c share.
SHARED_C = os.path.join(ROOT, "tests", "e2e", "wayland")

from procstat import cpu_ns  # noqa: E402
from sessionbus import SessionBus  # noqa: E402

DEVICE = (1920, 1080)
GL_DRIVER = re.compile(r"/(libEGL_\w+|libGLX_\w+|libgbm|libglapi|libLLVM[-\w.]*|\w+_dri)\.so"
                       r"|/dri/")


def build_helpers(folder):
    """wlinput, wlshot and wlfloor, each with the protocol code it needs."""
    protocols = {"wlinput": os.path.join(ROOT, "tests", "e2e", "wayland", "virtual-input.xml"),
                 "wlshot": os.path.join(ROOT, "src", "platform", "screencopy.xml"),
                 "wlfloor": "/usr/share/wayland-protocols/stable/xdg-shell/xdg-shell.xml"}
    headers = {"wlinput": "virtual-input", "wlshot": "screencopy", "wlfloor": "xdg-shell"}
    sources = {"wlinput": os.path.join(ROOT, "tests", "e2e", "wayland", "wlinput.c"),
               "wlshot": os.path.join(ROOT, "tests", "e2e", "wayland", "wlshot.c"),
               "wlfloor": os.path.join(HERE, "wlfloor.c")}
    built = {}
    for name, xml in protocols.items():
        header = os.path.join(folder, f"{headers[name]}-client-protocol.h")
        code = os.path.join(folder, f"{headers[name]}-protocol.c")
        subprocess.run(["wayland-scanner", "client-header", xml, header], check=True)
        subprocess.run(["wayland-scanner", "private-code", xml, code], check=True)
        built[name] = os.path.join(folder, name)
        subprocess.run(["cc", "-O2", "-I", folder, "-I", SHARED_C, "-o", built[name],
                        sources[name], code, "-lwayland-client"], check=True)
    return built


def memory(pid):
    """VmRSS and its anonymous, file and shared parts in MiB, and whether GL is mapped."""
    figures = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key = line.split(":")[0]
            if key in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
                figures[key] = int(line.split()[1]) / 1024
    with open(f"/proc/{pid}/maps") as f:
        figures["gl"] = 1.0 if any(GL_DRIVER.search(line) for line in f) else 0.0
    return figures


class Program:
    def __init__(self, name, argv, draws=True):
        self.name, self.argv, self.draws = name, argv, draws

    def launch(self, session, bus):
        env = bus.env(session.app_env)
        started = time.perf_counter()
        process = subprocess.Popen(self.argv, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, cwd=session.app_home)
        return process, started

    def start(self, session, bus):
        """Starts the program and waits until sway shows its window full-screen: (process,
        seconds from exec)."""
        from screens import poll
        process, started = self.launch(session, bus)
        shown = poll(lambda: (session.viewable_window_of(process.pid) or {})
                     .get("fullscreen_mode") == 1, 20, 0.005)
        if not shown:
            stop(process)
            raise RuntimeError(f"{self.name} never showed full-screen")
        return process, time.perf_counter() - started

    @staticmethod
    def wait_gone(session, process):
        stop(process)
        session.wait_for(lambda shot: shot == session.background, 10)


def stop(process):
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def settle(session):
    shot = session.wait_stable()
    return shot if shot is not None else session.shot()


def measure_start(session, bus, program):
    process, startup = program.start(session, bus)
    try:
        time.sleep(1.0)
        figures = memory(process.pid)
        figures["startup_ms"] = startup * 1000
        cpu = cpu_ns(process.pid)
        time.sleep(5)
        figures["idle"] = (cpu_ns(process.pid) - cpu) / 1e6 / 5
    finally:
        Program.wait_gone(session, process)
    return figures


def measure_ready(session, bus, program, timeout=15.0):
    """Seconds from exec until a click first leaves a square in a screen copy."""
    background = session.background
    process, started = program.launch(session, bus)
    clicked, found = [], None
    try:
        deadline = time.perf_counter() + timeout
        x, y = 100, 600
        while time.perf_counter() < deadline and found is None:
            session.xdo(f"mousemove {x} {y}", "click 1")
            clicked.append((x, y))
            x += 12
            # Straight from screen copy at every scale: grim's picture takes longer to read.
            shot = session._device_shot()
            if any(shot.pixel(cx + 1, cy + 1) != background.pixel(cx + 1, cy + 1)
                   for cx, cy in clicked):
                found = time.perf_counter() - started
    finally:
        Program.wait_gone(session, process)
    return {"ready_ms": found * 1000 if found is not None else None}


def stroke(count):
    """count points, each on a fresh spot 12 device pixels from the last, row by row."""
    per_row = (DEVICE[0] - 80) // 12
    return [(40 + 12 * (i % per_row), 40 + 12 * (i // per_row)) for i in range(count)]


def measure_drag(session, bus, program, count):
    process, _ = program.start(session, bus)
    sway = session.procs[0].pid
    try:
        time.sleep(1.0)
        before = settle(session)
        points = stroke(count)
        program_cpu, sway_cpu = cpu_ns(process.pid), cpu_ns(sway)
        pipe = session.input.stdin
        started = time.perf_counter()
        pipe.write(f"mousemove {points[0][0]} {points[0][1]}\nmousedown 1\n".encode())
        pipe.flush()
        for x, y in points[1:]:
            pipe.write(f"mousemove {x} {y}\n".encode())
            pipe.flush()
            time.sleep(0.0008)
        rate = count / (time.perf_counter() - started)
        session.xdo("mouseup 1")
        after = settle(session)
        program_cpu = cpu_ns(process.pid) - program_cpu
        sway_cpu = cpu_ns(sway) - sway_cpu
        drawn = sum(1 for x, y in points
                    if after.pixel(x + 1, y + 1) != before.pixel(x + 1, y + 1))
        figures = {"cpu_us": program_cpu / count / 1000, "sway_us": sway_cpu / count / 1000,
                   "drawn": drawn / count if program.draws else None, "rate": rate,
                   "rss_after": memory(process.pid)["VmRSS"]}
    finally:
        Program.wait_gone(session, process)
    return figures


def summary(values):
    values = [v for v in values if v is not None]
    return (statistics.median(values), min(values), max(values)) if values else None


FIGURES = {"VmRSS": "VmRSS after start-up, MiB", "RssAnon": "anonymous, MiB",
           "RssFile": "file, MiB", "RssShmem": "shared, MiB", "gl": "GL driver mapped (1 = yes)",
           "idle": "idle CPU, ms per s",
           "startup_ms": "start-up (exec until sway shows it full-screen), ms",
           "ready_ms": "ready to draw, ms",
           "cpu_us": "program CPU per report, us", "sway_us": "sway CPU per report, us",
           "drawn": "reports drawn", "rate": "reports per s sent",
           "rss_after": "VmRSS after the drag, MiB"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    release = os.path.join(ROOT, "build", "release")
    parser.add_argument("--tirvane", default=os.path.join(release, "src", "tirvane"))
    parser.add_argument("--qt-floor", default=os.path.join(release, "bench", "bench_qtfloor"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--reports", type=int, default=2000)
    parser.add_argument("--quick", action="store_true", help="one run of each figure")
    parser.add_argument("--scales", default="1,1.5")
    args = parser.parse_args()

    helpers = build_helpers(tempfile.mkdtemp(prefix="waybench-"))
    os.environ["TIRVANE_WLINPUT"], os.environ["TIRVANE_WLSHOT"] = \
        helpers["wlinput"], helpers["wlshot"]
    from waylandsession import WaylandSession

    programs = [Program("tirvane", [os.path.abspath(args.tirvane)]),
                Program("qt-floor", [os.path.abspath(args.qt_floor)], draws=False),
                Program("wlfloor", [helpers["wlfloor"]])]
    runs = 1 if args.quick else args.runs
    bus = SessionBus()
    try:
        for text in args.scales.split(","):
            scale = float(text)
            session = WaylandSession("sway", device=DEVICE,
                                     scale=int(scale) if scale.is_integer() else scale).start()
            try:
                results = {p.name: {} for p in programs}
                for program in programs:  # one warm-up run each: page cache, font caches
                    Program.wait_gone(session, program.start(session, bus)[0])
                for program in programs:
                    measured = [measure_start(session, bus, program) for _ in range(runs)]
                    if program.draws:
                        measured += [measure_ready(session, bus, program) for _ in range(runs)]
                    measured += [measure_drag(session, bus, program, args.reports)
                                 for _ in range(runs)]
                    keys = dict.fromkeys(k for m in measured for k in m)
                    for key in keys:
                        results[program.name][key] = summary([m.get(key) for m in measured])
                report(f"sway, scale {text}", results, [p.name for p in programs])
            finally:
                session.stop()
    finally:
        bus.stop()


def report(mode, results, names):
    print(f"\n## {mode} ({DEVICE[0]}x{DEVICE[1]} device pixels)\n")
    print("| figure | " + " | ".join(names) + " |")
    print("| --- " * (1 + len(names)) + "|")
    for key, title in FIGURES.items():
        cells = []
        for name in names:
            value = results[name].get(key)
            cells.append("-" if value is None else
                         f"{value[0]:.3g} [{value[1]:.3g}-{value[2]:.3g}]")
        print(f"| {title} | {' | '.join(cells)} |")
    sys.stdout.flush()


if __name__ == "__main__":
    sys.exit(main())
