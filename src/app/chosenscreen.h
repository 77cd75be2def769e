// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "monitorchoice.h"

#include <QList>
#include <QString>

class QScreen;

namespace tirvane {

// The monitor the window is to cover: the one named `name` (as the desktop names it), or, with
// no name, the one that holds the window's normal rectangle once the toolkit's window geometry
// (WxH+X+Y, or empty) has moved it. A monitor at the place of one of desktopNames goes by that
// name (see withDesktopNames). nullptr when no monitor has that name, or there is none;
// `problem` then says so in one line for the user.
QScreen *chosenScreen(const QString &name, const QString &geometry,
                      const QList<NamedMonitor> &desktopNames = {}, QString *problem = nullptr);

} // namespace tirvane
