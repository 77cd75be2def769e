// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT
#pragma once

#include "canvasview.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>

class QScreen;
class QWidget;
struct wl_buffer;
struct wl_callback;
struct wl_subsurface;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;

namespace tirvane {

// Shows a window's canvas on Wayland through a surface of the program's own, pixel for pixel
// at any scale, with one buffer whose pixels are the canvas's and damage as small as each
// square.
//
// Qt 6.4 draws a window on such an output at the next whole scale and leaves the compositor to
// shrink it, which blends every edge and moves every pixel by up to half a pixel. Here the
// canvas, already kept in device pixels, goes into a sub-surface of the window's own surface
// with a buffer at buffer scale 1, which the viewporter protocol stretches over the window's
// logical size: one buffer pixel on one device pixel. The buffer is the canvas's own memory,
// so the picture is held once, not also in the buffers Qt would draw it into. The sub-surface
// lies over the whole window and takes no input, so the pointer still reaches the window
// beneath it; the window itself paints nothing, and the buffer Qt keeps for it beneath hands
// its memory back.
//
// At a whole scale Qt would draw a see-through canvas exactly, but as a repaint of its own
// buffer for every square, each waiting for the compositor's next frame and, while the
// compositor still holds the last buffer, painted into yet another full-screen one (KWin holds
// several): here a square is one commit of its own damage, and the buffer never changes.
class DevicePixelSurface : public CanvasView {
    Q_OBJECT
public:
    // Only on Wayland, where the canvas's ratio (the output's true scale) is one Qt cannot
    // draw at, or where the compositor tells the true scale through the fractional-scale
    // protocol, or where canvas is a picture of the screen; and only if the compositor offers
    // what this needs. Null elsewhere. canvas must outlive it, and is moved into memory the
    // compositor shares.
    static std::unique_ptr<DevicePixelSurface> forCanvas(QWidget &window, QImage &canvas,
                                                         const QScreen &screen);
    ~DevicePixelSurface() override;
    DevicePixelSurface(const DevicePixelSurface &) = delete;
    DevicePixelSurface &operator=(const DevicePixelSurface &) = delete;

    qreal ratio() const override { return m_scale; }
    void drawn(const QRect &square) override { changed(square); }
    // Qt still paints the window, unseen under the surface, as it is shown or changes size. A
    // window that changed size paints with a new canvas, which the surface then shows whole.
    void exposed(const QRegion &) override { showNewCanvas(); }
    bool toolkitPaints() const override { return true; }
    // A picture of the screen is read in the output's own pixels, so its ratio is the output's
    // scale: also where the compositor tells clients only whole scales (sway 1.7) and the
    // user changes the scale while the window is shown.
    void pictureTaken(qreal ratio) override
    {
        if (m_opaque && ratio > 0)
            m_scale = ratio;
    }

    struct Globals;
    struct Buffer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DevicePixelSurface(QWidget &window, QImage &canvas, std::unique_ptr<Globals> globals);
    void attach();
    // rect of the canvas (device pixels) changed; it reaches the screen with the next commit.
    void changed(const QRect &rect);
    void present();
    bool adoptCanvas();
    void showNewCanvas();
    void releaseToolkitPixels();
    static void onPreferredScale(void *data, wp_fractional_scale_v1 *fractional,
                                 std::uint32_t scale120);
    static void onFrameDone(void *data, wl_callback *callback, std::uint32_t time);

    QWidget &m_window;
    // The window's own canvas, read as it is at each presentation.
    QImage &m_canvas;
    std::unique_ptr<Globals> m_globals;
    qreal m_scale = 1;
    // The canvas is a picture of the screen: shown here at every scale.
    bool m_opaque = false;
    wp_fractional_scale_v1 *m_fractional = nullptr;
    wl_surface *m_parent = nullptr;
    wl_surface *m_surface = nullptr;
    wl_subsurface *m_subsurface = nullptr;
    wp_viewport *m_viewport = nullptr;
    std::shared_ptr<Buffer> m_buffer;
    QSize m_logicalSize;
    // Changed since the last commit: the damage of the next one.
    QRect m_unshown;
    // Asked for with the last commit; until the compositor answers it has not drawn that one.
    wl_callback *m_frame = nullptr;
    QElapsedTimer m_sinceCommit;
    static constexpr qint64 commitGapMs = 4;
};

} // namespace tirvane
