# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""What a test process leaves behind if it is killed: its servers and its scratch folders.

ctest ends a test that overruns its time with SIGKILL, to it and every process below it, which
no handler sees, so the test process cannot clean up after itself then; the same holds for a
test process ended by SIGTERM, whose default ends it at once. A guard does it instead: a small process of its
own, started with the first session, that the test process tells of each process it starts
and each scratch folder it makes, and of each it has stopped or removed itself. When the test
process ends, however it ends, the guard's standard input closes; whatever is still listed
then is stopped and removed, as a session's stop would. After a normal end nothing is.

Run as a script, this file is the guard.
"""

import atexit
import os
import shutil
import signal
import subprocess
import sys
import time

_guard = None


def _started(pid):
    """When process pid started, in clock ticks since boot (stat's 22nd field); None once it
    has gone. With the pid, it tells a process from a later one given the same pid."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[19]
    except (OSError, IndexError):
        return None


def _tell(line):
    global _guard
    if _guard is None:
        _guard = subprocess.Popen([sys.executable, os.path.abspath(__file__)],
                                  stdin=subprocess.PIPE, start_new_session=True)
        # It leaves a child of its own in its place at once (see _guard_main).
        _guard.wait()
        atexit.register(_end_guard)
    try:
        _guard.stdin.write((line + "\n").encode())
        _guard.stdin.flush()
    except BrokenPipeError:
        pass


def _end_guard():
    """At a normal exit: the guard has nothing left to do, and ends once told so."""
    _guard.stdin.close()


def watch(proc):
    """List a process the test process has started."""
    started = _started(proc.pid)
    if started:
        _tell(f"process {proc.pid} {started}")


def release(proc):
    """The test process has stopped proc itself."""
    if _guard is not None:
        _tell(f"stopped {proc.pid}")


def watch_folder(scratch, artifacts):
    """List a scratch folder, whose screenshots folder is artifacts."""
    _tell(f"folder {scratch}\0{artifacts}")


def release_folder(scratch):
    """The test process has removed (or kept) the scratch folder itself."""
    if _guard is not None:
        _tell(f"removed {scratch}")


def remove_scratch(scratch, artifacts):
    """Remove a scratch folder unless TIRVANE_E2E_KEEP is set or screenshots were saved in it,
    which a failed test names in its message."""
    if os.environ.get("TIRVANE_E2E_KEEP"):
        return
    keep_shots = os.path.isdir(artifacts) and os.listdir(artifacts) \
        and artifacts.startswith(scratch)
    if not keep_shots:
        shutil.rmtree(scratch, ignore_errors=True)


def _signal(pid, started, number):
    """Send the signal to the process, and to its group where it leads one of its own."""
    if _started(pid) != started:
        return
    try:
        if os.getpgid(pid) == pid:
            os.killpg(pid, number)
        else:
            os.kill(pid, number)
    except ProcessLookupError:
        pass


def _guard_main():
    # ctest's timeout kills the test process with every process below it, found by their
    # parents: the guard goes on as a child of its own, which init adopts, and in a session of
    # its own, which a Ctrl-C to the test's terminal does not reach.
    if os.fork() > 0:
        os._exit(0)
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    processes, folders = {}, {}
    for line in sys.stdin.buffer:
        what, _, rest = line.decode().rstrip("\n").partition(" ")
        if what == "process":
            pid, started = rest.split()
            processes[int(pid)] = started
        elif what == "stopped":
            processes.pop(int(rest), None)
        elif what == "folder":
            scratch, artifacts = rest.split("\0")
            folders[scratch] = artifacts
        elif what == "removed":
            folders.pop(rest, None)
    if not processes and not folders:
        return
    for pid, started in processes.items():
        _signal(pid, started, signal.SIGTERM)
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and any(_started(p) == s for p, s in processes.items()):
        time.sleep(0.05)
    for pid, started in processes.items():
        _signal(pid, started, signal.SIGKILL)
    for scratch, artifacts in folders.items():
        remove_scratch(scratch, artifacts)
    # Said last: whoever read the test's output (ctest) may have stopped reading by now.
    try:
        print(f"guard: the test process ended and left {len(processes)} processes and "
              f"{len(folders)} folders; stopped and removed them", file=sys.stderr, flush=True)
    except OSError:
        pass


if __name__ == "__main__":
    _guard_main()
