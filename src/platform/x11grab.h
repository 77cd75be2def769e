// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QRect>

namespace tirvane {

// The X server's picture of rect (device pixels of the root window) as an RGB32 image, read
// through shared memory: a whole screen through the socket would copy several megabytes twice
// while the user waits for the window. Null where shared memory or the screen's pixel layout
// does not allow it (a remote display, an unusual depth); the caller then asks Qt.
// The image keeps the memory attached to the server as a shared-memory segment for as long as
// it lives, so that it can be put on a window without copying it through the socket. Unless
// forToolkit, the pixels' unused top byte is left as the server wrote it, which only a window
// the server shows the picture on may take.
QImage grabX11Screen(const QRect &rect, bool forToolkit);

// The segment that holds the pixels at bits, an image grabX11Screen made; 0 for any other.
quint32 x11SegmentHolding(const uchar *bits);

} // namespace tirvane
