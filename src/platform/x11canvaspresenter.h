// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "blanktiles.h"
#include "canvasview.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;
class QWidget;

namespace tirvane {

// Shows the window's canvas on its X11 window straight from the canvas: each square as it is
// drawn, each exposed rectangle as the server asks for it. Through the toolkit, a second
// full-screen copy of the canvas would sit in its backing store, every square would be
// copied into that copy first, and the server would damage a margin around it.
class X11CanvasPresenter : public CanvasView {
public:
    // Null unless the window is an X11 one whose pixels are the canvas's 32-bit words as they
    // are: true colour, 0xRRGGBB masks, 32 bits per pixel, the host's byte order. When not
    // null, the window paints on screen and has no backing store. A blank canvas, of
    // canvasSize device pixels, is fully transparent: what is not drawn on yet is shown
    // without reading it. canvas may be taken after this, but must outlive it.
    static std::unique_ptr<X11CanvasPresenter> forWindow(QWidget &window, const QImage &canvas,
                                                         QSize canvasSize, bool blank);

    qreal ratio() const override;
    // The requests go out together once the events at hand have been handled, so a burst of
    // squares costs one write.
    void drawn(const QRect &square) override;
    void exposed(const QRegion &region) override;
    bool toolkitPaints() const override { return false; }

private:
    X11CanvasPresenter(QWidget &window, const QImage &canvas, xcb_connection_t *connection,
                       std::uint32_t window_id, std::uint8_t depth);
    // Shows rect of the canvas again, in device pixels.
    void show(const QRect &rect);
    void put(const QRect &rect);
    void queueFlush();
    void flush();

    QWidget &m_widget;
    const QImage &m_canvas;
    xcb_connection_t *m_connection;
    std::uint32_t m_window;
    std::uint32_t m_gc = 0;
    std::uint32_t m_fillGc = 0;
    std::uint32_t m_fillPixel = 0;
    std::uint8_t m_depth;
    qsizetype m_maxBytes = 0;
    bool m_flushQueued = false;
    BlankTiles m_blank;
    std::vector<std::uint32_t> m_rows;
};

} // namespace tirvane
