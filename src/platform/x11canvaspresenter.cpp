// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "x11canvaspresenter.h"

#include "devicepixels.h"

#include <QWidget>

#include <algorithm>
#include <cstring>

#ifdef TIRVANE_HAVE_X11
#include "x11words.h"

#include <xcb/xcb.h>
#endif
#ifdef TIRVANE_HAVE_XCB_SHM
#include "x11grab.h"

#include <xcb/shm.h>
#endif

namespace tirvane {

#ifdef TIRVANE_HAVE_X11

namespace {

// Room the put-image request's own fields take, and then some.
constexpr qsizetype requestHeader = 64;
// Rows of a rectangle narrower than the canvas are gathered a band of at most this at a time.
constexpr qsizetype gatherBytes = 256 * 1024;

} // namespace

std::unique_ptr<X11CanvasPresenter>
X11CanvasPresenter::forWindow(QWidget &window, const QImage &canvas, QSize canvasSize, bool blank)
{
    xcb_connection_t *connection = toolkitConnection();
    if (!connection)
        return {};
    // The native window is made here, with its final flags, to learn its depth and visual.
    const auto id = xcb_window_t(window.winId());
    // Both questions go out before either answer is awaited: one round trip at start-up.
    const auto geometryAsked = xcb_get_geometry(connection, id);
    const auto attributesAsked = xcb_get_window_attributes(connection, id);
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, geometryAsked, nullptr));
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesAsked, nullptr));
    if (!geometry || !attributes
        || !takesCanvasWords(connection, geometry->depth, attributes->visual))
        return {};
    window.setAttribute(Qt::WA_PaintOnScreen);
    std::unique_ptr<X11CanvasPresenter> presenter(
        new X11CanvasPresenter(window, canvas, connection, id, geometry->depth));
    if (blank)
        presenter->m_blank = BlankTiles(canvasSize);
    return presenter;
}

X11CanvasPresenter::X11CanvasPresenter(QWidget &window, const QImage &canvas,
                                       xcb_connection_t *connection, std::uint32_t window_id,
                                       std::uint8_t depth)
    : CanvasView(&window)
    , m_widget(window)
    , m_canvas(canvas)
    , m_connection(connection)
    , m_window(window_id)
    , m_depth(depth)
{
    m_gc = xcb_generate_id(connection);
    // Blank is all zeros: transparent at depth 32.
    const std::uint32_t blankPixel = 0;
    xcb_create_gc(connection, m_gc, m_window, XCB_GC_FOREGROUND, &blankPixel);
    m_fillGc = xcb_generate_id(connection);
    xcb_create_gc(connection, m_fillGc, m_window, XCB_GC_FOREGROUND, &m_fillPixel);
    // In four-byte units, with big requests where the server has them.
    m_maxBytes = qsizetype(xcb_get_maximum_request_length(connection)) * 4 - requestHeader;
}

void X11CanvasPresenter::drawn(const QRect &square)
{
    m_blank.drawn(square);
    const QRect area = square & m_canvas.rect();
    if (area.isEmpty() || m_canvas.depth() != 32)
        return;
    // A square is one colour, so the server fills it itself from the canvas's own word for
    // that colour: the same pixels as putting them, without sending or converting any.
    const auto word
        = reinterpret_cast<const std::uint32_t *>(m_canvas.constScanLine(area.top()))[area.left()];
    const std::uint32_t pixel = m_depth >= 32 ? word : word & ((1U << m_depth) - 1);
    if (pixel != m_fillPixel) {
        m_fillPixel = pixel;
        xcb_change_gc(m_connection, m_fillGc, XCB_GC_FOREGROUND, &pixel);
    }
    const xcb_rectangle_t fill {std::int16_t(area.x()), std::int16_t(area.y()),
                                std::uint16_t(area.width()), std::uint16_t(area.height())};
    xcb_poly_fill_rectangle(m_connection, m_window, m_fillGc, 1, &fill);
    queueFlush();
}

