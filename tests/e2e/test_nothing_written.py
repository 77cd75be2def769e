# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""A whole run writes nothing and leaves nothing running: not in the user's folders, not in
/tmp, not anywhere.

Each test runs everything the program offers with real input: a stroke, every colour and size
from the menu, the colour chooser confirmed and cancelled, and the exit command. The program
runs under strace, so that a file made anywhere, by the program or by a library inside it, is
named in the failure; the user's folders are compared entry by entry, with sizes, times and
contents, before and after. Every process the program starts inherits a mark in its
environment: once the program has ended, none may still run, however it was started (a daemon
that forks away from the program keeps the mark).
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import uuid

from e2e_case import TirvaneCase, main
from screens import poll, tree_digest, WAIT

# Another program's colour-dialog store with custom colours, and settings of another program.
QT_PROJECT_CONF = "[Qt]\n" + "".join(
    f"customColors\\{i}={0xFF000000 | (i * 0x0F0D0B)}\n" for i in range(16))
PLANTED = {
    "XDG_CONFIG_HOME": {"QtProject.conf": QT_PROJECT_CONF,
                        "otherprogram/settings.ini": "[General]\nkept=1\n"},
    "XDG_CACHE_HOME": {"otherprogram/cache.bin": "cached\n"},
    "XDG_DATA_HOME": {"otherprogram/data.txt": "data\n"},
    "XDG_RUNTIME_DIR": {"otherprogram.pid": "4242\n"},
}

# Every system call that makes, changes or removes a file system entry.
WRITING_CALLS = ("creat,open,openat,openat2,mkdir,mkdirat,mknod,mknodat,rename,renameat,"
                 "renameat2,unlink,unlinkat,rmdir,link,linkat,symlink,symlinkat,truncate,"
                 "chmod,fchmodat,chown,fchownat,lchown,utimensat,utimes,bind")
WRITING_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND")
CALL = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)")
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def writes_in(trace, cwd):
    """(call, path) for every successful writing call in an strace log."""
    found = []
    with open(trace, errors="replace") as f:
        for line in f:
            match = CALL.match(line)
            if not match or match.group(3).startswith("-"):
                continue
            call, args = match.group(1), match.group(2)
            if call.startswith("open") and not any(flag in args for flag in WRITING_FLAGS):
                continue
            if call == "bind" and 'sun_path="' not in args:
                continue  # abstract or network sockets leave nothing in the file system
            for path in QUOTED.findall(args):
                path = os.path.normpath(os.path.join(cwd, path))
                # Device nodes opened for writing (the terminal, /dev/null) stay as they were.
                if path.startswith(("/dev/", "/proc/", "/sys/")) and \
                        not path.startswith("/dev/shm/"):
                    continue
                found.append((call, path))
    return found


