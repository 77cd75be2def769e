// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QRect>
#include <QRegion>

#include <memory>

class QImage;
class QScreen;
class QWidget;

namespace tirvane {

// How a window shows its canvas on screen. Which way suits is known once the window is on its
// monitor and does not change after: the window then speaks to one view, whatever the platform.
class CanvasView : public QObject {
    Q_OBJECT
public:
    // Takes the picture of what lies beneath window on screen into canvas, and makes the view
    // that shows canvas from then on: the X11 server straight from the canvas where the window's
    // pixels are the canvas's words, a surface of device pixels on Wayland where the compositor
    // offers one (see DevicePixelSurface::forCanvas), else Qt's painter.
    // The view reads canvas as it is at each call, so canvas must outlive it.
    static std::unique_ptr<CanvasView> forMonitor(QWidget &window, QImage &canvas, QScreen &screen);

    // Device pixels per logical pixel: the output's true scale, which Qt may know only
    // rounded up.
    virtual qreal ratio() const = 0;
    // Shows square, in device pixels, which has just been filled with one colour on the canvas.
    virtual void drawn(const QRect &square) = 0;
    // Shows region, in logical pixels, again: called from the window's paint event.
    virtual void exposed(const QRegion &region) = 0;
    // Whether the window paints through Qt's painter. A view that puts the canvas on screen
    // itself needs neither that nor the full-screen copy of it Qt would keep for the painter.
    virtual bool toolkitPaints() const = 0;
    // The window took a new picture of its monitor into the canvas, which now carries ratio,
    // its device pixels over the monitor's logical ones.
    virtual void pictureTaken(qreal ratio) { Q_UNUSED(ratio) }

Q_SIGNALS:
    // ratio() changed: the window must lay its canvas out again at the new ratio.
    void ratioChanged();

protected:
    explicit CanvasView(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
};

} // namespace tirvane
