// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "commandlinereply.h"

#include "commandline.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace tirvane {

namespace {

// The status of a command line that cannot be obeyed, as the shell's own tools use it.
constexpr int usageError = 2;

const char usage[]
    = "Usage: tirvane [--help | --version] [Qt option]...\n"
      "Draw straight onto the desktop: Tirvane covers the screen with a window that\n"
      "shows what lies beneath it. Hold the left mouse button and move to leave a trail\n"
      "of squares; right-click, press the menu key or Shift+F10 for colours, sizes and\n"
      "exit. Nothing is saved.\n"
      "\n"
      "  -h, --help     print this help and exit\n"
      "      --version  print the name and version and exit\n"
      "\n"
      "Qt's own options pass through to it, such as -platform NAME, -display DISPLAY,\n"
      "-style STYLE, -platformtheme NAME and -qwindowgeometry WxH+X+Y.\n"
      "The manual page tirvane(1) tells more.\n";

QString complaint(const CommandLine &decided)
{
    switch (decided.problem) {
    case CommandLine::Problem::UnknownOption:
        return QStringLiteral("unknown option '%1'").arg(decided.word);
    case CommandLine::Problem::UnexpectedArgument:
        return QStringLiteral("unexpected argument '%1'").arg(decided.word);
    case CommandLine::Problem::MissingValue:
        return QStringLiteral("option '%1' needs a value").arg(decided.word);
    case CommandLine::Problem::None:
        break;
    }
    return QStringLiteral("cannot read the command line");
}

} // namespace

std::optional<int> replyToCommandLine(int argc, char **argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));

    const CommandLine decided = readCommandLine(words);
    switch (decided.action) {
    case CommandLine::Action::Run:
        return std::nullopt;
    case CommandLine::Action::Help:
        std::fputs(usage, stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs("tirvane " TIRVANE_VERSION "\n", stdout);
        return 0;
    case CommandLine::Action::Error:
        break;
    }
    std::fprintf(stderr, "tirvane: %s; try 'tirvane --help'\n", qPrintable(complaint(decided)));
    return usageError;
}

} // namespace tirvane
