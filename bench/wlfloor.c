// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// The least a Wayland client spends to draw a square per pointer report: a full-screen
// xdg-shell window over one wl_shm buffer of its configured size, into which each report with
// the left button held fills a 5 x 5 square, then attaches, damages and commits it. One buffer,
// written while the compositor holds it, as a client that keeps its pixels in shared memory
// does. bench/waybench.py builds it with wayland-scanner's xdg-shell code and measures it beside
// Tirvane and qt-floor.
//
// With --see-through the buffer has an alpha channel and starts transparent: the least a window
// that shows the desktop through it costs, where the compositor must blend it over what lies
// beneath at every frame.
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlhelpers.h"

#include "xdg-shell-client-protocol.h"
#include "xdgclient.h"

static struct xdg_globals xdg;
static struct wl_seat *seat;
static struct wl_surface *surface;
static struct wl_buffer *buffer;
static uint32_t *pixels;
static int width, height, wanted_width = 640, wanted_height = 480;
static size_t mapped;
static int pressed, running = 1;
static uint32_t format = WL_SHM_FORMAT_XRGB8888;

static void on_global(void *data, struct wl_registry *registry, uint32_t name,
                      const char *interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (!bind_xdg_global(&xdg, registry, name, interface)
        && strcmp(interface, wl_seat_interface.name) == 0)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static const struct wl_registry_listener registry_listener = {on_global, ignore_global_remove};

// A buffer of the size the compositor asked for last, in place of the one before.
static void make_buffer(void)
{
    if (buffer) {
        wl_buffer_destroy(buffer);
        munmap(pixels, mapped);
        buffer = NULL;
        pixels = NULL;
    }
    width = wanted_width;
    height = wanted_height;
    void *memory = NULL;
    buffer = shm_buffer(xdg.shm, "wlfloor", width, height, width * 4, format, &memory);
    pixels = memory;
    mapped = (size_t)width * (size_t)height * 4;
}

static void on_surface_configure(void *data, struct xdg_surface *xdg, uint32_t serial)
{
    (void)data;
    xdg_surface_ack_configure(xdg, serial);
    if (!buffer || width != wanted_width || height != wanted_height)
        make_buffer();
    if (buffer) {
        wl_surface_attach(surface, buffer, 0, 0);
        wl_surface_damage(surface, 0, 0, width, height);
    }
    wl_surface_commit(surface);
}

static const struct xdg_surface_listener surface_listener = {on_surface_configure};

static void on_toplevel_configure(void *data, struct xdg_toplevel *toplevel, int32_t w,
                                  int32_t h, struct wl_array *states)
{
    (void)data;
    (void)toplevel;
    (void)states;
    // No size: the client chooses, until the compositor makes the window full-screen.
    if (w > 0 && h > 0) {
        wanted_width = w;
        wanted_height = h;
    }
}

static void on_close(void *data, struct xdg_toplevel *toplevel)
{
    (void)data;
    (void)toplevel;
    running = 0;
}

// Version 1 of xdg_wm_base and wl_seat: the events of later versions never come.
static const struct xdg_toplevel_listener toplevel_listener = {
    .configure = on_toplevel_configure, .close = on_close};

static void stamp(wl_fixed_t fx, wl_fixed_t fy)
{
    const int x0 = wl_fixed_to_int(fx), y0 = wl_fixed_to_int(fy);
    if (!pixels)
        return;
    for (int y = y0; y < y0 + 5 && y < height; ++y)
        for (int x = x0; x < x0 + 5 && x < width; ++x)
            if (x >= 0 && y >= 0)
                pixels[y * width + x] = 0xffff0000u;
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, x0, y0, 5, 5);
    wl_surface_commit(surface);
}

static wl_fixed_t last_x, last_y;

static void on_enter(void *data, struct wl_pointer *pointer, uint32_t serial,
                     struct wl_surface *entered, wl_fixed_t x, wl_fixed_t y)
{
    (void)data;
    (void)pointer;
    (void)serial;
    (void)entered;
    last_x = x;
    last_y = y;
}

static void on_leave(void *data, struct wl_pointer *pointer, uint32_t serial,
                     struct wl_surface *left)
{
    (void)data;
    (void)pointer;
    (void)serial;
    (void)left;
}

static void on_motion(void *data, struct wl_pointer *pointer, uint32_t time, wl_fixed_t x,
                      wl_fixed_t y)
{
    (void)data;
    (void)pointer;
    (void)time;
    last_x = x;
    last_y = y;
    if (pressed)
        stamp(x, y);
}

static void on_button(void *data, struct wl_pointer *pointer, uint32_t serial, uint32_t time,
                      uint32_t button, uint32_t state)
{
    (void)data;
    (void)pointer;
    (void)serial;
    (void)time;
    if (button != BTN_LEFT)
        return;
    pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (pressed)
        stamp(last_x, last_y);
}

static void on_axis(void *data, struct wl_pointer *pointer, uint32_t time, uint32_t axis,
                    wl_fixed_t value)
{
    (void)data;
    (void)pointer;
    (void)time;
    (void)axis;
    (void)value;
}

static const struct wl_pointer_listener pointer_listener = {
    .enter = on_enter, .leave = on_leave, .motion = on_motion, .button = on_button,
    .axis = on_axis};

int main(int argc, char **argv)
{
    if (argc > 1 && strcmp(argv[1], "--see-through") == 0)
        format = WL_SHM_FORMAT_ARGB8888;
    struct wl_display *display = connect_and_bind("wlfloor", &registry_listener);
    if (!display)
        return 1;
    if (!xdg.compositor || !xdg.shm || !xdg.wm_base || !seat) {
        fprintf(stderr, "wlfloor: the compositor lacks a global this needs\n");
        return 1;
    }
    answer_pings(xdg.wm_base);
    wl_pointer_add_listener(wl_seat_get_pointer(seat), &pointer_listener, NULL);
    surface = wl_compositor_create_surface(xdg.compositor);
    struct xdg_surface *window = xdg_wm_base_get_xdg_surface(xdg.wm_base, surface);
    xdg_surface_add_listener(window, &surface_listener, NULL);
    struct xdg_toplevel *toplevel = xdg_surface_get_toplevel(window);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_app_id(toplevel, "wlfloor");
    xdg_toplevel_set_fullscreen(toplevel, NULL);
    wl_surface_commit(surface);
    while (running && wl_display_dispatch(display) >= 0) {
    }
    wl_display_disconnect(display);
    return 0;
}
