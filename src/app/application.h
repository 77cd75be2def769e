// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

namespace tirvane {

// Prepares the application object, names the program, creates the window and runs the event
// loop until the window closes. Returns the process's exit status.
int runApplication(int argc, char **argv);

// Names the program and sets it up once its application object exists.
void prepareApplication();

// The program icon, built into the program: reading it through the image-format plugins
// would load every one of them while the user waits for the window.
QImage programIcon();

// Points every settings store of the toolkit at nothing: the program reads and writes no
// settings, so no stored state of an earlier run or of another program reaches it.
void keepNoSettings();

} // namespace tirvane
