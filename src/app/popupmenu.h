// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "formdescription.h"

#include <span>

class QMenu;
class QObject;
class QWidget;

namespace tirvane {

class TImageList;

// Builds the popup menu from its table. Each item runs its action, found by name among
// actionList's children; access keys are given to each level just before it first shows.
QMenu *buildPopupMenu(std::span<const MenuRow> rows, const QObject &actionList,
                      const TImageList &images, QWidget *owner);

} // namespace tirvane
