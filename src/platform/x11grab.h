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
QImage grabX11Screen(const QRect &rect);

} // namespace tirvane
