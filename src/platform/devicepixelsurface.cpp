// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT
#include "devicepixelsurface.h"

#ifdef TIRVANE_HAVE_DEVICE_PIXEL_SURFACE
#include "devicepixels.h"
#include "devicepixelwayland.h"
#include "display.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <sys/mman.h>
#include <unistd.h>

namespace tirvane {

std::unique_ptr<DevicePixelSurface> DevicePixelSurface::forCanvas(QWidget &window, QImage &canvas,
                                                                  const QScreen &screen)
{
    const bool supported = canvas.format() == QImage::Format_RGB32
        || canvas.format() == QImage::Format_ARGB32_Premultiplied;
    if (!onWayland() || !supported)
        return nullptr;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display = native ? static_cast<wl_display *>(
                        native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
                           : nullptr;
    if (!display)
        return nullptr;
    std::unique_ptr<Globals> globals = bindGlobals(display);
    const bool fractional = needsDevicePixels(canvas.devicePixelRatio(), screen.devicePixelRatio());
    // A picture of the screen fills every pixel of the canvas: shown through Qt as well, it
    // would take a second full screen of memory. A see-through canvas's pages that nothing was
    // drawn on cost nothing, while a buffer holding them would.
    const bool opaque = canvas.format() == QImage::Format_RGB32;
    // A see-through canvas at a whole scale is shown here where the compositor also tells the
    // true scale (KWin); elsewhere (mutter 43) Qt paints it, as it always has there.
    if (!globals->complete() || (!fractional && !opaque && !globals->fractionalScale))
        return nullptr;
    auto surface = std::unique_ptr<DevicePixelSurface>(
        new DevicePixelSurface(window, canvas, std::move(globals)));
    surface->m_opaque = opaque;
    return surface;
}

DevicePixelSurface::DevicePixelSurface(QWidget &window, QImage &canvas,
                                       std::unique_ptr<Globals> globals)
    : m_window(window)
    , m_canvas(canvas)
    , m_globals(std::move(globals))
    , m_scale(canvas.devicePixelRatio())
{
    // The window's surface exists by the time it first paints, and Qt commits it right after:
    // a sub-surface made then joins it in that very commit.
    window.installEventFilter(this);
}

DevicePixelSurface::~DevicePixelSurface()
{
    if (m_frame)
        wl_callback_destroy(m_frame);
    if (m_fractional)
        wp_fractional_scale_v1_destroy(m_fractional);
    m_buffer.reset();
    if (m_viewport)
        wp_viewport_destroy(m_viewport);
    if (m_subsurface)
        wl_subsurface_destroy(m_subsurface);
    if (m_surface)
        wl_surface_destroy(m_surface);
    wl_display_flush(m_globals->display);
}

bool DevicePixelSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Paint) {
        attach();
        releaseToolkitPixels();
    }
    return QObject::eventFilter(watched, event);
}

// Qt 6.4 clears what it repaints of its own buffer before the window paints, all of it at
// first, though the window paints nothing there and the canvas above hides it: a full screen of
// memory at Qt's whole scale, written for nothing. Its shared memory is handed back to the
// system here, as it is painted: what is left reads as zeros, as clear as Qt made it.
void DevicePixelSurface::releaseToolkitPixels()
{
    QBackingStore *store = m_window.backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto *image = static_cast<const QImage *>(device);
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = std::uintptr_t(image->constBits());
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + std::uintptr_t(image->sizeInBytes())) & ~(page - 1);
    // Memory that is not shared (another platform's buffer) is left as it is.
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_REMOVE);
}

void DevicePixelSurface::attach()
{
    QWindow *window = m_window.windowHandle();
    auto *parent = window ? static_cast<wl_surface *>(
                       QGuiApplication::platformNativeInterface()->nativeResourceForWindow(
                           QByteArrayLiteral("surface"), window))
                          : nullptr;
    if (!parent || (parent == m_parent && m_subsurface))
        return;
    if (parent != m_parent && m_globals->fractionalScale) {
        static const wp_fractional_scale_v1_listener listener {onPreferredScale};
        if (m_fractional)
            wp_fractional_scale_v1_destroy(m_fractional);
        m_fractional = wp_fractional_scale_manager_v1_get_fractional_scale(
            m_globals->fractionalScale, parent);
        wp_fractional_scale_v1_add_listener(m_fractional, &listener, this);
    }
    const bool newParent = parent != m_parent;
    m_parent = parent;
    if (m_subsurface && newParent) {
        // Qt made the window's surface anew: the old sub-surface went with the old one.
        if (m_frame)
            wl_callback_destroy(m_frame);
        m_frame = nullptr;
        wp_viewport_destroy(m_viewport);
        wl_subsurface_destroy(m_subsurface);
        wl_surface_destroy(m_surface);
    }
    m_surface = wl_compositor_create_surface(m_globals->compositor);
    m_subsurface = wl_subcompositor_get_subsurface(m_globals->subcompositor, m_surface, parent);
    // Drawn as the pointer moves, not when Qt next commits its own surface.
    wl_subsurface_set_desync(m_subsurface);
    m_viewport = wp_viewporter_get_viewport(m_globals->viewporter, m_surface);
    wl_region *none = wl_compositor_create_region(m_globals->compositor);
    wl_surface_set_input_region(m_surface, none);
    wl_region_destroy(none);
    m_logicalSize = {};
    m_unshown = m_canvas.rect();
    present();
}

