/* SPDX-FileCopyrightText: 2026 Ostrelka
   SPDX-License-Identifier: MIT */
/* A screenshot of the first output exactly as the compositor's screen copy hands it over, in
   the output's own pixels. grim scales that picture to the output's logical size times a
   whole scale, which at a fractional scale loses or repeats rows. Writes "WIDTH HEIGHT\n",
   then one little-endian 32-bit 0x??RRGGBB word per pixel, top row first. */
#define _GNU_SOURCE
#include "screencopy-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlhelpers.h"

/* The run is a conversation with the compositor, driven by its events. global() fills these three
   pointers while connecting; then main() asks for a copy and dispatches events until the callbacks
   have set the marks it waits for in `frame`. The order matters: the compositor announces the
   buffer's format and size, memory of that shape is allocated, the copy is requested, and the
   pixels are read after the ready event. Nothing goes to standard output before the copy has
   succeeded. */
static struct wl_shm *shm;
static struct wl_output *output;
static struct zwlr_screencopy_manager_v1 *manager;

/* Starts zeroed, as static storage does. `known` means the buffer's fields have arrived, `done`
   that the wait for the copy is over; `failed` is set together with `done`. */
static struct {
    uint32_t format, width, height, stride, flags;
    int known, done, failed;
} frame;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, wl_output_interface.name) == 0 && !output)
        output = wl_registry_bind(registry, name, &wl_output_interface, 1);
    else if (strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1);
}

static void on_buffer(void *data, struct zwlr_screencopy_frame_v1 *f, uint32_t format,
                      uint32_t width, uint32_t height, uint32_t stride)
{
    (void)data;
    (void)f;
    frame.format = format;
    frame.width = width;
    frame.height = height;
    frame.stride = stride;
    frame.known = 1;
}

static void on_flags(void *data, struct zwlr_screencopy_frame_v1 *f, uint32_t flags)
{
    (void)data;
    (void)f;
    frame.flags = flags;
}

static void on_ready(void *data, struct zwlr_screencopy_frame_v1 *f, uint32_t hi, uint32_t lo,
                     uint32_t ns)
{
    (void)data;
    (void)f;
    (void)hi;
    (void)lo;
    (void)ns;
    frame.done = 1;
}

static void on_failed(void *data, struct zwlr_screencopy_frame_v1 *f)
{
    (void)data;
    (void)f;
    /* A failure counts as done too, or main()'s second wait would go on for a ready event that
       never comes. */
    frame.failed = frame.done = 1;
}

int main(void)
{
    static const struct wl_registry_listener registry_listener = {global, ignore_global_remove};
    static const struct zwlr_screencopy_frame_v1_listener frame_listener
        = {on_buffer, on_flags, on_ready, on_failed};
    struct wl_display *display = connect_and_bind("wlshot", &registry_listener);
    if (!display)
        return 1;
    if (!shm || !output || !manager) {
        fprintf(stderr, "wlshot: the compositor offers no screen copy\n");
        return 1;
    }
    struct zwlr_screencopy_frame_v1 *copy
        = zwlr_screencopy_manager_v1_capture_output(manager, 0, output);
    zwlr_screencopy_frame_v1_add_listener(copy, &frame_listener, NULL);
    /* A dispatch error ends the wait with `known` still 0, which the next test catches. */
    while (!frame.known && !frame.failed && wl_display_dispatch(display) >= 0) { }
    /* Both formats keep a pixel in four bytes and differ in the top byte alone, so the writing
       below serves either. */
    if (!frame.known || (frame.format != WL_SHM_FORMAT_XRGB8888
                         && frame.format != WL_SHM_FORMAT_ARGB8888)) {
        fprintf(stderr, "wlshot: no frame in a format this reads\n");
        return 1;
    }
    void *memory = NULL;
    struct wl_buffer *buffer
        = shm_buffer(shm, "wlshot", (int32_t)frame.width, (int32_t)frame.height,
                     (int32_t)frame.stride, frame.format, &memory);
    if (!buffer) {
        perror("wlshot");
        return 1;
    }
    const unsigned char *pixels = memory;
    /* The compositor writes into the memory behind `pixels`, so it must not be read until the
       ready event. */
    zwlr_screencopy_frame_v1_copy(copy, buffer);
    while (!frame.done && wl_display_dispatch(display) >= 0) { }
    if (!frame.done || frame.failed) {
        fprintf(stderr, "wlshot: the compositor failed to copy the output\n");
        return 1;
    }
    printf("%u %u\n", frame.width, frame.height);
    for (uint32_t row = 0; row < frame.height; ++row) {
        /* Flag 1: the compositor copied the rows bottom first. */
        const uint32_t from = (frame.flags & 1u) ? frame.height - 1 - row : row;
        /* Rows lie `stride` bytes apart, which may be more than width * 4; writing `width` pixels
           leaves the padding out. With flag 1 and a height of 800, the first row written is row
           799 in memory. */
        fwrite(pixels + (size_t)from * frame.stride, 4, frame.width, stdout);
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
