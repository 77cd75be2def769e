// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>

namespace tirvane {

// Answers --help, --version and a wrong command line on the terminal and gives the exit
// status to end with; nothing when the window is to start. Needs no display and no
// application object.
std::optional<int> replyToCommandLine(int argc, char **argv);

} // namespace tirvane
