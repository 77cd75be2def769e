// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "tcolor.h"

#include <span>

namespace tirvane {

class TForm1;

// The main window's form: its commands, its menu tree and its images, as plain tables.

struct ActionRow {
    const char *name;
    const char16_t *caption;
    void (TForm1::*onExecute)();
};

// The window's own text; no title bar shows it.
inline constexpr const char16_t *formCaption = u"\u3000Tirvane\u3000\u3000Ostrelka";

inline constexpr const char *topLevel = "PopupMenu1";
inline constexpr const char16_t *separator = u"-";

struct MenuRow {
    const char *name;
    const char *parent; // topLevel, or the item whose submenu holds this one
    const char16_t *caption; // nullptr: the action's caption
    const char *action; // nullptr: none
    int image; // index in the image list, -1: none
};

struct SwatchRow {
    int index;
    TColor color;
};

std::span<const ActionRow> actionTable();
std::span<const MenuRow> menuTable();
std::span<const SwatchRow> swatchTable();

} // namespace tirvane
