// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tirvane {

// Index of the monitor that holds most of rect (the nearest one when none overlaps it), or -1
// when there are no monitors.
qsizetype monitorHolding(const QRect &rect, const QList<QRect> &monitors);

// Top-left corner for a dialog of the given size: centred across the area, with one third of
// the free height above it and two thirds below.
QPoint dialogPosition(const QRect &area, const QSize &dialog);

} // namespace tirvane
