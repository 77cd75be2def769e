// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "chosenscreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace tirvane {

namespace {

// The rectangle the window would have if it were not maximised: it picks the monitor.
constexpr QRect normalRect {220, 205, 696, 480};

} // namespace

QScreen *chosenScreen(const QString &name, const QString &geometry,
                      const QList<NamedMonitor> &desktopNames, QString *problem)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<NamedMonitor> monitors;
    QRect desktop;
    for (const QScreen *screen : screens) {
        monitors.append({screen->name(), screen->geometry()});
        desktop |= screen->geometry();
    }
    monitors = withDesktopNames(monitors, desktopNames);
    const qsizetype index
        = chosenMonitor(name, normalRectangle(normalRect, geometry, desktop), monitors);
    if (index >= 0)
        return screens[index];
    if (problem)
        *problem = name.isEmpty() ? QStringLiteral("no monitor to cover")
                                  : unknownMonitorMessage(name, monitors);
    return nullptr;
}

} // namespace tirvane
