// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

// Xlib's own header defines names that clash with Qt's: it stays in the source.
struct _XDisplay;

namespace tirvane {

// Whether a compositing manager composes the screen now, so that a see-through window shows
// the desktop beneath it. Holding the _NET_WM_CM_Sn selection is not enough: KWin keeps it
// while a full-screen window has asked it to stand aside (_NET_WM_BYPASS_COMPOSITOR), and a
// see-through window then shows black.
bool x11Composes(_XDisplay *display);

} // namespace tirvane
