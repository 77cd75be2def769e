// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "formdescription.h"

#include "form1.h"

namespace tirvane {

namespace {

// clang-format off
constexpr ActionRow actions[] = {
    // Action        Caption                   OnExecute
    {"ActColor",   u"他の色の選択 (&C)",       &TForm1::ActColorExecute},
    {"ActClose",   u"終  了 (&X)",             &TForm1::ActCloseExecute},
    {"ActWide",    u"太い(&W)",                &TForm1::ActWideExecute},
    {"ActMidle",   u"普通 (&M)",               &TForm1::ActMidleExecute},
    {"ActNarrow",  u"細い (&N)",               &TForm1::ActNarrowExecute},
    {"ActSW",      u"極太 (&B)",               &TForm1::ActSWExecute},
    {"ActBlack",   u"黒",                      &TForm1::ActBlackExecute},
    {"ActRed",     u"赤",                      &TForm1::ActRedExecute},
    {"ActYellow",  u"黄",                      &TForm1::ActYellowExecute},
    {"ActFuchsia", u"紫",                      &TForm1::ActFuchsiaExecute},
    {"ActWhite",   u"白",                      &TForm1::ActWhiteExecute},
    {"ActLime",    u"黄緑",                    &TForm1::ActLimeExecute},
    {"ActAqua",    u"水色",                    &TForm1::ActAquaExecute},
};

// Order matters: buildPopupMenu adds items as it reads the rows and looks up each parent among the
// menus made so far, so a submenu's row must stand above the rows that name it. A row with a
// caption other than the separator's and no action becomes a submenu, as N4 and WSize do. A null
// caption borrows the action's: B1 shows ActSW's text, while N1 keeps its own. Action names must
// match actionTable exactly, and images are indices from swatchTable, so N6 with 28 shows the
// clRed swatch.
constexpr MenuRow menu[] = {
    // Item     Parent     Caption           Action        Image
    {"N4",     topLevel,  u"色の選択",       nullptr,      -1},
    {"N6",     "N4",      nullptr,           "ActRed",     28},
    {"N7",     "N4",      nullptr,           "ActFuchsia", 26},
    {"N8",     "N4",      nullptr,           "ActYellow",  30},
    {"N9",     "N4",      nullptr,           "ActLime",    27},
    {"N10",    "N4",      nullptr,           "ActAqua",    31},
    {"N11",    "N4",      nullptr,           "ActWhite",   29},
    {"N12",    "N4",      nullptr,           "ActBlack",   24},
    {"N13",    "N4",      separator,         nullptr,      -1},
    {"C1",     "N4",      nullptr,           "ActColor",   -1},
    {"N3",     topLevel,  separator,         nullptr,      -1},
    {"WSize",  topLevel,  u"線の太さ",       nullptr,      -1},
    {"B1",     "WSize",   nullptr,           "ActSW",      -1},
    {"N1",     "WSize",   u"太い (&W)",      "ActWide",    -1},
    {"M1",     "WSize",   nullptr,           "ActMidle",   -1},
    {"N5",     "WSize",   nullptr,           "ActNarrow",  -1},
    {"N2",     topLevel,  separator,         nullptr,      -1},
    {"X1",     topLevel,  nullptr,           "ActClose",   -1},
};

// The swatches the colour items show; the list's other pictures are not carried.
constexpr SwatchRow swatches[] = {
    // Index  Colour
    {24,     clBlack},
    {25,     0xFF0000},  // blue
    {26,     clFuchsia},
    {27,     clLime},
    {28,     clRed},
    {29,     clWhite},
    {30,     clYellow},
    {31,     clAqua},
};
// clang-format on

} // namespace

// The spans returned here view constant arrays with static storage, so they stay valid for the
// whole run. Rows may be reordered freely, since the menu finds actions by name.
std::span<const ActionRow> actionTable() { return actions; }
// Siblings appear in the menu in the order of their rows.
std::span<const MenuRow> menuTable() { return menu; }
// The highest index, 31, gives TImageList 32 entries, of which 0 to 23 stay empty. Index 25 is
// filled though no menu row uses it.
std::span<const SwatchRow> swatchTable() { return swatches; }

} // namespace tirvane
