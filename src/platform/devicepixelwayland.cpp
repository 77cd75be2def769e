// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT
#include "devicepixelwayland.h"

#include <algorithm>
#include <cstring>

namespace tirvane {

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

std::uint32_t shmFormat(QImage::Format format)
{
    // Both are one 32-bit word per pixel, 0xAARRGGBB, premultiplied as Wayland's ARGB is.
    return format == QImage::Format_RGB32 ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_ARGB8888;
}

} // namespace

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

std::shared_ptr<DevicePixelSurface::Buffer> bufferHolding(wl_shm *shm, const QImage &canvas)
{
    auto buffer = std::make_shared<DevicePixelSurface::Buffer>();
    buffer->pixels = SharedPixels::of(canvas);
    if (buffer->pixels) {
        buffer->stride = canvas.bytesPerLine();
    } else {
        // A see-through canvas is mostly transparent: its copy touches only what was drawn.
        buffer->stride = qsizetype(canvas.width()) * 4;
        buffer->pixels = SharedPixels::copyOf(canvas, "tirvane-canvas");
        if (!buffer->pixels)
            return nullptr;
    }
    buffer->data = buffer->pixels->data();
    wl_shm_pool *pool
        = wl_shm_create_pool(shm, buffer->pixels->fd(), int32_t(buffer->pixels->bytes()));
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, canvas.width(), canvas.height(),
                                               int32_t(buffer->stride), shmFormat(canvas.format()));
    wl_shm_pool_destroy(pool);
    return buffer->buffer ? buffer : nullptr;
}

} // namespace tirvane
