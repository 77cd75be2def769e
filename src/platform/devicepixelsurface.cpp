// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT
#include "devicepixelsurface.h"

#ifdef TIRVANE_HAVE_DEVICE_PIXEL_SURFACE
#include "devicepixels.h"
#include "display.h"
#include "fractional-scale-client-protocol.h"
#include "viewporter-client-protocol.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace tirvane {

// The compositor's globals this needs, bound on Qt's own connection: a sub-surface and its
// buffers must live on the connection of the surface they belong to.
struct DevicePixelSurface::Globals {
    wl_display *display = nullptr;
    wl_compositor *compositor = nullptr;
    wl_subcompositor *subcompositor = nullptr;
    wp_viewporter *viewporter = nullptr;
    wl_shm *shm = nullptr;
    // Offered where the compositor tells each surface the output's true scale (KWin).
    wp_fractional_scale_manager_v1 *fractionalScale = nullptr;

    ~Globals()
    {
        if (fractionalScale)
            wp_fractional_scale_manager_v1_destroy(fractionalScale);
        if (viewporter)
            wp_viewporter_destroy(viewporter);
        if (subcompositor)
            wl_subcompositor_destroy(subcompositor);
        if (compositor)
            wl_compositor_destroy(compositor);
        if (shm)
            wl_shm_destroy(shm);
    }

    bool complete() const { return compositor && subcompositor && viewporter && shm; }
};

// One shared-memory buffer of the canvas's size. `stale` is what changed on the canvas since
// this buffer last took it; `busy` while the compositor may still read it.
struct DevicePixelSurface::Buffer {
    wl_buffer *buffer = nullptr;
    uchar *data = nullptr;
    std::size_t bytes = 0;
    qsizetype stride = 0;
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    bool busy = false;
    QRect stale;

    ~Buffer()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (data)
            munmap(data, bytes);
    }
};

