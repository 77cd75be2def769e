// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

/* A pointer and a keyboard for a headless wlroots compositor, which has no input device of its
   own. Reads xdotool-like lines on standard input, each one report:
     mousemove X Y | mousedown B | mouseup B | click B | key NAME | pace MICROSECONDS |
     extents WIDTH HEIGHT | sync
   B is 1 (left), 2 (middle) or 3 (right); NAME is a letter, Escape, Return or Menu. "pace"
   spaces the moves that follow at least that far apart (0, the default: as fast as they come),
   as a mouse reports at its own rate. The compositor spreads X and Y over its whole layout as
   fractions of the extents (the arguments, else 1280 by 800); "extents" sets them anew for the
   moves that follow, as a layout that lost an output needs. "sync" answers "ok" once the
   compositor has handled everything before it. */
#define _GNU_SOURCE
#include "virtual-input-client-protocol.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlhelpers.h"

enum { BTN_LEFT = 0x110, BTN_RIGHT = 0x111, BTN_MIDDLE = 0x112 };

/* The compositor compiles the includes from its own keyboard data and hands clients the
   result, so an ordinary US layout needs no more than this. */
static const char keymap[] = "xkb_keymap {\n"
                             "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                             "  xkb_types { include \"complete\" };\n"
                             "  xkb_compat { include \"complete\" };\n"
                             "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                             "};\n";

static struct wl_seat *seat;
static struct zwlr_virtual_pointer_manager_v1 *pointer_manager;
static struct zwp_virtual_keyboard_manager_v1 *keyboard_manager;
static unsigned width = 1280, height = 800;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        pointer_manager
            = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        keyboard_manager
            = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static const struct wl_registry_listener registry_listener = {global, ignore_global_remove};

/* Waits until `pace` microseconds after the last move, then counts this one from now. */
static void keep_pace(long pace)
{
    static struct timespec next;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (next.tv_sec > now.tv_sec || (next.tv_sec == now.tv_sec && next.tv_nsec > now.tv_nsec)) {
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
        now = next;
    }
    next.tv_sec = now.tv_sec + (now.tv_nsec + pace * 1000) / 1000000000;
    next.tv_nsec = (now.tv_nsec + pace * 1000) % 1000000000;
}

static uint32_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

static unsigned button_code(int button)
{
    return button == 3 ? BTN_RIGHT : button == 2 ? BTN_MIDDLE : BTN_LEFT;
}

/* Linux input codes of the keys the tests type. */
static int key_code(const char *name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    static const int letter_codes[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (strlen(name) == 1 && isalpha((unsigned char)name[0]))
        return letter_codes[strchr(letters, tolower((unsigned char)name[0])) - letters];
    if (strcmp(name, "Escape") == 0)
        return 1;
    if (strcmp(name, "Return") == 0)
        return 28;
    if (strcmp(name, "Menu") == 0)
        return 127;
    return -1;
}

static int send_keymap(struct zwp_virtual_keyboard_v1 *keyboard)
{
    const size_t size = sizeof keymap;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, keymap, size) != (ssize_t)size)
        return -1;
    zwp_virtual_keyboard_v1_keymap(keyboard, 1 /* xkb v1 */, fd, (uint32_t)size);
    close(fd);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 3) {
        width = (unsigned)atoi(argv[1]);
        height = (unsigned)atoi(argv[2]);
    }
    struct wl_display *display = connect_and_bind("wlinput", &registry_listener);
    if (!display)
        return 1;
    if (!seat || !pointer_manager || !keyboard_manager) {
        fprintf(stderr, "wlinput: the compositor offers no virtual pointer or keyboard\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1 *pointer
        = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager, seat);
    struct zwp_virtual_keyboard_v1 *keyboard
        = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager, seat);
    if (send_keymap(keyboard) != 0) {
        perror("wlinput: keymap");
        return 1;
    }
    wl_display_roundtrip(display);

    char line[256];
    long pace = 0;
    while (fgets(line, sizeof line, stdin)) {
        char word[32] = "", name[32] = "";
        int x = 0, y = 0, button = 0;
        if (sscanf(line, "%31s", word) != 1)
            continue;
        if (strcmp(word, "mousemove") == 0 && sscanf(line, "%*s %d %d", &x, &y) == 2) {
            if (pace > 0)
                keep_pace(pace);
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y,
                                                    width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if ((strcmp(word, "mousedown") == 0 || strcmp(word, "mouseup") == 0
                    || strcmp(word, "click") == 0)
                   && sscanf(line, "%*s %d", &button) == 1) {
            if (strcmp(word, "mouseup") != 0) {
                zwlr_virtual_pointer_v1_button(pointer, now_ms(), button_code(button), 1);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
            if (strcmp(word, "mousedown") != 0) {
                zwlr_virtual_pointer_v1_button(pointer, now_ms(), button_code(button), 0);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else if (strcmp(word, "key") == 0 && sscanf(line, "%*s %31s", name) == 1
                   && key_code(name) >= 0) {
            zwp_virtual_keyboard_v1_key(keyboard, now_ms(), (uint32_t)key_code(name), 1);
            zwp_virtual_keyboard_v1_key(keyboard, now_ms(), (uint32_t)key_code(name), 0);
        } else if (strcmp(word, "pace") == 0 && sscanf(line, "%*s %ld", &pace) == 1) {
            continue;
        } else if (strcmp(word, "extents") == 0
                   && sscanf(line, "%*s %u %u", &width, &height) == 2) {
            continue;
        } else if (strcmp(word, "sync") == 0) {
            if (wl_display_roundtrip(display) < 0)
                return 1;
            puts("ok");
            fflush(stdout);
            continue;
        } else {
            fprintf(stderr, "wlinput: cannot do: %s", line);
            return 2;
        }
        if (flush_all(display) < 0)
            return 1;
    }
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
