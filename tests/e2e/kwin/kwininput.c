// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

/* A pointer, a keyboard and a touch screen for a virtual KWin, through KWin's own fake-input
   protocol (KWin offers it only to programs that a desktop file lists with
   X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input, or to every program when
   KWIN_WAYLAND_NO_PERMISSION_CHECKS=1). Reads xdotool-like lines on standard input, each one
   report:
     mousemove X Y | mousedown B | mouseup B | click B | key NAME[+NAME...] | keydown NAME |
     keyup NAME | touchdown ID X Y | touchmove ID X Y | touchup ID | sync
   X and Y are logical output coordinates; ID names a finger, and each touch report is a frame
   of its own; B is 1 (left), 2 (middle), 3 (right), 8 or 9 (side);
   NAME is a letter, a digit, Escape, Return, Menu, F1..F12, shift, ctrl, alt or super. "sync"
   answers "ok" once KWin has handled everything before it. Prints "ready" once the seat has
   the pointer and the keyboard. */
#define _GNU_SOURCE
#include "fake-input-client-protocol.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "wlhelpers.h"

enum { SEAT_POINTER = 1, SEAT_KEYBOARD = 2 };

static struct org_kde_kwin_fake_input *fake_input;
static struct wl_seat *seat;
static uint32_t capabilities;

static void seat_capabilities(void *data, struct wl_seat *wl_seat, uint32_t caps)
{
    (void)data;
    (void)wl_seat;
    capabilities = caps;
}

static void seat_name(void *data, struct wl_seat *wl_seat, const char *name)
{
    (void)data;
    (void)wl_seat;
    (void)name;
}

static const struct wl_seat_listener seat_listener = {seat_capabilities, seat_name};

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
        wl_seat_add_listener(seat, &seat_listener, NULL);
    }
}

static const struct wl_registry_listener registry_listener = {global, ignore_global_remove};

static uint32_t button_code(int button)
{
    switch (button) {
    case 2:
        return 0x112; /* BTN_MIDDLE */
    case 3:
        return 0x111; /* BTN_RIGHT */
    case 8:
        return 0x113; /* BTN_SIDE */
    case 9:
        return 0x114; /* BTN_EXTRA */
    default:
        return 0x110; /* BTN_LEFT */
    }
}

/* Linux input codes of the keys the tests type, or -1. */
static int key_code(const char *name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    static const int letter_codes[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    static const struct {
        const char *name;
        int code;
    } named[] = {{"Escape", 1}, {"Return", 28}, {"Menu", 127}, {"shift", 42}, {"ctrl", 29},
                 {"alt", 56},   {"super", 125}, {"F1", 59},    {"F2", 60},    {"F3", 61},
                 {"F4", 62},    {"F5", 63},     {"F6", 64},    {"F7", 65},    {"F8", 66},
                 {"F9", 67},    {"F10", 68},    {"F11", 87},   {"F12", 88},   {"Tab", 15},
                 {"space", 57}, {"Up", 103},    {"Down", 108}, {"Left", 105}, {"Right", 106}};
    if (strlen(name) == 1 && isalpha((unsigned char)name[0]))
        return letter_codes[strchr(letters, tolower((unsigned char)name[0])) - letters];
    if (strlen(name) == 1 && isdigit((unsigned char)name[0]))
        return name[0] == '0' ? 11 : 2 + (name[0] - '1');
    for (size_t i = 0; i < sizeof named / sizeof named[0]; ++i)
        if (strcmp(name, named[i].name) == 0)
            return named[i].code;
    return -1;
}

static void key(int code, uint32_t state)
{
    org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)code, state);
}

/* "alt+F4": every key pressed in order, then released in reverse. */
static int key_chord(char *chord)
{
    int codes[8];
    int count = 0;
    for (char *part = strtok(chord, "+"); part; part = strtok(NULL, "+")) {
        if (count == 8 || (codes[count] = key_code(part)) < 0)
            return -1;
        ++count;
    }
    for (int i = 0; i < count; ++i)
        key(codes[i], 1);
    for (int i = count - 1; i >= 0; --i)
        key(codes[i], 0);
    return count > 0 ? 0 : -1;
}

