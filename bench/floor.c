// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

/* The least an X11 program can spend to draw under the pointer: one full-screen window that
   fills one 5 x 5 square per motion event with the left button held, and nothing else. Its
   background is None, so it shows what lay beneath it, as Tirvane does without a compositor. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>

int main(void)
{
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "floor: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes = {0};
    attributes.background_pixmap = None;
    attributes.event_mask = ButtonPressMask | Button1MotionMask;
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), 0, 0, (unsigned)DisplayWidth(display, screen),
        (unsigned)DisplayHeight(display, screen), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XClassHint hint = {"floor", "floor"};
    XSetClassHint(display, window, &hint);
    XStoreName(display, window, "floor");
    const GC gc = XCreateGC(display, window, 0, NULL);
    XSetForeground(display, gc, 0xFF0000);
    XMapWindow(display, window);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        int x, y;
        if (event.type == ButtonPress && event.xbutton.button == Button1) {
            x = event.xbutton.x;
            y = event.xbutton.y;
        } else if (event.type == MotionNotify) {
            x = event.xmotion.x;
            y = event.xmotion.y;
        } else {
            continue;
        }
        /* XNextEvent flushes the request buffer whenever it has to wait. */
        XFillRectangle(display, window, gc, x, y, 5, 5);
    }
}
