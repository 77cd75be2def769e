# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT

"""The Debian package: its relations, and the program it installs started by name under X.

    python3 test_package.py --binary build/src/tirvane --packages build/packages
(the folder where the package_build test, or `cpack -G DEB -B FOLDER`, put the package)
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import checks
import e2e_case
from e2e_case import TirvaneCase, rows
from x11session import App


class Package(TirvaneCase):
    packages = None

    @classmethod
    def setUpClass(cls):
        debs = [name for name in os.listdir(cls.packages) if name.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError(f"expected one package in {cls.packages}, found {debs}")
        cls.deb = os.path.join(cls.packages, debs[0])
        cls.scratch = tempfile.mkdtemp(prefix="tirvane-package-")
        cls.root = os.path.join(cls.scratch, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def field(self, name):
        done = subprocess.run(["dpkg-deb", "-f", self.deb, name], check=True,
                              stdout=subprocess.PIPE)
        return [alternatives.strip() for alternatives in done.stdout.decode().split(",")
                if alternatives.strip()]

    # The field, a package it must name, and why.
    @rows({"links Qt Widgets": ("Depends", "libqt6widgets6", "the binary links Qt Widgets"),
           "links the C library": ("Depends", "libc6", "the binary links the C library"),
           "Wayland platform": ("Depends", "qt6-wayland",
                                "Qt loads the Wayland platform plugin at run time"),
           "Qt's translations": ("Depends", "qt6-translations-l10n",
                                 "the colour chooser speaks the session's language"),
           "Japanese font": ("Recommends", "fonts-ipafont-gothic", "the menu is in Japanese")})
    def check_relation(self, field, package, why):
        names = [alt.split()[0] for entry in self.field(field) for alt in entry.split("|")]
        self.assertIn(package, names, f"{field} should name {package}: {why}")

    def test_installed_program_starts_by_name(self):
        s = self.session
        # No platform named: with the Wayland plugin installed beside X11's, Qt must still
        # pick X11 when there is no Wayland display.
        env = {k: v for k, v in s.app_env.items() if k != "QT_QPA_PLATFORM"}
        env["PATH"] = os.path.join(self.root, "usr", "bin") + os.pathsep \
            + s.app_env.get("PATH", "/usr/bin:/bin")
        self.app = App(s, "tirvane", os.path.join(s.scratch, "tirvane-package.log"), env)
        self.addCleanup(self._finish_app, self.app)
        self.assertEqual(os.path.realpath(f"/proc/{self.app.pid}/exe"),
                         os.path.realpath(os.path.join(self.root, "usr", "bin", "tirvane")),
                         "PATH should have found the packaged program")
        window = self.app.wait_mapped()
        self.wait_ready(self.app)
        start = self.stable()
        checks.check_draws_and_exits(self, start, window)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--packages", required=True)
    args, rest = parser.parse_known_args()
    Package.packages = os.path.abspath(args.packages)
    sys.argv = [sys.argv[0]] + rest
    e2e_case.main()
