# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""A whole run writes nothing: not in the user's folders, not in /tmp, not anywhere.

Each test runs everything the program offers with real input: a stroke, every colour and size
from the menu, the colour chooser confirmed and cancelled, and the exit command. The program
runs under strace, so that a file made anywhere, by the program or by a library inside it, is
named in the failure; the user's folders are compared entry by entry, with sizes, times and
contents, before and after.
"""

import os
import re
import shutil
import tempfile

from e2e_case import TirvaneCase, main
from screens import tree_digest, WAIT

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


def top_level(folder):
    try:
        return set(os.listdir(folder))
    except OSError:
        return set()


class NothingWritten(TirvaneCase):

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tirvane-nothing-written-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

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

    def full_run(self, env):
        """Everything the program offers, ending with the exit command; returns the trace."""
        trace = os.path.join(self.scratch, "strace.log")
        wrapper = ["strace", "-f", "-qq", "-o", trace, "-e", f"trace={WRITING_CALLS}"]
        self.launch(env=env, wrapper=wrapper)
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
        self.assertEqual(self.app.wait_exit(WAIT), 0, "the exit command should give code 0")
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
        with open(self.app.log_path, errors="replace") as f:
            log = f.read()
        if "QStandardPaths" in log:
            problems.append("the toolkit complained about its folders:\n" + log)
        if problems:
            self.fail("the program wrote to the file system:\n  " + "\n  ".join(problems))

    def run_and_check(self, env):
        self.plant(env)
        folders_before = {name: tree_digest(path) for name, path in self.folders(env).items()}
        tmp_before = top_level("/tmp")
        trace = self.full_run(env)
        self.check_nothing_written(env, folders_before, tmp_before, trace)

    def test_full_run_leaves_every_folder_as_it_was(self):
        self.run_and_check(self.env_with())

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
