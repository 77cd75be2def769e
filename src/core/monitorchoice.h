// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringView>

namespace tirvane {

// A monitor by the name the desktop gives it (HDMI-1, eDP-1), and where it lies in the
// toolkit's logical pixels.
struct NamedMonitor {
    QString name;
    QRect geometry;
};

// The window's normal rectangle once the toolkit's window geometry has moved or resized it.
// The geometry is spelled as on X11, WxH+X+Y, with the size or the offset left out at will; an
// offset after a minus counts from the right or bottom edge of the whole desktop. What cannot
// be read ends the reading there, as the toolkit reads it, and leaves the rest as it was.
QRect normalRectangle(const QRect &normal, QStringView geometry, const QRect &desktop);

// Index of the monitor the window is to cover: the one with the given name, or, with no name,
// the one that holds the normal rectangle. -1 when no monitor has that name, or there is none.
qsizetype chosenMonitor(const QString &name, const QRect &normal,
                        const QList<NamedMonitor> &monitors);

// The monitors as the toolkit lists them, each renamed as the desktop names the monitor whose
// top-left corner lies at the same place. Through Xwayland the toolkit sees Xwayland's own
// names (XWAYLAND0), which are not the ones the user knows; one the desktop lists nowhere there
// keeps its name.
QList<NamedMonitor> withDesktopNames(QList<NamedMonitor> monitors,
                                     const QList<NamedMonitor> &desktop);

// The one line that tells the user no monitor has the name asked for, and which there are.
QString unknownMonitorMessage(const QString &name, const QList<NamedMonitor> &monitors);

} // namespace tirvane
