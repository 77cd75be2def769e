/* SPDX-FileCopyrightText: 2026 Ostrelka
   SPDX-License-Identifier: MIT */
/* What the two least X11 clients share, the benchmark's floor (bench/floor.c) and the tests'
   xfloor: a window over the whole screen, and the loop that fills one red 5 x 5 square per
   press of the left button and per motion with it held. Nothing here asks the server for more
   than that, so the benchmark's floor stays the bare floor; xfloor adds its window manager's
   hints around it. */
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

/* A window over the whole screen with these attributes, named `name` in the class `res_class`;
   not mapped. */
static inline Window floor_window(Display *display, unsigned long mask,
                                  XSetWindowAttributes *attributes, char *name, char *res_class)
{
    const int screen = DefaultScreen(display);
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0,
                                        (unsigned)DisplayWidth(display, screen),
                                        (unsigned)DisplayHeight(display, screen), 0, CopyFromParent,
                                        InputOutput, CopyFromParent, mask, attributes);
    XClassHint hint = {name, res_class};
    XSetClassHint(display, window, &hint);
    XStoreName(display, window, name);
    return window;
}

/* Maps the window; returns what it draws with: red. */
static inline GC floor_map(Display *display, Window window)
{
    const GC gc = XCreateGC(display, window, 0, NULL);
    XSetForeground(display, gc, 0xFF0000);
    XMapWindow(display, window);
    return gc;
}

/* Told of every event that is no report; it ends the loop by returning nonzero. */
typedef int (*floor_other_event)(Display *display, Window window, const XEvent *event, void *data);

/* Fills a square at each report until `other`, where given, ends it; returns how many reports
   came. */
static inline unsigned long floor_draw(Display *display, Window window, GC gc,
                                       floor_other_event other, void *data)
{
    unsigned long reports = 0;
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
            if (other && other(display, window, &event, data))
                return reports;
            continue;
        }
        ++reports;
        /* XNextEvent flushes the request buffer whenever it has to wait. */
        XFillRectangle(display, window, gc, x, y, 5, 5);
    }
}