void DevicePixelSurface::changed(const QRect &rect)
{
    m_unshown |= rect;
    present();
}

// The compositor's word on the scale, in 120ths. It comes once the window is on an output,
// after Qt has shown it at its whole ratio; a see-through canvas has nothing to lose then.
void DevicePixelSurface::onPreferredScale(void *data, wp_fractional_scale_v1 *,
                                          std::uint32_t scale120)
{
    auto *self = static_cast<DevicePixelSurface *>(data);
    const qreal scale = scale120 / 120.0;
    if (!needsDevicePixels(scale, self->m_scale))
        return;
    self->m_scale = scale;
    // The window lays its canvas out at the new scale, then hands it over whole.
    Q_EMIT self->ratioChanged();
    self->attach();
    self->changed(self->m_canvas.rect());
    // A sub-surface made now joins the window with Qt's next commit of its own surface.
    self->m_window.update();
}

// Moves the canvas into shared memory that the compositor reads, unless it lies there already
// (a picture of the screen lies where the compositor copied the screen): one copy of its pixels
// serves the window and the screen. The window makes a new canvas as its monitor changes size
// or scale, and a copy of it taken elsewhere may move it on the next write; either is moved in
// here again.
bool DevicePixelSurface::adoptCanvas()
{
    if (m_buffer && m_canvas.constBits() == m_buffer->data)
        return true;
    if (m_canvas.isNull())
        return false;
    std::shared_ptr<Buffer> buffer = bufferHolding(m_globals->shm, m_canvas);
    if (!buffer)
        return false;
    // A picture of the screen stays in the pixels the compositor wrote it into.
    if (m_canvas.constBits() != buffer->data) {
        QImage shared = buffer->pixels->image(m_canvas.width(), m_canvas.height(), buffer->stride,
                                              m_canvas.format());
        shared.setDevicePixelRatio(m_canvas.devicePixelRatio());
        m_canvas = shared;
    }
    m_buffer = std::move(buffer);
    m_unshown = m_canvas.rect();
    return true;
}

void DevicePixelSurface::showNewCanvas()
{
    if (m_buffer && m_canvas.constBits() != m_buffer->data)
        changed(m_canvas.rect());
}

// The compositor has drawn the last commit: what changed since goes in the next.
void DevicePixelSurface::onFrameDone(void *data, wl_callback *callback, std::uint32_t)
{
    auto *self = static_cast<DevicePixelSurface *>(data);
    wl_callback_destroy(callback);
    self->m_frame = nullptr;
    self->present();
}

// Shows what changed on the canvas. The compositor reads the canvas's own memory, written as
// the X server reads a shared-memory image: a square is filled whole long before the
// compositor next draws, which it does for the damage committed here. Commits are spaced: a
// drag reports faster than the compositor draws, and a commit for every report would fill the
// connection until the toolkit gives it up.
void DevicePixelSurface::present()
{
    // A square reported while the last commit's frame is awaited would wait for that frame to be
    // drawn and then for the next: a frame later than one committed at once, and a busy KWin
    // draws a frame in 50-180 ms. Such squares go out too, but no sooner than a few
    // milliseconds after the last commit: a fast drag then sends a few hundred commits a
    // second, far from what fills the connection.
    if (!m_surface || m_unshown.isEmpty()
        || (m_frame && m_sinceCommit.isValid() && m_sinceCommit.elapsed() < commitGapMs))
        return;
    // Destroyed only once its successor is on the surface.
    const std::shared_ptr<Buffer> previous = m_buffer;
    if (!adoptCanvas())
        return;
    wl_surface_attach(m_surface, m_buffer->buffer, 0, 0);
    // Damage in the surface's logical pixels, each edge rounded outwards: KWin 5.27 maps
    // damage given in buffer pixels through a viewport wrongly and leaves the change unshown.
    const QRect damage = logicalCover(m_unshown & m_canvas.rect(), m_scale);
    wl_surface_damage(m_surface, damage.x(), damage.y(), damage.width(), damage.height());
    // Stretched over the window's logical size, the buffer's pixels land one on one device
    // pixel of the output.
    if (m_window.size() != m_logicalSize && !m_window.size().isEmpty()) {
        m_logicalSize = m_window.size();
        wp_viewport_set_destination(m_viewport, m_logicalSize.width(), m_logicalSize.height());
    }
    // What is left when the drag stops goes out with the frame awaited.
    static const wl_callback_listener frameListener {onFrameDone};
    if (!m_frame) {
        m_frame = wl_surface_frame(m_surface);
        wl_callback_add_listener(m_frame, &frameListener, this);
    }
    wl_surface_commit(m_surface);
    m_sinceCommit.start();
    m_unshown = {};
    wl_display_flush(m_globals->display);
}

} // namespace tirvane

#else

namespace tirvane {

// Built without Wayland's client library: Qt's own drawing is all there is.
struct DevicePixelSurface::Globals { };
struct DevicePixelSurface::Buffer { };

std::unique_ptr<DevicePixelSurface> DevicePixelSurface::forCanvas(QWidget &, QImage &,
                                                                  const QScreen &)
{
    return nullptr;
}

DevicePixelSurface::~DevicePixelSurface() = default;

void DevicePixelSurface::changed(const QRect &) { }

void DevicePixelSurface::showNewCanvas() { }

bool DevicePixelSurface::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

} // namespace tirvane

#endif