namespace {

template<typename T>
T *bind(wl_registry *registry, std::uint32_t name, const wl_interface &interface,
        std::uint32_t offered, std::uint32_t wanted)
{
    return static_cast<T *>(
        wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void onGlobal(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
              std::uint32_t version)
{
    auto *globals = static_cast<DevicePixelSurface::Globals *>(data);
    const auto is = [interface](const wl_interface &wanted) {
        return std::strcmp(interface, wanted.name) == 0;
    };
    if (is(wl_compositor_interface) && !globals->compositor)
        globals->compositor
            = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    else if (is(wl_subcompositor_interface) && !globals->subcompositor)
        globals->subcompositor
            = bind<wl_subcompositor>(registry, name, wl_subcompositor_interface, version, 1);
    else if (is(wp_viewporter_interface) && !globals->viewporter)
        globals->viewporter
            = bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    else if (is(wl_shm_interface) && !globals->shm)
        globals->shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    else if (is(wp_fractional_scale_manager_v1_interface) && !globals->fractionalScale)
        globals->fractionalScale = bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
}

void onGlobalRemoved(void *, wl_registry *, std::uint32_t) { }

// Lists the globals on a queue of this object's own, so that Qt's events on the same
// connection are neither dispatched here nor held up; the bound globals then move to the
// default queue, which Qt dispatches on the main thread as it runs.
std::unique_ptr<DevicePixelSurface::Globals> bindGlobals(wl_display *display)
{
    auto globals = std::make_unique<DevicePixelSurface::Globals>();
    globals->display = display;
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    wl_registry *registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    static const wl_registry_listener listener {onGlobal, onGlobalRemoved};
    wl_registry_add_listener(registry, &listener, globals.get());
    wl_display_roundtrip_queue(display, queue);
    for (void *proxy :
         {static_cast<void *>(globals->compositor), static_cast<void *>(globals->subcompositor),
          static_cast<void *>(globals->viewporter), static_cast<void *>(globals->shm),
          static_cast<void *>(globals->fractionalScale)})
        if (proxy)
            wl_proxy_set_queue(static_cast<wl_proxy *>(proxy), nullptr);
    wl_registry_destroy(registry);
    // Events still queued for the globals (the shared-memory formats) are dropped with it.
    wl_event_queue_destroy(queue);
    return globals;
}

std::uint32_t shmFormat(QImage::Format format)
{
    // Both are one 32-bit word per pixel, 0xAARRGGBB, premultiplied as Wayland's ARGB is.
    return format == QImage::Format_RGB32 ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_ARGB8888;
}

} // namespace

std::unique_ptr<DevicePixelSurface>
DevicePixelSurface::forCanvas(QWidget &window, const QImage &canvas, const QScreen &screen)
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
    // Without the fractional-scale protocol the canvas's ratio is all there is to know.
    if (!globals->complete() || (!fractional && !globals->fractionalScale))
        return nullptr;
    auto surface = std::unique_ptr<DevicePixelSurface>(
        new DevicePixelSurface(window, canvas, std::move(globals)));
    surface->m_active = fractional;
    return surface;
}

DevicePixelSurface::DevicePixelSurface(QWidget &window, const QImage &canvas,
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
    if (m_fractional)
        wp_fractional_scale_v1_destroy(m_fractional);
    destroyBuffers();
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
    if (watched == &m_window && event->type() == QEvent::Paint)
        attach();
    return QObject::eventFilter(watched, event);
}

void DevicePixelSurface::attach()
{
    QWindow *window = m_window.windowHandle();
    auto *parent = window ? static_cast<wl_surface *>(
                       QGuiApplication::platformNativeInterface()->nativeResourceForWindow(
                           QByteArrayLiteral("surface"), window))
                          : nullptr;
    if (!parent || (parent == m_parent && (m_subsurface || !m_active)))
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
    if (!m_active)
        return;
    if (m_subsurface && newParent) {
        // Qt made the window's surface anew: the old sub-surface went with the old one.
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
    for (const auto &buffer : m_buffers)
        if (buffer)
            buffer->stale = m_canvas.rect();
    m_unshown = m_canvas.rect();
    present();
    // The sub-surface joins the window with Qt's next commit of its own surface.
    m_window.update();
}

void DevicePixelSurface::changed(const QRect &rect)
{
    if (!m_active)
        return;
    for (const auto &buffer : m_buffers)
        if (buffer)
            buffer->stale |= rect;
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
    self->m_active = needsDevicePixels(scale, self->m_window.devicePixelRatioF());
    // The window lays its canvas out at the new scale, then hands it over whole.
    Q_EMIT self->ratioChanged();
    self->attach();
    self->changed(self->m_canvas.rect());
}

void DevicePixelSurface::onRelease(void *data, wl_buffer *released)
{
    auto *self = static_cast<DevicePixelSurface *>(data);
    for (const auto &buffer : self->m_buffers)
        if (buffer && buffer->buffer == released)
            buffer->busy = false;
    self->present();
}

void DevicePixelSurface::destroyBuffers()
{
    for (auto &buffer : m_buffers)
        buffer.reset();
}

// Buffers of the canvas's size and format; made anew, wholly stale, when either changes.
bool DevicePixelSurface::fitBuffers()
{
    if (m_buffers[0] && m_buffers[0]->size == m_canvas.size()
        && m_buffers[0]->format == m_canvas.format())
        return true;
    destroyBuffers();
    if (m_canvas.isNull())
        return false;
    static const wl_buffer_listener listener {onRelease};
    for (auto &slot : m_buffers) {
        auto buffer = std::make_unique<Buffer>();
        buffer->size = m_canvas.size();
        buffer->format = m_canvas.format();
        buffer->stride = qsizetype(buffer->size.width()) * 4;
        buffer->bytes = std::size_t(buffer->stride) * std::size_t(buffer->size.height());
        const int fd = memfd_create("tirvane-canvas", MFD_CLOEXEC);
        if (fd < 0)
            return false;
        if (ftruncate(fd, off_t(buffer->bytes)) == 0) {
            void *data = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (data != MAP_FAILED) {
                buffer->data = static_cast<uchar *>(data);
                wl_shm_pool *pool = wl_shm_create_pool(m_globals->shm, fd, int32_t(buffer->bytes));
                buffer->buffer = wl_shm_pool_create_buffer(
                    pool, 0, buffer->size.width(), buffer->size.height(), int32_t(buffer->stride),
                    shmFormat(buffer->format));
                wl_shm_pool_destroy(pool);
                wl_buffer_add_listener(buffer->buffer, &listener, this);
            }
        }
        close(fd);
        if (!buffer->buffer) {
            destroyBuffers();
            return false;
        }
        buffer->stale = m_canvas.rect();
        slot = std::move(buffer);
    }
    m_unshown = m_canvas.rect();
    return true;
}

// Brings a buffer the compositor has handed back up to date with the canvas and shows it.
// With none free, what changed waits for the next release, which calls this again.
void DevicePixelSurface::present()
{
    if (!m_surface || m_unshown.isEmpty() || !fitBuffers())
        return;
    Buffer *free = nullptr;
    for (const auto &buffer : m_buffers)
        if (!buffer->busy) {
            free = buffer.get();
            break;
        }
    if (!free)
        return;
    const QRect copy = free->stale & m_canvas.rect();
    for (int y = copy.top(); y <= copy.bottom(); ++y)
        std::memcpy(free->data + y * free->stride + copy.left() * 4,
                    m_canvas.constScanLine(y) + copy.left() * 4, std::size_t(copy.width()) * 4);
    free->stale = {};
    wl_surface_attach(m_surface, free->buffer, 0, 0);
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
    wl_surface_commit(m_surface);
    free->busy = true;
    m_unshown = {};
    wl_display_flush(m_globals->display);
}

} // namespace tirvane

#else

namespace tirvane {

// Built without Wayland's client library: Qt's own drawing is all there is.
struct DevicePixelSurface::Globals { };
struct DevicePixelSurface::Buffer { };

std::unique_ptr<DevicePixelSurface> DevicePixelSurface::forCanvas(QWidget &, const QImage &,
                                                                  const QScreen &)
{
    return nullptr;
}

DevicePixelSurface::~DevicePixelSurface() = default;

void DevicePixelSurface::changed(const QRect &) { }

bool DevicePixelSurface::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

} // namespace tirvane

#endif