void X11CanvasPresenter::exposed(const QRegion &region)
{
    for (const QRect &rect : region)
        show(deviceCover(rect, ratio()));
}

void X11CanvasPresenter::show(const QRect &rect)
{
    if (!m_blank.describes(m_canvas.size())) {
        put(rect);
    } else {
        for (const BlankTiles::Run &run : m_blank.runs(rect)) {
            if (!run.blank) {
                put(run.rect);
                continue;
            }
            const xcb_rectangle_t blank {std::int16_t(run.rect.x()), std::int16_t(run.rect.y()),
                                         std::uint16_t(run.rect.width()),
                                         std::uint16_t(run.rect.height())};
            xcb_poly_fill_rectangle(m_connection, m_window, m_gc, 1, &blank);
        }
    }
    queueFlush();
}

void X11CanvasPresenter::put(const QRect &rect)
{
    if (m_canvas.depth() != 32)
        return;
    const QRect area = rect & m_canvas.rect();
#ifdef TIRVANE_HAVE_XCB_SHM
    // The picture of the screen is in memory the server shares: it reads the pixels itself.
    if (const quint32 segment = x11SegmentHolding(m_canvas.constBits());
        segment && m_canvas.bytesPerLine() == qsizetype(m_canvas.width()) * 4) {
        if (!area.isEmpty())
            xcb_shm_put_image(
                m_connection, m_window, m_gc, std::uint16_t(m_canvas.width()),
                std::uint16_t(m_canvas.height()), std::uint16_t(area.x()), std::uint16_t(area.y()),
                std::uint16_t(area.width()), std::uint16_t(area.height()), std::int16_t(area.x()),
                std::int16_t(area.y()), m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
        return;
    }
#endif
    const bool whole
        = area.width() == m_canvas.width() && m_canvas.bytesPerLine() == m_canvas.width() * 4;
    for (const QRect &band :
         rowBands(area, whole ? m_maxBytes : std::min(m_maxBytes, gatherBytes), 4)) {
        const auto *data = m_canvas.constScanLine(band.top()) + qsizetype(band.left()) * 4;
        // A band narrower than the canvas is gathered into rows that follow each other.
        if (!whole) {
            m_rows.resize(size_t(band.width()) * size_t(band.height()));
            for (int row = 0; row < band.height(); ++row)
                std::memcpy(m_rows.data() + size_t(row) * size_t(band.width()),
                            m_canvas.constScanLine(band.top() + row) + qsizetype(band.left()) * 4,
                            size_t(band.width()) * 4);
            data = reinterpret_cast<const uchar *>(m_rows.data());
        }
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc,
                      std::uint16_t(band.width()), std::uint16_t(band.height()),
                      std::int16_t(band.x()), std::int16_t(band.y()), 0, m_depth,
                      std::uint32_t(band.width()) * std::uint32_t(band.height()) * 4, data);
    }
}

void X11CanvasPresenter::queueFlush()
{
    if (!std::exchange(m_flushQueued, true))
        QMetaObject::invokeMethod(this, &X11CanvasPresenter::flush, Qt::QueuedConnection);
}

void X11CanvasPresenter::flush()
{
    m_flushQueued = false;
    xcb_flush(m_connection);
}

#else

std::unique_ptr<X11CanvasPresenter> X11CanvasPresenter::forWindow(QWidget &, const QImage &, QSize,
                                                                  bool)
{
    return {};
}
void X11CanvasPresenter::drawn(const QRect &) { }
void X11CanvasPresenter::exposed(const QRegion &) { }
void X11CanvasPresenter::show(const QRect &) { }
void X11CanvasPresenter::put(const QRect &) { }
void X11CanvasPresenter::queueFlush() { }
void X11CanvasPresenter::flush() { }

#endif

qreal X11CanvasPresenter::ratio() const { return m_widget.devicePixelRatioF(); }

} // namespace tirvane