def marked_processes(mark):
    """{pid: command line} of the running processes whose environment holds `mark`."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if mark.encode() not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                found[int(entry)] = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue  # gone meanwhile, or not ours to read
    return found


def stop_marked(mark):
    for pid in marked_processes(mark):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def top_level(folder):
    try:
        return set(os.listdir(folder))
    except OSError:
        return set()


class NothingWritten(TirvaneCase):

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tirvane-nothing-written-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.mark = f"TIRVANE_E2E_RUN={uuid.uuid4().hex}"
        # Whatever the program left running goes when the test ends, failed or not.
        self.addCleanup(stop_marked, self.mark)

    def env_with(self, **changes):
        env = dict(self.session.app_env)
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        # LeakSanitizer cannot stop the threads of a process that strace already traces; the
        # other end-to-end tests check the program for leaks.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        name, value = self.mark.split("=")
        env[name] = value
        return env

    def plant(self, env):
        for variable, files in PLANTED.items():
            if variable not in env:
                continue
            for name, text in files.items():
                path = os.path.join(env[variable], name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text)

    def folders(self, env):
        names = ["HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                 "XDG_RUNTIME_DIR", "TMPDIR"]
        return {name: env[name] for name in names if name in env}

    def full_run(self, env, while_running=None):
        """Everything the program offers, ending with the exit command; returns the trace.
        `while_running` checks the program once its window is up."""
        trace = os.path.join(self.scratch, "strace.log")
        # The kernel stops the program only on the calls traced (seccomp-bpf) instead of on
        # every call for strace to pick them out; where it cannot filter, strace does that.
        wrapper = ["strace", "-f", "--seccomp-bpf", "-qq", "-o", trace, "-e",
                   f"trace={WRITING_CALLS}"]
        self.launch(env=env, wrapper=wrapper)
        if while_running:
            while_running()
        s = self.session
        before = self.stable()
        s.xdo("mousemove 100 100", "mousedown 1", "mousemove 140 110", "mousemove 180 120",
              "mouseup 1")
        self.expect_changes(before, self.squares((100, 100), (140, 110), (180, 120)), "stroke")
        for keys in [["y", k] for k in "uvwxyzt"] + [["z", k] for k in "bwnm"]:
            self.choose(keys)
        for answer in ("Return", "Escape"):  # the chooser confirmed, then cancelled
            before, shot, _, _ = self.open_dialog(
                ["y", "c"], f"colour chooser opening, to be closed with {answer}")
            s.save(shot, f"nothing-written-chooser-{answer}")
            s.xdo(f"key {answer}")
            self.assert_screen(before, f"screen after the colour chooser closed with {answer}")
        self.type_menu_keys(["x"])
        code = self.app.wait_exit(WAIT)
        # A process the program started may take a moment to end after it; one that stays is
        # left behind.
        left = poll(lambda: not marked_processes(self.mark), WAIT) or marked_processes(self.mark)
        if left is not True:
            self.fail(f"processes still run {WAIT} s after the program "
                      f"{'ended' if code is not None else 'was told to end'}:\n  "
                      + "\n  ".join(f"{pid}: {command}" for pid, command in left.items()))
        self.assertEqual(code, 0, "the exit command should give code 0")
        return trace

    def check_nothing_written(self, env, folders_before, tmp_before, trace):
        problems = []
        for name, path in self.folders(env).items():
            after = tree_digest(path)
            before = folders_before[name]
            for key in sorted(set(before) | set(after)):
                if before.get(key) != after.get(key):
                    problems.append(f"{name}: {key}\n    before {before.get(key)!r}\n"
                                    f"    after  {after.get(key)!r}")
        writes = writes_in(trace, self.session.app_home)
        problems += [f"{call}: {path}" for call, path in writes]
        # Other tests may run beside this one, so a new entry in /tmp counts only when the
        # program's own calls name it.
        named = {path for _, path in writes}
        problems += [f"/tmp: new entry {entry}" for entry in sorted(top_level("/tmp") - tmp_before)
                     if any(p == f"/tmp/{entry}" or p.startswith(f"/tmp/{entry}/")
                            for p in named)]
        log = self.app.log_text()
        if "QStandardPaths" in log:
            problems.append("the toolkit complained about its folders:\n" + log)
        if problems:
            self.fail("the program wrote to the file system:\n  " + "\n  ".join(problems))

    def run_and_check(self, env, while_running=None):
        self.plant(env)
        folders_before = {name: tree_digest(path) for name, path in self.folders(env).items()}
        tmp_before = top_level("/tmp")
        trace = self.full_run(env, while_running)
        self.check_nothing_written(env, folders_before, tmp_before, trace)

    # ----- a session bus of the test's own, as a desktop has ----------------------------
    def bus_call(self, address, *call, check=True):
        """The words of the reply to a call on the bus at `address`; None for an error reply
        where `check` is off."""
        done = subprocess.run(["dbus-send", f"--bus={address}", "--print-reply=literal",
                               *call], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=WAIT, env=self.session.helper_env)
        if done.returncode != 0 and not check:
            return None
        self.assertEqual(done.returncode, 0, f"dbus-send {call}: {done.stdout.decode()}")
        return done.stdout.decode().split()

    def start_session_bus(self):
        """Start a session bus with a screen reader switched on; return its address."""
        path = os.path.join(self.scratch, "bus")
        address = f"unix:path={path}"
        # The bus starts the accessibility bus launcher and its own bus daemon on demand,
        # with the bus's environment: its mark ends them all with the test.
        bus_mark = f"TIRVANE_E2E_BUS={uuid.uuid4().hex}"
        env = dict(self.session.helper_env)
        env.update([bus_mark.split("=")])
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--address={address}"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_marked, bus_mark)
        self.addCleanup(bus.wait)
        self.addCleanup(bus.terminate)
        self.assertTrue(poll(lambda: os.path.exists(path), WAIT), "the session bus never started")
        # What a screen reader sets as it starts, and what the toolkit asks before it offers
        # the window to it.
        self.bus_call(address, "--dest=org.a11y.Bus", "/org/a11y/bus",
                      "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                      "string:ScreenReaderEnabled", "variant:boolean:true")
        return address

    def connection_pids(self, address):
        pids = set()
        for name in self.bus_call(address, "--dest=org.freedesktop.DBus",
                                  "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"):
            if name.startswith(":"):
                # A connection may end between the two calls, the asking one's own among them.
                reply = self.bus_call(address, "--dest=org.freedesktop.DBus",
                                      "/org/freedesktop/DBus",
                                      "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                      f"string:{name}", check=False)
                if reply:
                    pids.add(int(reply[-1]))
        return pids

    def check_offered_to_screen_reader(self, session_bus):
        """The program's window is on the accessibility bus, where a screen reader finds it."""
        reply = self.bus_call(session_bus, "--dest=org.a11y.Bus", "/org/a11y/bus",
                              "org.a11y.Bus.GetAddress")
        accessibility_bus = reply[0]
        pid = self.app.pid
        self.assertTrue(poll(lambda: pid in self.connection_pids(accessibility_bus), WAIT, 0.1),
                        f"the program (pid {pid}) never joined the accessibility bus "
                        f"{accessibility_bus}")

    def test_full_run_leaves_every_folder_as_it_was(self):
        self.run_and_check(self.env_with())

    def test_with_session_bus_nothing_left_and_screen_reader_reaches_it(self):
        bus = self.start_session_bus()
        self.run_and_check(self.env_with(DBUS_SESSION_BUS_ADDRESS=bus),
                           lambda: self.check_offered_to_screen_reader(bus))

    def test_without_runtime_folder_nothing_is_created(self):
        # With XDG_RUNTIME_DIR unset the toolkit would make up runtime-<user> in the temporary
        # folder; a temporary folder of the test's own shows whether anything appears there.
        tmp = os.path.join(self.scratch, "tmp")
        os.makedirs(tmp)
        self.run_and_check(self.env_with(XDG_RUNTIME_DIR=None, TMPDIR=tmp))

    def test_japanese_session_reads_translations_and_writes_nothing(self):
        # In a Japanese session the program loads Qt's translation of the colour chooser.
        self.run_and_check(self.env_with(LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8"))


if __name__ == "__main__":
    main()
