// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT
#pragma once

// The Wayland objects a DevicePixelSurface is built on: the compositor's globals it binds and
// the shared memory its canvas lives in.

#include "devicepixelsurface.h"
#include "fractional-scale-client-protocol.h"
#include "sharedpixels.h"
#include "viewporter-client-protocol.h"

#include <QImage>

#include <memory>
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

// The shared memory that holds the canvas itself, and the compositor's buffer on it. The canvas
// image and the surface each keep it alive.
struct DevicePixelSurface::Buffer {
    wl_buffer *buffer = nullptr;
    std::shared_ptr<SharedPixels> pixels;
    uchar *data = nullptr;
    qsizetype stride = 0;

    ~Buffer()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
    }
};

// Binds the compositor's globals on Qt's own connection.
std::unique_ptr<DevicePixelSurface::Globals> bindGlobals(wl_display *display);

// A buffer of the canvas's size and format over its pixels: the canvas's own memory where it
// already lies in shared pixels (a picture of the screen as the compositor wrote it), else a
// copy of them in new shared memory; null if the system refused.
std::shared_ptr<DevicePixelSurface::Buffer> bufferHolding(wl_shm *shm, const QImage &canvas);

} // namespace tirvane
