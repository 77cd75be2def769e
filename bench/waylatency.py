# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""Latency from a pointer report to the program's commit of its square, on a Wayland session.

A screen copy takes 60-150 ms on a headless compositor, far too coarse to time one report to
its pixel. What the protocol shows is finer: with WAYLAND_DEBUG=1 libwayland stamps every
request sent and every event dispatched with the wall clock, in microseconds. An input helper
of the bench's own (a second virtual pointer, with WAYLAND_DEBUG) sends the report, the program
(with WAYLAND_DEBUG) dispatches the compositor's motion event and commits the surface that
shows its square: the report's time in the compositor, in the program, and until the commit
are each seen to the microsecond. What the commit leaves unseen is the compositor's next frame
of the output (a headless output repaints at most at its refresh rate, 60 Hz: up to 16.7 ms
more). Printing each message costs the program a few microseconds too.
"""

import os
import re
import subprocess
import time

from feel import quantiles

# "[1234567.890] -> wl_surface@12.commit()" (libwayland 1.21); later versions add the queue.
MESSAGE = re.compile(r"^\[\s*(\d+)\.(\d+)\]\s*(?:\{[^}]*\}\s*)?(->)?\s*([\w]+)@(\d+)\.(\w+)\(")
# libwayland keeps the microseconds in 32 bits: they wrap every 4,295 s.
WRAP_MS = 2 ** 32 / 1000


def messages(path):
    """(ms, sent, interface, method) for each message logged in path."""
    found = []
    with open(path, errors="replace") as f:
        for line in f:
            match = MESSAGE.match(line)
            if match:
                ms = int(match.group(1)) + int(match.group(2)) / 1000
                found.append((ms, bool(match.group(3)), match.group(4), match.group(6)))
    return found


def later(a, b):
    """b - a in ms, across the 32-bit wrap."""
    return (b - a) % WRAP_MS


def pair(sent, program):
    """For each report sent (ms), the ms until the program dispatched its motion and until it
    next committed a surface; None where the program saw no motion before the next report."""
    motions = [m[0] for m in program if not m[1] and m[2] == "wl_pointer" and m[3] == "motion"]
    commits = [m[0] for m in program if m[1] and m[2] == "wl_surface" and m[3] == "commit"]
    results = []
    for index, at in enumerate(sent):
        limit = sent[index + 1] if index + 1 < len(sent) else None
        motion = next((m for m in motions if 0 <= later(at, m) < 1000
                       and (limit is None or later(m, limit) < 1000)), None)
        commit = next((c for c in commits if motion is not None
                       and 0 <= later(motion, c) < 1000), None)
        results.append(None if motion is None or commit is None
                       else (later(at, motion), later(at, commit)))
    return results


def measure(session, program, bus, input_argv, motion_request, spots, drawn, gap=0.004):
    """Latency figures of one run: program's Program, input_argv the input helper to start a
    second time with WAYLAND_DEBUG, motion_request its request for an absolute motion, spots
    where to send reports (the first pressed on), drawn(spot) whether a square shows there."""
    folder = session.private("latency")
    program_log = os.path.join(folder, f"{program.name}.log")
    input_log = os.path.join(folder, "input.log")
    with open(program_log, "wb") as log:
        process, _ = program.start(session, bus, extra_env={"WAYLAND_DEBUG": "1"}, stderr=log)
    helper = None
    try:
        with open(input_log, "wb") as log:
            helper = subprocess.Popen(input_argv, env=dict(session.helper_env, WAYLAND_DEBUG="1"),
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)

        def send(*lines):
            helper.stdin.write(("\n".join(lines) + "\nsync\n").encode())
            helper.stdin.flush()
            while True:
                answer = helper.stdout.readline()
                if answer.strip() == b"ok":
                    return
                if not answer:
                    raise RuntimeError(f"the second input helper ended; log {input_log}")
        time.sleep(1.0)
        first = spots[0]
        send(f"mousemove {first[0]} {first[1]}", "mousedown 1")
        if not session.wait_for(lambda shot: drawn(shot, first), 10):
            raise RuntimeError(f"{program.name} drew nothing where pressed")
        before = len([m for m in messages(input_log) if m[1] and m[3] == motion_request])
        for x, y in spots[1:]:
            send(f"mousemove {x} {y}")
            time.sleep(gap)
        send("mouseup 1")
        time.sleep(0.2)
    finally:
        if helper:
            helper.stdin.close()
            helper.wait(5)
            helper.stdout.close()
        program.wait_gone(session, process)
    sent = [m[0] for m in messages(input_log) if m[1] and m[3] == motion_request][before:]
    paired = pair(sent, messages(program_log))
    seen = [p for p in paired if p is not None]
    figures = {"seen": len(seen) / len(sent) if sent else 0.0}
    for key, value in quantiles([p[0] for p in seen]).items():
        figures[f"motion_{key}"] = value
    for key, value in quantiles([p[1] for p in seen]).items():
        figures[f"commit_{key}"] = value
    return figures
