# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Linux Mint's desktops on Xvfb: Cinnamon (muffin composites, one bottom panel) and MATE
(marco, compositing or not, with mate-panel's top and bottom panels), each on a session bus
of its own and with the settings a headless start needs."""

import subprocess

from screens import poll, WAIT
from x11session import Desktop, MODES, Session

from Xlib import X, Xatom  # after x11session, which finds the Python that has it

# Cinnamon's own applets, less the printers applet, which needs a system bus and otherwise
# puts a notice over the screen, and the calendar, whose clock would change the panel every
# minute under a test that compares the screen with its start.
CINNAMON_APPLETS = [
    "panel1:left:0:menu@cinnamon.org", "panel1:left:1:separator@cinnamon.org",
    "panel1:left:2:grouped-window-list@cinnamon.org", "panel1:right:0:systray@cinnamon.org",
    "panel1:right:1:xapp-status@cinnamon.org", "panel1:right:2:notifications@cinnamon.org",
    "panel1:right:4:removable-drives@cinnamon.org", "panel1:right:5:keyboard@cinnamon.org",
    "panel1:right:6:favorites@cinnamon.org", "panel1:right:7:network@cinnamon.org",
    "panel1:right:8:sound@cinnamon.org", "panel1:right:9:power@cinnamon.org",
    "panel1:right:11:cornerbar@cinnamon.org"]
CINNAMON_PANEL_HEIGHT = 40
# mate-panel's default layout: a top panel of 25 rows and a bottom one of 24.
MATE_TOP, MATE_BOTTOM = 25, 24


def gvariant_strings(values):
    return "[" + ", ".join(f"'{v}'" for v in values) + "]"


class MintSession(Session):
    """Xvfb with Cinnamon, or with marco and mate-panel; `mode` names which (MINT_MODES)."""

    def __init__(self, mode, artifacts=None):
        kind = MINT_MODES[mode]
        MODES.setdefault(mode, Desktop(window_manager=[kind["wm"]],
                                       composites=kind["composites"]))
        super().__init__(mode, artifacts)
        self.kind = kind

    def _start_desktop(self):
        # Cinnamon shows the root background only through _XROOTPMAP_ID, which the session has
        # set, and without its settings daemon it would paint black instead.
        self.wallpaper = self.wait_stable()
        self._start_bus()
        if self.kind["wm"] == "cinnamon":
            self._start_cinnamon()
        else:
            self._start_mate()
        self._check_compositing()

    def settle_background(self, **wait):
        # Applets paint a little after they are up: the screen must be still for longer than a
        # frame or two.
        super().settle_background(quiet=1.0, **wait)

    def _gsettings(self, schema, key, value):
        subprocess.run(["gsettings", "set", schema, key, value], env=self.helper_env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, timeout=WAIT)

    def _start_cinnamon(self):
        self._gsettings("org.cinnamon", "enabled-applets", gvariant_strings(CINNAMON_APPLETS))
        self._start_helper(["cinnamon", "--replace", "--sm-disable"], "cinnamon")
        self._wait_selection("WM_S0")
        self._wait_selection("_NET_WM_CM_S0")
        self._wait_work_area([0, 0, self.width, self.height - CINNAMON_PANEL_HEIGHT])
        self._wait_selection("_NET_SYSTEM_TRAY_S0")
        # The compositor paints black, then the wallpaper with the panel, some seconds after it
        # has taken its selections.
        panel = self.height - CINNAMON_PANEL_HEIGHT
        if self.wait_for(lambda shot: shot.differs_in_rows(self.wallpaper)
                         and min(shot.differs_in_rows(self.wallpaper)) >= panel) is None:
            raise AssertionError("Cinnamon never showed its panel over the wallpaper")

    def _start_mate(self):
        composite = self.kind["composites"]
        self._gsettings("org.mate.Marco.general", "compositing-manager",
                        "true" if composite else "false")
        # The clock would change the top panel every minute.
        self._gsettings("org.mate.panel", "disabled-applets",
                        "['ClockAppletFactory::ClockApplet']")
        self._start_helper(["marco", "--replace", "--sm-disable",
                            "--composite" if composite else "--no-composite"], "marco")
        self._wait_selection("WM_S0")
        root = self.display.screen().root
        check = self.display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        if not poll(lambda: root.get_full_property(check, Xatom.WINDOW), WAIT, 0.02):
            raise AssertionError("marco never set _NET_SUPPORTING_WM_CHECK")
        self._start_helper(["mate-panel", "--replace"], "mate-panel")
        # Its first work area leaves out the top panel only: wait for both.
        self._wait_work_area([0, MATE_TOP, self.width, self.height - MATE_TOP - MATE_BOTTOM])
        # The applets run in processes of their own: the notification area and the pager
        # each take a selection once they are up.
        self._wait_selection("_NET_SYSTEM_TRAY_S0")
        self._wait_selection("_NET_DESKTOP_LAYOUT_S0")

    def _wait_work_area(self, expected):
        root = self.display.screen().root
        if not poll(lambda: (self.cardinal_property(root, "_NET_WORKAREA") or [])[:4] == expected,
                    WAIT, 0.02):
            raise AssertionError(f"_NET_WORKAREA never became {expected}: "
                                 f"{self.cardinal_property(root, '_NET_WORKAREA')}")

    def panel_rows(self):
        """The rows of the panel a full-screen window hides: Cinnamon's bottom panel."""
        if self.kind["wm"] == "cinnamon":
            return range(self.height - CINNAMON_PANEL_HEIGHT, self.height)
        return range(0)

    def _check_compositing(self):
        d = self.display
        composites = d.get_selection_owner(d.intern_atom("_NET_WM_CM_S0")) != X.NONE
        if composites != self.kind["composites"]:
            raise AssertionError(f"{self.mode}: compositing is {composites}, expected "
                                 f"{self.kind['composites']}")


MINT_MODES = {
    "cinnamon": {"wm": "cinnamon", "composites": True},
    "mate": {"wm": "marco", "composites": True},
    "mate-nocompositing": {"wm": "marco", "composites": False},
}
