// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

/* The desktop of a virtual KWin: a busy, deterministic picture that fills the output, on a
   surface with Plasma's desktop role, as Plasma's own desktop has (KWin keeps it below every
   window and never gives it the keyboard). KWin offers that role only to programs that a
   desktop file lists with X-KDE-Wayland-Interfaces=org_kde_plasma_shell. Usage:
     kwinwallpaper WIDTH HEIGHT [SCALE]
   WIDTH and HEIGHT are logical; the picture has WIDTH*SCALE x HEIGHT*SCALE pixels and is shown
   one to one on a scaled output through a viewport. When the user changes the output's scale
   the picture stays in the output's own pixels, its viewport following the output's new
   logical size, as Plasma's desktop keeps its wallpaper sharp at every scale. Prints "ready"
   once KWin has shown it. */
#define _GNU_SOURCE
#include "fractional-scale-client-protocol.h"
#include "plasma-shell-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <math.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlhelpers.h"
#include "xdgclient.h"

static struct xdg_globals xdg;
static struct org_kde_plasma_shell *plasma_shell;
static struct wp_viewporter *viewporter;
static struct wp_fractional_scale_manager_v1 *fractional_scale;
static bool configured, shown;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version)
{
    (void)data;
    (void)version;
    if (bind_xdg_global(&xdg, registry, name, interface))
        return;
    if (strcmp(interface, org_kde_plasma_shell_interface.name) == 0)
        plasma_shell = wl_registry_bind(registry, name, &org_kde_plasma_shell_interface, 1);
    else if (strcmp(interface, wp_viewporter_interface.name) == 0)
        viewporter = wl_registry_bind(registry, name, &wp_viewporter_interface, 1);
    else if (strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0)
        fractional_scale
            = wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1);
}

static const struct wl_registry_listener registry_listener = {global, ignore_global_remove};

static void surface_configure(void *data, struct xdg_surface *surface, uint32_t serial)
{
    (void)data;
    xdg_surface_ack_configure(surface, serial);
    configured = true;
}

static const struct xdg_surface_listener surface_listener = {surface_configure};

static void toplevel_configure(void *data, struct xdg_toplevel *toplevel, int32_t width,
                               int32_t height, struct wl_array *states)
{
    (void)data;
    (void)toplevel;
    (void)width;
    (void)height;
    (void)states;
}

static void toplevel_close(void *data, struct xdg_toplevel *toplevel)
{
    (void)data;
    (void)toplevel;
}

/* Version 1 of xdg_wm_base sends no later events. */
static const struct xdg_toplevel_listener toplevel_listener
    = {.configure = toplevel_configure, .close = toplevel_close};

static void frame_done(void *data, struct wl_callback *callback, uint32_t time)
{
    (void)data;
    (void)time;
    wl_callback_destroy(callback);
    shown = true;
}

static const struct wl_callback_listener frame_listener = {frame_done};

/* The picture and where it is shown, for a change of the output's scale. */
struct shown_picture {
    struct wl_surface *surface;
    struct wp_viewport *viewport;
    int buffer_width, buffer_height;
};

/* KWin tells the output's scale, in 120ths, as the surface first shows and whenever the user
   changes it: the same pixels then cover the output's new logical size. */
static void preferred_scale(void *data, struct wp_fractional_scale_v1 *fractional,
                            uint32_t scale120)
{
    (void)fractional;
    struct shown_picture *picture = data;
    if (scale120 == 0)
        return;
    wp_viewport_set_destination(picture->viewport,
                                (int)lround(picture->buffer_width * 120.0 / scale120),
                                (int)lround(picture->buffer_height * 120.0 / scale120));
    wl_surface_commit(picture->surface);
}

static const struct wp_fractional_scale_v1_listener fractional_listener = {preferred_scale};

/* Tiles of 32 logical pixels with diagonal stripes inside: any shift or scaling shows, and no
   channel reaches 0 or 255, so every pure colour on the screen was drawn by someone else. */
static uint32_t pattern(int x, int y, double scale)
{
    const int tile = (int)(x / scale) / 32 * 7 + (int)(y / scale) / 32 * 13;
    const int k = (x + y) % 8;
    const uint32_t r = (uint32_t)(24 + tile * 37 % 170 + k * 4 % 29);
    const uint32_t g = (uint32_t)(24 + tile * 53 % 170 + k * 7 % 29);
    const uint32_t b = (uint32_t)(24 + tile * 71 % 170 + k * 11 % 29);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

static struct wl_buffer *make_buffer(int width, int height, double scale)
{
    void *memory = NULL;
    struct wl_buffer *buffer = shm_buffer(xdg.shm, "wallpaper", width, height, width * 4,
                                          WL_SHM_FORMAT_XRGB8888, &memory);
    if (!buffer)
        return NULL;
    uint32_t *pixels = memory;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[(size_t)y * (size_t)width + (size_t)x] = pattern(x, y, scale);
    munmap(pixels, (size_t)width * (size_t)height * 4);
    return buffer;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: kwinwallpaper WIDTH HEIGHT [SCALE]\n");
        return 2;
    }
    const int width = atoi(argv[1]), height = atoi(argv[2]);
    const double scale = argc > 3 ? atof(argv[3]) : 1.0;
    const int buffer_width = (int)lround(width * scale),
              buffer_height = (int)lround(height * scale);
    struct wl_display *display = connect_and_bind("kwinwallpaper", &registry_listener);
    if (!display)
        return 1;
    if (!xdg.compositor || !xdg.shm || !xdg.wm_base || !plasma_shell || !viewporter
        || !fractional_scale) {
        fprintf(stderr,
                "kwinwallpaper: the compositor lacks wl_shm, xdg-shell, Plasma's shell, "
                "the viewporter or the fractional-scale protocol\n");
        return 1;
    }
    answer_pings(xdg.wm_base);

    struct wl_surface *surface = wl_compositor_create_surface(xdg.compositor);
    struct xdg_surface *xdg_surface = xdg_wm_base_get_xdg_surface(xdg.wm_base, surface);
    xdg_surface_add_listener(xdg_surface, &surface_listener, NULL);
    struct xdg_toplevel *toplevel = xdg_surface_get_toplevel(xdg_surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, "wallpaper");
    struct org_kde_plasma_surface *role = org_kde_plasma_shell_get_surface(plasma_shell, surface);
    org_kde_plasma_surface_set_role(role, ORG_KDE_PLASMA_SURFACE_ROLE_DESKTOP);
    org_kde_plasma_surface_set_position(role, 0, 0);
    struct shown_picture picture
        = {surface, wp_viewporter_get_viewport(viewporter, surface), buffer_width, buffer_height};
    wp_viewport_set_destination(picture.viewport, width, height);
    wp_fractional_scale_v1_add_listener(
        wp_fractional_scale_manager_v1_get_fractional_scale(fractional_scale, surface),
        &fractional_listener, &picture);
    wl_surface_commit(surface);
    while (!configured)
        if (wl_display_dispatch(display) < 0)
            return 1;

    struct wl_buffer *buffer = make_buffer(buffer_width, buffer_height, scale);
    if (!buffer) {
        perror("kwinwallpaper: buffer");
        return 1;
    }
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, width, height);
    wl_callback_add_listener(wl_surface_frame(surface), &frame_listener, NULL);
    wl_surface_commit(surface);
    while (!shown)
        if (wl_display_dispatch(display) < 0)
            return 1;
    puts("ready");
    fflush(stdout);
    while (wl_display_dispatch(display) >= 0) { }
    return 0;
}
