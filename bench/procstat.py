# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""What the benchmarks read of a running process from /proc."""

import os
import time


def cpu_ns(pid):
    """CPU time of every thread of pid, in nanoseconds (schedstat is exact, ticks are 10 ms)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def quiet_cpu_ns(pids, quiet=0.1, timeout=10.0, noise_ns=200_000):
    """cpu_ns of each of pids once their sum has grown by no more than noise_ns for quiet
    seconds: the work a burst of reports left queued is done, and nothing after it counted."""
    deadline = time.monotonic() + timeout
    last = [cpu_ns(pid) for pid in pids]
    while time.monotonic() < deadline:
        time.sleep(quiet)
        now = [cpu_ns(pid) for pid in pids]
        if sum(now) - sum(last) <= noise_ns:
            return now
        last = now
    return last
