// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringList>

namespace tirvane {

// What the words after the program's name ask for. The program takes no arguments of its own
// beyond --help and --version; the toolkit's own options pass through to it untouched.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    enum class Problem { None, UnknownOption, UnexpectedArgument, MissingValue };

    Action action = Action::Run;
    Problem problem = Problem::None;
    // The word the problem is about, as it was typed.
    QString word;
};

// Reads the words left to right; the first that asks for help, the version or is wrong
// decides. Nothing here needs a display, so it can answer before any window system is asked.
CommandLine readCommandLine(const QStringList &words);

} // namespace tirvane
