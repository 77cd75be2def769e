# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
"""Real input on an X server through its XTEST extension, in xdotool's words, and where the
keys go: the window with the input focus, and the one the window manager names active.

xdotool does the same through the same extension, but as a process of its own for every
gesture, which took 40 ms and more a gesture (start-up, connection, keyboard map) against well
under one here. The words: mousemove X Y, mousedown B, mouseup B, click B, key K[+K...],
keydown K, keyup K and type TEXT; every mousemove is exactly one pointer report, and the
pauses are xdotool's: 12 ms between a button's press and release and after every key event.
"""

import subprocess
import time

from Xlib import X, XK, Xatom
from Xlib.ext import xtest

from screens import WAIT, poll

# xdotool's names for the modifier keys.
MODIFIERS = {"alt": "Alt_L", "ctrl": "Control_L", "control": "Control_L", "shift": "Shift_L",
             "super": "Super_L", "meta": "Meta_L"}
PAUSE = 0.012


def _keysym(name):
    keysym = XK.string_to_keysym(MODIFIERS.get(name.lower(), name))
    if keysym == X.NoSymbol and len(name) == 1:
        keysym = ord(name)  # a Latin-1 character is its own keysym: "[", "."
    if keysym == X.NoSymbol:
        raise AssertionError(f"no key is called {name!r}")
    return keysym


class Keyboard:
    """The server's keyboard map as it is now: a desktop may change it while it starts."""

    def __init__(self, display):
        first = display.display.info.min_keycode
        count = display.display.info.max_keycode - first + 1
        self.codes = {}
        for offset, keysyms in enumerate(display.get_keyboard_mapping(first, count)):
            # Without and with Shift; the lowest key that has the keysym wins, as in Xlib.
            for level, keysym in enumerate(keysyms[:2]):
                if keysym != X.NoSymbol:
                    self.codes.setdefault(keysym, (first + offset, level))

    def key(self, name):
        """(keycode, whether Shift must be held) of the key xdotool calls `name`."""
        keysym = _keysym(name)
        if keysym not in self.codes:
            raise AssertionError(f"no key of this keyboard gives {name!r}")
        return self.codes[keysym]


def run(display, commands):
    """Run xdotool-like commands, one a line, in order; return once the server has them all."""
    keyboard = None
    for command in commands:
        word, *args = command.split()
        if word == "mousemove":
            xtest.fake_input(display, X.MotionNotify, x=int(args[0]), y=int(args[1]))
        elif word in ("mousedown", "mouseup", "click"):
            button = int(args[0]) if args else 1
            if word != "mouseup":
                xtest.fake_input(display, X.ButtonPress, button)
            if word == "click":
                display.sync()
                time.sleep(PAUSE)
            if word != "mousedown":
                xtest.fake_input(display, X.ButtonRelease, button)
        elif word in ("key", "keydown", "keyup", "type"):
            keyboard = keyboard or Keyboard(display)
            if word == "type":
                for character in " ".join(args):
                    _press(display, keyboard, [character], True, True)
            else:
                for chord in args:
                    _press(display, keyboard, chord.split("+"), word != "keyup",
                           word != "keydown")
        elif word == "sleep":
            # A pace between reports, as a hand moves: what went before leaves first.
            display.sync()
            time.sleep(float(args[0]))
        else:
            raise AssertionError(f"unknown input command {command!r}")
    display.sync()


def _press(display, keyboard, names, down, up):
    """Press the keys of a chord in order and release them in reverse, with Shift where a
    key's keysym needs it."""
    codes = []
    for name in names:
        code, shifted = keyboard.key(name)
        if shifted:
            codes.append(keyboard.key("shift")[0])
        codes.append(code)
    for event, order in ((X.KeyPress, codes) if down else (None, ()),
                         (X.KeyRelease, codes[::-1]) if up else (None, ())):
        for code in order:
            xtest.fake_input(display, event, code)
            display.sync()
            time.sleep(PAUSE)


class KeyboardInput:
    """Input for a session on an X server (`display`, `toplevel_of`), and where its keys go."""

    def xdo(self, *commands):
        """Run xdotool-like commands, one a line, in order."""
        run(self.display, commands)

    def xdotool(self, *commands):
        """Run the commands through xdotool itself, as a process of its own."""
        script = "\n".join(commands) + "\n"
        done = subprocess.run(["xdotool", "-"], input=script.encode(), env=self.helper_env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        if done.returncode != 0:
            raise AssertionError(f"xdotool failed ({done.returncode}): "
                                 f"{done.stdout.decode(errors='replace')}\nscript:\n{script}")

    def keyboard_toplevel(self):
        """The top-level window a key pressed now goes to, or None.

        With the focus on the root or PointerRoot, keys go to the window under the pointer.
        """
        d = self.display
        root = d.screen().root
        try:
            focus = d.get_input_focus().focus
            focus_id = focus if isinstance(focus, int) else focus.id
            if focus_id in (X.PointerRoot, root.id):
                child = root.query_pointer().child
                child_id = child if isinstance(child, int) else child.id
                return child_id or None
        except Exception:
            return None
        return self.toplevel_of(focus_id) if focus_id != X.NONE else None

    def is_override_redirect(self, window_id):
        try:
            window = self.display.create_resource_object("window", window_id)
            return bool(window.get_attributes().override_redirect)
        except Exception:
            return False

    def wait_keyboard(self, window, timeout=WAIT):
        """Wait until key presses reach `window` or its frame; return whether they do."""
        target = self.toplevel_of(window)
        return bool(target) and bool(poll(lambda: self.keyboard_toplevel() == target,
                                          timeout, 0.02))

    def wait_new_keyboard_window(self, known, timeout=WAIT):
        """Wait until a top-level window not in `known` (ids), and no menu, holds the keyboard;
        return its id or None. A dialog is mapped before the program hands it the focus, and
        keys pressed in between go to the window it blocks, which drops them."""
        def holder():
            window = self.keyboard_toplevel()
            return window if window and window not in known and \
                not self.is_override_redirect(window) else None
        return poll(holder, timeout, 0.02)

    def window_manager_active(self, window):
        """Whether the window manager names `window` its active window while the X input
        focus is in it, both at once. The window manager's own key bindings, Alt+F4 among
        them, act on the window it names, which it may learn of after the X input focus has
        moved, and it may still be moving the focus after naming one."""
        atom = self.display.intern_atom("_NET_ACTIVE_WINDOW")
        prop = self.display.screen().root.get_full_property(atom, Xatom.WINDOW)
        if not prop or len(prop.value) == 0 or prop.value[0] != window.id:
            return False
        target = self.toplevel_of(window)
        return bool(target) and self.keyboard_toplevel() == target

    def wait_window_manager_active(self, window, timeout=WAIT):
        """Wait until the window manager names `window` active while the keys go to it
        (window_manager_active); return whether it does."""
        return bool(poll(lambda: self.window_manager_active(window), timeout, 0.02))

    def describe_keyboard(self):
        focus = self.display.get_input_focus().focus
        return (f"input focus {focus if isinstance(focus, int) else hex(focus.id)}, "
                f"keys reach {self.keyboard_toplevel()}")
