// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

/* The least an X11 program can spend to draw under the pointer: one full-screen window that
   fills one 5 x 5 square per motion event with the left button held, and nothing else. Its
   background is None, so it shows what lay beneath it, as Tirvane does without a compositor.
   Built with tests/e2e/x11floor on the include path, for the window and the drawing loop it
   shares with the tests' xfloor. */
#include "floorloop.h"

#include <stdio.h>

int main(void)
{
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "floor: cannot open the display\n");
        return 1;
    }
    XSetWindowAttributes attributes = {0};
    attributes.background_pixmap = None;
    attributes.event_mask = ButtonPressMask | Button1MotionMask;
    const Window window
        = floor_window(display, CWBackPixmap | CWEventMask, &attributes, "floor", "floor");
    floor_draw(display, window, floor_map(display, window), NULL, NULL);
    return 0;
}
