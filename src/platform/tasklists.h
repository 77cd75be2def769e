// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

class QWidget;

namespace tirvane {

// Asks the desktop to leave the window out of its task bars and pagers. The window covers the
// screen for as long as the program runs and ends with it; a task-bar button of its own would
// only show through it, or change a panel it is meant to leave as it was. On X11 this must
// come before the window is first shown: the toolkit then adds its own states to these, while
// afterwards the window manager keeps the property. Elsewhere it does nothing.
void leaveOutOfTaskLists(QWidget &window);

} // namespace tirvane
