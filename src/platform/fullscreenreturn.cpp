// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "fullscreenreturn.h"

#ifdef TIRVANE_HAVE_WAYLAND
#include "display.h"
#include "foreigntoplevel-client-protocol.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>
#include <wayland-client.h>

namespace tirvane {

namespace {

// One window of the compositor's, as it last reported it.
struct Toplevel {
    // Owned by the Connection: its destructor destroys the handle, of closed windows too.
    zwlr_foreign_toplevel_handle_v1 *handle = nullptr;
    // The output last entered and not left since; null when there is none, which leaves the choice
    // to the compositor when full screen is asked for.
    wl_output *output = nullptr;
    bool fullScreen = false;
    bool closed = false;
    // Full screen when the program started: to be given back at its end.
    bool remembered = false;
};

} // namespace

struct FullScreenReturn::Connection {
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    zwlr_foreign_toplevel_manager_v1 *manager = nullptr;
    std::vector<wl_output *> outputs;
    // Stays put as it grows: the listeners hold on to its elements.
    std::deque<Toplevel> toplevels;
    // The compositor reports every change of every window while the program runs: read as it
    // comes, so that nothing piles up in the socket.
    std::unique_ptr<QSocketNotifier> reader;

    // The order matters: the notifier goes first, as it watches the display's descriptor, and the
    // display last, as every other object here was made on its connection. Each null check covers
    // a constructor that gave up half-way.
    ~Connection()
    {
        reader.reset();
        for (const Toplevel &toplevel : toplevels)
            zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
        if (manager)
            zwlr_foreign_toplevel_manager_v1_stop(manager);
        for (wl_output *output : outputs)
            wl_output_destroy(output);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
};

namespace {

// Handlers with nothing to do must still exist: libwayland calls through the listener table and
// aborts the program on a null entry.
void onTitle(void *, zwlr_foreign_toplevel_handle_v1 *, const char *) { }
void onAppId(void *, zwlr_foreign_toplevel_handle_v1 *, const char *) { }

void onOutputEnter(void *data, zwlr_foreign_toplevel_handle_v1 *, wl_output *output)
{
    static_cast<Toplevel *>(data)->output = output;
}

void onOutputLeave(void *data, zwlr_foreign_toplevel_handle_v1 *, wl_output *output)
{
    auto *toplevel = static_cast<Toplevel *>(data);
    // A window moved from A to B may report entering B before leaving A; the late leave of A must
    // not wipe out B.
    if (toplevel->output == output)
        toplevel->output = nullptr;
}

void onState(void *data, zwlr_foreign_toplevel_handle_v1 *, wl_array *states)
{
    // The array holds packed 32-bit values and counts its size in bytes: size 8 means two states.
    // Every event carries the complete list, so a list without the full-screen value, or an empty
    // one, sets fullScreen back to false.
    const auto *first = static_cast<const std::uint32_t *>(states->data);
    const auto *last = first + states->size / sizeof(std::uint32_t);
    static_cast<Toplevel *>(data)->fullScreen
        = std::find(first, last, std::uint32_t(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN))
        != last;
}

// The fields are taken over event by event and looked at only after a round trip, so the end of a
// batch needs no handling.
void onDone(void *, zwlr_foreign_toplevel_handle_v1 *) { }

void onClosed(void *data, zwlr_foreign_toplevel_handle_v1 *)
{
    // Only marked: the element and its handle must outlive this event, since the destructor still
    // goes over all of them.
    static_cast<Toplevel *>(data)->closed = true;
}

const zwlr_foreign_toplevel_handle_v1_listener toplevelListener {
    onTitle, onAppId, onOutputEnter, onOutputLeave, onState, onDone, onClosed};

void onToplevel(void *data, zwlr_foreign_toplevel_manager_v1 *,
                zwlr_foreign_toplevel_handle_v1 *handle)
{
    auto *connection = static_cast<FullScreenReturn::Connection *>(data);
    Toplevel &toplevel = connection->toplevels.emplace_back();
    toplevel.handle = handle;
    // Attached right away, before the handle's first events are dispatched, so no state is missed.
    // The listener gets the element's own address.
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &toplevelListener, &toplevel);
}

void onFinished(void *data, zwlr_foreign_toplevel_manager_v1 *manager)
{
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    // Null tells the destructor not to stop a manager already destroyed, and giveBack() that
    // nothing can be asked any more.
    static_cast<FullScreenReturn::Connection *>(data)->manager = nullptr;
}

const zwlr_foreign_toplevel_manager_v1_listener managerListener {onToplevel, onFinished};

void onGlobal(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
              std::uint32_t version)
{
    auto *connection = static_cast<FullScreenReturn::Connection *>(data);
    // Bound without a listener: the compositor names an output in a window's enter event only to a
    // client that has bound it.
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        connection->outputs.push_back(
            static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 1)));
    } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0
               && version >= 2 && !connection->manager) {
        // Version 2 reports full screen and lets a program ask for it.
        connection->manager = static_cast<zwlr_foreign_toplevel_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, 2));
        zwlr_foreign_toplevel_manager_v1_add_listener(connection->manager, &managerListener,
                                                      connection);
    }
}

