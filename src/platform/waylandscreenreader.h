// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "monitorchoice.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>

class QScreen;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct zwlr_screencopy_manager_v1;
struct zxdg_output_manager_v1;

namespace tirvane {

// Takes a picture of a Wayland output over a connection of its own, through the screen-copy
// protocol of wlroots compositors, and lists what the compositor offers. Qt offers no way to read
// the screen on Wayland, and those compositors show black, not the desktop, behind a full-screen
// window that lets it through.
class WaylandScreenReader {
public:
    WaylandScreenReader();
    ~WaylandScreenReader();
    WaylandScreenReader(const WaylandScreenReader &) = delete;
    WaylandScreenReader &operator=(const WaylandScreenReader &) = delete;

    // Whether the compositor lets this program read its outputs at all.
    bool canRead() const;
    // The interface names of the globals the compositor offers: they tell which one it is.
    const QStringList &globals() const { return m_globals; }
    // The output that shows screen, in its own pixels; null if the compositor refused.
    QImage read(const QScreen &screen);
    // The whole scale each output asks its clients to draw at, as the compositor tells it.
    QList<int> outputScales() const;
    // Each output by the name the desktop gives it, with its top-left corner in the desktop's
    // logical pixels (its size left empty).
    QList<NamedMonitor> outputPlaces() const;

    struct Output {
        wl_output *output = nullptr;
        QString name;
        QPoint position;
        int scale = 1;
    };

private:
    static void onGlobal(void *data, wl_registry *registry, std::uint32_t name,
                         const char *interface, std::uint32_t version);
    wl_output *outputShowing(const QScreen &screen) const;
    bool dispatchUntil(const bool &finished);

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_shm *m_shm = nullptr;
    zwlr_screencopy_manager_v1 *m_screencopy = nullptr;
    zxdg_output_manager_v1 *m_xdgOutputs = nullptr;
    // Stays put as it grows: the protocol's listeners hold on to its elements.
    std::deque<Output> m_outputs;
    QStringList m_globals;
};

} // namespace tirvane
