// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringList>

namespace tirvane {

// What the words after the program's name ask for. The program's own options are --help,
// --version and --monitor; the toolkit's own options pass through to it, except its window
// geometry, which places the window's normal rectangle and so picks the monitor to cover.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    enum class Problem { None, UnknownOption, UnexpectedArgument, MissingValue };

    Action action = Action::Run;
    Problem problem = Problem::None;
    // The word the problem is about, as it was typed.
    QString word;
    // The monitor asked for by name; empty for the one that holds the normal rectangle.
    QString monitor;
    // The toolkit's window geometry (WxH+X+Y) as typed, the last one given; empty when none.
    QString windowGeometry;
    // Positions in the words of those the program takes for itself: the toolkit must not see
    // them, or it would also move the window by the geometry and leave it partly covering.
    QList<qsizetype> ownWords;
};

// Reads the words left to right; the first that asks for help, the version or is wrong
// decides. Nothing here needs a display, so it can answer before any window system is asked.
CommandLine readCommandLine(const QStringList &words);

} // namespace tirvane