void onGlobalRemoved(void *, wl_registry *, std::uint32_t) { }

const wl_registry_listener registryListener {onGlobal, onGlobalRemoved};

} // namespace

FullScreenReturn::FullScreenReturn()
{
    if (!onWayland())
        return;
    auto connection = std::make_unique<Connection>();
    connection->display = wl_display_connect(nullptr);
    if (!connection->display)
        return;
    connection->registry = wl_display_get_registry(connection->display);
    wl_registry_add_listener(connection->registry, &registryListener, connection.get());
    // The globals, then the windows there are, then each window's state.
    for (int trip = 0; trip < 3; ++trip)
        wl_display_roundtrip(connection->display);
    // The half-made connection closes itself here, and m_connection stays null, which makes
    // giveBack() do nothing.
    if (!connection->manager)
        return;
    // Taken once: a window that opens or goes full screen later keeps remembered false and is left
    // alone at the end.
    for (Toplevel &toplevel : connection->toplevels)
        toplevel.remembered = toplevel.fullScreen && !toplevel.closed;
    // Moving the unique_ptr leaves the Connection where it is, so this pointer, like the one the
    // listeners hold, stays good. The notifier belongs to the Connection, so the lambda cannot
    // outlive it.
    Connection *raw = connection.get();
    connection->reader
        = std::make_unique<QSocketNotifier>(wl_display_get_fd(raw->display), QSocketNotifier::Read);
    QObject::connect(raw->reader.get(), &QSocketNotifier::activated, raw->reader.get(), [raw] {
        // A broken connection stays readable, so without this the notifier would fire without end.
        if (wl_display_dispatch(raw->display) < 0)
            raw->reader->setEnabled(false);
    });
    m_connection = std::move(connection);
}

FullScreenReturn::~FullScreenReturn() = default;

void FullScreenReturn::giveBack()
{
    if (!m_connection || !m_connection->manager)
        return;
    wl_display *display = m_connection->display;
    // Brings every state up to now.
    if (wl_display_roundtrip(display) < 0)
        return;
    bool asked = false;
    for (const Toplevel &toplevel : m_connection->toplevels) {
        // A presentation full screen at the start and reported otherwise now is asked for; one
        // that kept full screen, or was closed, is skipped.
        if (toplevel.remembered && !toplevel.closed && !toplevel.fullScreen) {
            zwlr_foreign_toplevel_handle_v1_set_fullscreen(toplevel.handle, toplevel.output);
            asked = true;
        }
    }
    // Requests wait in a buffer of this process; the round trip sends them and returns once the
    // compositor has handled them, so the program may end right after.
    if (asked)
        wl_display_roundtrip(display);
}

} // namespace tirvane

#else

namespace tirvane {

// Empty, but defined: unique_ptr needs the complete type to destroy it.
struct FullScreenReturn::Connection { };

FullScreenReturn::FullScreenReturn() = default;
FullScreenReturn::~FullScreenReturn() = default;
void FullScreenReturn::giveBack() { }

} // namespace tirvane

#endif
