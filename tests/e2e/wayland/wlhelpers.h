/* SPDX-FileCopyrightText: 2026 Ostrelka
   SPDX-License-Identifier: MIT */
/* What the small Wayland clients of the tests and benchmarks each need alike: the connection
   with the globals bound, a registry listener's answer to a global going away, and a buffer in
   memory shared with the compositor. */
#pragma once

#include <errno.h>
#include <poll.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

/* These clients bind their globals once, at start, and end with the session. */
static inline void ignore_global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

/* A buffer of `height` rows of `stride` bytes in `format`, its memory mapped at *pixels;
   NULL if the system refused it. `name` names the memory for /proc. */
static inline struct wl_buffer *shm_buffer(struct wl_shm *shm, const char *name, int32_t width,
                                           int32_t height, int32_t stride, uint32_t format,
                                           void **pixels)
{
    const size_t size = (size_t)stride * (size_t)height;
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        return NULL;
    void *data = ftruncate(fd, (off_t)size) == 0
        ? mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
        : MAP_FAILED;
    struct wl_buffer *buffer = NULL;
    if (data != MAP_FAILED) {
        struct wl_shm_pool *pool = wl_shm_create_pool(shm, fd, (int32_t)size);
        buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
        wl_shm_pool_destroy(pool);
        *pixels = data;
    }
    close(fd);
    return buffer;
}

/* Sends what is queued, waiting while the compositor reads more slowly than reports come (a
   busy machine): a request that finds the socket full would otherwise end the connection. */
static inline int flush_all(struct wl_display *display)
{
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN)
            return -1;
        struct pollfd writable = {wl_display_get_fd(display), POLLOUT, 0};
        if (poll(&writable, 1, -1) < 0 && errno != EINTR)
            return -1;
    }
    return 0;
}

/* The connection to the compositor, with its globals bound through `listener`; NULL, said on
   standard error in `program`'s name, where there is no compositor. */
static inline struct wl_display *connect_and_bind(const char *program,
                                                  const struct wl_registry_listener *listener)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "%s: cannot connect to the Wayland display\n", program);
        return NULL;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, listener, NULL);
    wl_display_roundtrip(display);
    return display;
}
