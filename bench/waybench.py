#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Tirvane beside qt-floor and a minimal Wayland client on headless sway and KWin, 1920 x 1080.

    bench/waybench.py [--tirvane build/release/src/tirvane] [--qt-floor .../bench_qtfloor]
                      [--runs 3] [--quick] [--sessions sway:1,sway:1.5,kwin:1]

Programs: Tirvane; qt-floor (a Qt Widgets window that takes every report and draws nothing but
one square where pressed); wlfloor.c, the least a Wayland client spends to fill a square per
report into a wl_shm buffer, and on KWin the same see-through (the least a window that shows
the desktop through it costs there); on sway, gromit-mpx through Xwayland where it runs. Each
runs with a session bus, as on a desktop (KWin's session has its own). On each compositor it
measures resident memory after start-up with its parts (anonymous, file, shared), whether a GL
driver is mapped, CPU while idle, ready to draw (exec until a press first leaves a red square in a
screen copy: from exec on, a click goes to a fresh spot, then a screen copy shows whether any
spot clicked so far is red), the program's and the compositor's CPU per report at about 1,000
reports a second with the reports drawn counted, and the latency from a report to the
program's commit of its square (bench/waylatency.py). Prints median [min-max]. The sessions
are the end-to-end tests' own (tests/e2e/waylandsession.py, kwinsession.py); sway's virtual
pointer and screen copy helpers are built here from their sources, KWin's come from the build
(TIRVANE_KWINSHOT, TIRVANE_KWININPUT, TIRVANE_KWINWALLPAPER, as for the tests). Timings are
figures to compare, never a verdict.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
# What the Wayland helpers and wlfloor.c share.
SHARED_C = os.path.join(ROOT, "tests", "e2e", "wayland")

import waylatency  # noqa: E402
from wayprograms import (Program, XwaylandProgram, compositor_pid, device_shot,  # noqa: E402
                         gromit_home, is_red, xwayland_pid)
from bench import stroke as zigzag, summary  # noqa: E402  the X11 bench's drag and medians
from procstat import cpu_ns, quiet_cpu_ns  # noqa: E402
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
    """Seconds from exec until a click first leaves a red square in a screen copy."""
    process, started = program.launch(session, bus)
    clicked, found = [], None
    try:
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline and found is None:
            # Row by row: a report beyond the output is a protocol error for the pointer.
            x, y = 100 + 12 * (len(clicked) % 140), 600 + 16 * (len(clicked) // 140)
            session.xdo(f"mousemove {x} {y}", "click 1")
            clicked.append((x, y))
            shot = device_shot(session)
            if any(is_red(shot.pixel(cx + 1, cy + 1)) for cx, cy in clicked):
                found = time.perf_counter() - started
    finally:
        Program.wait_gone(session, process)
    return {"ready_ms": found * 1000 if found is not None else None}


def measure_latency(session, bus, program, samples):
    """A report to the program's commit of its square, in ms (see waylatency.py)."""
    if os.path.basename(session.input.args[0]) == "kwininput":
        argv, request = [session.input.args[0], "10", "10"], "pointer_motion_absolute"
    else:
        argv, request = list(session.input.args), "motion_absolute"
    spots = [(60 + 16 * (i % 100), 300 + 16 * (i // 100)) for i in range(samples + 1)]
    figures = waylatency.measure(
        session, program, bus, argv, request, spots,
        lambda shot, spot: is_red(shot.pixel(spot[0] + 1, spot[1] + 1)))
    return {f"lat_{key}": value for key, value in figures.items()}


def measure_drag(session, bus, program, count):
    process, _ = program.start(session, bus)
    compositor = compositor_pid(session)
    # An X11 program's reports pass through Xwayland, its X server, as well.
    xwayland = xwayland_pid(session) if isinstance(program, XwaylandProgram) else None
    try:
        time.sleep(1.0)
        before = settle(session)
        points = zigzag(count)
        pids = [process.pid, compositor] + ([xwayland] if xwayland else [])
        cpu = [cpu_ns(pid) for pid in pids]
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
        # Read before the screen copies that count the squares, which cost the compositor too.
        cpu = [(now - was) / count / 1000 for now, was in zip(quiet_cpu_ns(pids), cpu)]
        after = settle(session)
        drawn = sum(1 for x, y in points
                    if after.pixel(x + 1, y + 1) != before.pixel(x + 1, y + 1))
        figures = {"cpu_us": cpu[0], "comp_us": cpu[1],
                   "xwayland_us": cpu[2] if xwayland else None,
                   "drawn": drawn / count if program.draws else None, "rate": rate,
                   "rss_after": memory(process.pid)["VmRSS"]}
    finally:
        Program.wait_gone(session, process)
    return figures


FIGURES = {"VmRSS": "VmRSS after start-up, MiB", "RssAnon": "anonymous, MiB",
           "RssFile": "file, MiB", "RssShmem": "shared, MiB", "gl": "GL driver mapped (1 = yes)",
           "idle": "idle CPU, ms per s",
           "startup_ms": "start-up (exec until shown full-screen), ms",
           "ready_ms": "ready to draw, ms",
           "cpu_us": "program CPU per report, us", "comp_us": "compositor CPU per report, us",
           "xwayland_us": "Xwayland CPU per report, us",
           "drawn": "reports drawn", "rate": "reports per s sent",
           "rss_after": "VmRSS after the drag, MiB",
           "lat_motion_p50": "report to the program's motion event p50, ms",
           "lat_commit_p50": "report to the commit of its square p50, ms",
           "lat_commit_p90": "report to commit p90, ms", "lat_commit_p99": "report to commit p99, ms",
           "lat_commit_max": "report to commit max, ms",
           "lat_seen": "reports seen committed (latency)"}


def open_session(kind, scale):
    if kind == "kwin":
        from kwinsession import KWinWaylandSession
        return KWinWaylandSession(size=DEVICE, scale=scale).start()
    from waylandsession import WaylandSession
    return WaylandSession("sway", device=DEVICE, scale=scale).start()


def measure_program(session, bus, program, runs, reports, samples):
    """Every figure of program on session: {key: (median, min, max)}."""
    measured = [measure_start(session, bus, program) for _ in range(runs)]
    measured += [measure_ready(session, bus, program) for _ in range(runs)]
    measured += [measure_drag(session, bus, program, reports) for _ in range(runs)]
    if program.draws and samples and not isinstance(program, XwaylandProgram):
        measured += [measure_latency(session, bus, program, samples) for _ in range(runs)]
    keys = dict.fromkeys(k for m in measured for k in m)
    return {key: summary([m.get(key) for m in measured]) for key in keys}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    release = os.path.join(ROOT, "build", "release")
    parser.add_argument("--tirvane", default=os.path.join(release, "src", "tirvane"))
    parser.add_argument("--qt-floor", default=os.path.join(release, "bench", "bench_qtfloor"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--reports", type=int, default=2000)
    parser.add_argument("--samples", type=int, default=200,
                        help="reports timed for the latency, per run (0: none)")
    parser.add_argument("--quick", action="store_true", help="one run of each figure")
    parser.add_argument("--sessions", default="sway:1,sway:1.5,kwin:1",
                        help="compositor:scale, comma-separated")
    parser.add_argument("--programs",
                        default="tirvane,qt-floor,wlfloor,wlfloor-see-through,gromit-mpx")
    args = parser.parse_args()

    helpers = build_helpers(tempfile.mkdtemp(prefix="waybench-"))
    os.environ["TIRVANE_WLINPUT"], os.environ["TIRVANE_WLSHOT"] = \
        helpers["wlinput"], helpers["wlshot"]

    programs = [Program("tirvane", [os.path.abspath(args.tirvane)]),
                Program("qt-floor", [os.path.abspath(args.qt_floor)], draws=False),
                Program("wlfloor", [helpers["wlfloor"]]),
                Program("wlfloor-see-through", [helpers["wlfloor"], "--see-through"]),
                XwaylandProgram("gromit-mpx", ["gromit-mpx", "-a"], "gromit-mpx",
                                home_setup=gromit_home)]
    wanted = args.programs.split(",")
    programs = [p for p in programs if p.name in wanted]
    runs = 1 if args.quick else args.runs
    bus = SessionBus()
    try:
        for entry in args.sessions.split(","):
            kind, _, text = entry.partition(":")
            scale = float(text or "1")
            scale = int(scale) if scale.is_integer() else scale
            if kind == "kwin" and not os.environ.get("TIRVANE_KWINSHOT"):
                print(f"\n## {entry}: skipped, the KWin helpers were not built "
                      "(TIRVANE_KWINSHOT, TIRVANE_KWININPUT, TIRVANE_KWINWALLPAPER)")
                continue
            session = open_session(kind, scale)
            try:
                shown = []
                # A see-through window is Tirvane's peer only where Tirvane is one (KWin); on
                # sway it shows a picture of the screen, as the opaque floor does.
                peers = [p for p in programs
                         if kind == "kwin" or p.name != "wlfloor-see-through"]
                for program in peers:  # one warm-up run each: page cache, font caches
                    try:
                        Program.wait_gone(session, program.start(session, bus)[0])
                    except RuntimeError as error:
                        # gromit-mpx through Xwayland: only where the compositor runs one.
                        print(f"{program.name} on {entry}: {error}", file=sys.stderr)
                        continue
                    shown.append(program)
                results = {p.name: measure_program(session, bus, p, runs, args.reports,
                                                   args.samples) for p in shown}
                report(f"{kind}, scale {scale}", results, [p.name for p in shown])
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
