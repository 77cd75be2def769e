// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

/* The least an X11 program can do with the pointer reports it is given, for the end-to-end
   tests to set beside Tirvane: one full-screen window that fills one red 5 x 5 square per
   press of the left button and per motion with it held, and nothing else. Whatever square it
   leaves out was never handed to any client: the X server or the window manager merged it.

   It asks its window manager what Tirvane asks (full screen, left out of task lists, the
   keyboard once mapped), so that both meet the same desktop, and ends when asked to close.
   On its standard error it says how many reports it was given. */
#include "floorloop.h"

#include <X11/Xatom.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static Atom atom(Display *display, const char *name) { return XInternAtom(display, name, False); }

/* The server's time now, which a request for the keyboard must carry: a property changed on
   the window comes back with it. */
static Time serverTime(Display *display, Window window)
{
    const Atom stamp = atom(display, "XFLOOR_TIME");
    XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeAppend, NULL, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

static void askForKeyboard(Display *display, Window window, Time time)
{
    XEvent message;
    memset(&message, 0, sizeof message);
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
    message.xclient.format = 32;
    message.xclient.data.l[0] = 1; /* asked by the program itself */
    message.xclient.data.l[1] = (long)time;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

/* Asks for the keyboard once the window is mapped; ends the drawing when asked to close. */
static int keyboardOrClose(Display *display, Window window, const XEvent *event, void *closeAtom)
{
    if (event->type == MapNotify)
        askForKeyboard(display, window, serverTime(display, window));
    return event->type == ClientMessage && (Atom)event->xclient.data.l[0] == *(Atom *)closeAtom;
}

int main(void)
{
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xfloor: cannot open the display\n");
        return 1;
    }
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    /* A plain background, which the server paints as the window maps: behind a compositing
       manager a window without one shows whatever its new pixels held. */
    attributes.background_pixel = 0x404040;
    attributes.event_mask
        = ButtonPressMask | Button1MotionMask | StructureNotifyMask | PropertyChangeMask;
    const Window window
        = floor_window(display, CWBackPixel | CWEventMask, &attributes, "xfloor", "Xfloor");
    XWMHints wmHints;
    memset(&wmHints, 0, sizeof wmHints);
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(display, window, &wmHints);
    Atom close = atom(display, "WM_DELETE_WINDOW");
    XSetWMProtocols(display, window, &close, 1);
    /* The tests find a program's window by its process. */
    const long pid = (long)getpid();
    XChangeProperty(display, window, atom(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char *)&pid, 1);
    const Atom states[]
        = {atom(display, "_NET_WM_STATE_FULLSCREEN"), atom(display, "_NET_WM_STATE_SKIP_TASKBAR"),
           atom(display, "_NET_WM_STATE_SKIP_PAGER")};
    XChangeProperty(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    (const unsigned char *)states, 3);
    const long userTime = (long)serverTime(display, window);
    XChangeProperty(display, window, atom(display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                    PropModeReplace, (const unsigned char *)&userTime, 1);

    const unsigned long reports
        = floor_draw(display, window, floor_map(display, window), keyboardOrClose, &close);
    fprintf(stderr, "xfloor: %lu reports\n", reports);
    XCloseDisplay(display);
    return 0;
}
