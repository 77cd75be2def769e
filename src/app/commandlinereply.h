// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "commandline.h"

#include <optional>
#include <vector>

namespace tirvane {

// What the words after the program's name ask for.
CommandLine commandLineOf(int argc, char **argv);

// Answers --help, --version and a wrong command line on the terminal and gives the exit
// status to end with; nothing when the window is to start. Needs no display and no
// application object.
std::optional<int> replyToCommandLine(const CommandLine &decided);

// The status of a command line that cannot be obeyed, as the shell's own tools use it: a
// monitor named that is not there is one too.
constexpr int usageError = 2;

// The program's name and the words for the toolkit, without those the program takes for
// itself, ending with a null pointer as the toolkit expects; they point into argv.
std::vector<char *> toolkitArguments(int argc, char **argv, const CommandLine &decided);

} // namespace tirvane