static int wait_for_seat(struct wl_display *display)
{
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (wl_display_roundtrip(display) < 0)
            return -1;
        if ((capabilities & (SEAT_POINTER | SEAT_KEYBOARD)) == (SEAT_POINTER | SEAT_KEYBOARD))
            return 0;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec > 10)
            return -1;
        const struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
}

static int run_line(struct wl_display *display, char *line)
{
    char word[32] = "", name[64] = "";
    double x = 0, y = 0;
    int button = 0;
    unsigned finger = 0;
    if (sscanf(line, "%31s", word) != 1)
        return 0;
    if (strcmp(word, "mousemove") == 0 && sscanf(line, "%*s %lf %lf", &x, &y) == 2) {
        org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                        wl_fixed_from_double(y));
    } else if ((strcmp(word, "mousedown") == 0 || strcmp(word, "mouseup") == 0
                || strcmp(word, "click") == 0)
               && sscanf(line, "%*s %d", &button) == 1) {
        if (strcmp(word, "mouseup") != 0)
            org_kde_kwin_fake_input_button(fake_input, button_code(button), 1);
        if (strcmp(word, "mousedown") != 0)
            org_kde_kwin_fake_input_button(fake_input, button_code(button), 0);
    } else if (strcmp(word, "key") == 0 && sscanf(line, "%*s %63s", name) == 1) {
        if (key_chord(name) != 0)
            return -1;
    } else if ((strcmp(word, "keydown") == 0 || strcmp(word, "keyup") == 0)
               && sscanf(line, "%*s %63s", name) == 1 && key_code(name) >= 0) {
        key(key_code(name), strcmp(word, "keydown") == 0);
    } else if (strcmp(word, "touchdown") == 0
               && sscanf(line, "%*s %u %lf %lf", &finger, &x, &y) == 3) {
        org_kde_kwin_fake_input_touch_down(fake_input, finger, wl_fixed_from_double(x),
                                           wl_fixed_from_double(y));
        org_kde_kwin_fake_input_touch_frame(fake_input);
    } else if (strcmp(word, "touchmove") == 0
               && sscanf(line, "%*s %u %lf %lf", &finger, &x, &y) == 3) {
        org_kde_kwin_fake_input_touch_motion(fake_input, finger, wl_fixed_from_double(x),
                                             wl_fixed_from_double(y));
        org_kde_kwin_fake_input_touch_frame(fake_input);
    } else if (strcmp(word, "touchup") == 0 && sscanf(line, "%*s %u", &finger) == 1) {
        org_kde_kwin_fake_input_touch_up(fake_input, finger);
        org_kde_kwin_fake_input_touch_frame(fake_input);
    } else if (strcmp(word, "sync") == 0) {
        if (wl_display_roundtrip(display) < 0)
            return -1;
        puts("ok");
        fflush(stdout);
        return 0;
    } else {
        return -1;
    }
    return flush_all(display);
}

int main(int argc, char **argv)
{
    struct wl_display *display = connect_and_bind("kwininput", &registry_listener);
    if (!display)
        return 1;
    if (!fake_input || !seat) {
        fprintf(stderr, "kwininput: the compositor offers no fake input (version 4) or seat\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "tirvane tests", "end-to-end input");
    /* KWin adds the pointer to the seat on the first pointer report; one that lands where
       the caller wants the pointer to rest. */
    const double x = argc == 3 ? atof(argv[1]) : 1, y = argc == 3 ? atof(argv[2]) : 1;
    org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                    wl_fixed_from_double(y));
    if (wait_for_seat(display) != 0) {
        fprintf(stderr, "kwininput: the seat never got a pointer and a keyboard (caps %u)\n",
                capabilities);
        return 1;
    }
    puts("ready");
    fflush(stdout);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        if (run_line(display, line) != 0) {
            fprintf(stderr, "kwininput: cannot do: %s", line);
            return 2;
        }
    }
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
