/* SPDX-FileCopyrightText: 2026 Ostrelka
   SPDX-License-Identifier: MIT */
/* What the small xdg-shell windows of the benchmarks and tests (bench/wlfloor.c and the KWin
   sessions' wallpaper) each need alike: the globals every such window is made from, and
   answers to the compositor's pings, without which it takes the window for hung. Include it
   after xdg-shell-client-protocol.h. */
#pragma once

#include <stdbool.h>
#include <stdint.h>
#include <string.h>
#include <wayland-client.h>

struct xdg_globals {
    struct wl_compositor *compositor;
    struct wl_shm *shm;
    struct xdg_wm_base *wm_base;
};

/* Binds the global `interface` (numbered `name`) into globals where it is one of theirs;
   whether it was. Version 1 of xdg_wm_base: the events of later versions never come. */
static inline bool bind_xdg_global(struct xdg_globals *globals, struct wl_registry *registry,
                                   uint32_t name, const char *interface)
{
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        globals->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        globals->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
        globals->wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    else
        return false;
    return true;
}

static inline void answer_ping(void *data, struct xdg_wm_base *base, uint32_t serial)
{
    (void)data;
    xdg_wm_base_pong(base, serial);
}

/* From now on every ping the compositor sends gets its pong. */
static inline void answer_pings(struct xdg_wm_base *wm_base)
{
    static const struct xdg_wm_base_listener listener = {answer_ping};
    xdg_wm_base_add_listener(wm_base, &listener, NULL);
}
