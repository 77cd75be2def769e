// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <Qt>

class QScreen;
class QWidget;

namespace tirvane {

// Whether a compositing manager will blend a translucent window over the live desktop.
bool compositingActive();

// Sets up how the window shows what lies beneath it: as a translucent overlay where a
// compositing manager runs, else as an opaque window that paints a picture of the screen. On
// Wayland it paints a picture wherever the compositor lets it read the screen.
void prepareBackground(QWidget &window);

// Whether the Wayland compositor draws the frames of windows itself (it offers
// xdg-decoration), so that the toolkit never draws its own.
bool compositorDecoratesWindows();

// The state in which the window covers its monitor and the desktop still shows through it:
// full screen, but maximised under GNOME on Wayland, where mutter puts black behind a
// see-through full-screen window. The top bar then stays in view, above the window; where
// Xwayland serves better the program runs there on X11 instead (coversBetterThroughXwayland).
Qt::WindowState coveringState();

// The window's first image, in the screen's device pixels: the picture of the screen taken
// now, before the window is shown, or a fully transparent image for an overlay. A window that
// paints on screen shows it through the server only (see X11CanvasPresenter).
QImage backgroundPicture(const QWidget &window, QScreen &screen);

// canvas resized to size at ratio, keeping its pixels where they still fit.
QImage fittedCanvas(const QImage &canvas, const QSize &size, qreal ratio);

// canvas fitted to size at ratio, as the window's resize asks, without losing what a smaller
// size cut off: a window manager may pass the window through its work area on the way to
// covering the monitor, as marco does, and the picture cut off then still lies beneath the
// window when it grows again. cut holds what lay beyond the window until it has grown back
// over all of it; a new ratio makes it stale.
QImage resizedCanvas(const QImage &canvas, QImage &cut, const QSize &size, qreal ratio);

// canvas laid over beneath, pixel for pixel from the top-left corner: the picture of a monitor
// that changed size, keeping what was drawn where it still exists.
QImage fittedCanvas(const QImage &canvas, const QImage &beneath);

} // namespace tirvane
