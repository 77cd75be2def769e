// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "coverwatch.h"

#include "display.h"

#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace tirvane {

CoverWatch::CoverWatch(QWidget &window, Qt::WindowState wanted)
    : QObject(&window)
    , m_window(window)
    , m_wanted(wanted)
{
    if (onWayland())
        window.installEventFilter(this);
}

bool CoverWatch::eventFilter(QObject *watched, QEvent *event)
{
    // A compositor configures the window as it likes, sometimes in several steps before it
    // makes it full-screen; by the time the user draws, it has settled.
    if (watched == &m_window && event->type() == QEvent::MouseButtonPress && !m_told
        && !(m_window.windowState() & m_wanted)) {
        m_told = true;
        std::fputs("tirvane: the Wayland compositor does not let the window cover the whole "
                   "screen; drawing in the area it gives\n",
                   stderr);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tirvane
