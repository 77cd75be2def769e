// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

/* Preloaded into the program: each time Qt's Wayland reading thread wakes from a wait, it
   sleeps 30 ms before going on, as on a busy machine where it is the last to get a core. The
   program must still end when asked, whichever thread gets there first. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <string.h>
#include <time.h>

typedef int (*cond_wait_fn)(pthread_cond_t *, pthread_mutex_t *);

int pthread_cond_wait(pthread_cond_t *cond, pthread_mutex_t *mutex)
{
    static cond_wait_fn real;
    if (!real) {
        /* POSIX's way from a symbol to a function: ISO C has no cast between the two. */
        void *symbol = dlvsym(RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2");
        memcpy(&real, &symbol, sizeof real);
    }
    const int result = real(cond, mutex);
    char name[16] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    /* Qt names the thread WaylandEventThread; the kernel keeps the first 15 characters. */
    if (strcmp(name, "WaylandEventThr") == 0) {
        const struct timespec late = {0, 30 * 1000 * 1000};
        pthread_mutex_unlock(mutex);
        nanosleep(&late, NULL);
        pthread_mutex_lock(mutex);
    }
    return result;
}
