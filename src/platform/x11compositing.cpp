// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "x11compositing.h"

#include <X11/Xlib.h>

#include <string>

#ifdef TIRVANE_HAVE_XCOMPOSITE
#include <X11/extensions/Xcomposite.h>
#endif

namespace tirvane {

namespace {

bool selectionOwned(Display *display)
{
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    return XGetSelectionOwner(display, selection) != None;
}

#ifdef TIRVANE_HAVE_XCOMPOSITE
// Set by the probe's error handler; Xlib calls it on this thread, inside XSync.
int probeError = Success;

int recordError(Display *, XErrorEvent *event)
{
    probeError = event->error_code;
    return 0;
}

// A compositing manager that composes redirects the root's children to draw them itself, and
// the server lets only one client at a time do that by hand: asking for the same is refused
// with BadAccess while one does. Granted, the request is undone at once; the server copies
// every window's contents back, so nothing on the screen changes.
bool childrenRedirected(Display *display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 2;
    if (!XCompositeQueryExtension(display, &eventBase, &errorBase)
        || !XCompositeQueryVersion(display, &major, &minor))
        return false;
    const Window root = DefaultRootWindow(display);
    XSync(display, False);
    probeError = Success;
    const auto previous = XSetErrorHandler(recordError);
    XCompositeRedirectSubwindows(display, root, CompositeRedirectManual);
    XSync(display, False);
    const int answer = probeError;
    if (answer == Success) {
        XCompositeUnredirectSubwindows(display, root, CompositeRedirectManual);
        XSync(display, False);
    }
    XSetErrorHandler(previous);
    return answer == BadAccess;
}
#endif

} // namespace

bool x11Composes(Display *display)
{
    // Without the selection nothing composes; asking only then keeps the probe off screens
    // that no compositing manager has ever claimed.
    if (!selectionOwned(display))
        return false;
#ifdef TIRVANE_HAVE_XCOMPOSITE
    return childrenRedirected(display);
#else
    return true;
#endif
}

} // namespace tirvane
