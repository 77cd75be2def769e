// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "commandlinereply.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace tirvane {

namespace {

// Turns the program's arguments into a decision and, unless that decision is to run, into terminal
// output and an exit status. commandLineOf decodes the words and has readCommandLine judge them;
// the CommandLine it returns is what replyToCommandLine answers and what toolkitArguments uses to
// drop the program's own words. The functions keep no state between calls.
const char usage[]
    = "Usage: tirvane [--help | --version] [--monitor NAME] [Qt option]...\n"
      "Draw straight onto the desktop: Tirvane covers the screen with a window that\n"
      "shows what lies beneath it. Hold the left mouse button and move to leave a trail\n"
      "of squares; right-click, press the menu key or Shift+F10 for colours, sizes and\n"
      "exit. Nothing is saved.\n"
      "\n"
      "  -h, --help          print this help and exit\n"
      "      --version       print the name and version and exit\n"
      "      --monitor NAME  cover the monitor the desktop names NAME (as xrandr\n"
      "                      --listmonitors or swaymsg -t get_outputs shows it)\n"
      "\n"
      "Without --monitor it covers the monitor that holds its normal window; Qt's\n"
      "-qwindowgeometry WxH+X+Y moves that window, and the monitor that holds most\n"
      "of it is covered.\n"
      "Qt's other options pass through to it, such as -platform NAME, -display DISPLAY,\n"
      "-style STYLE and -platformtheme NAME.\n"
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
    // Reached when an error carries no particular problem, so the user still gets a message.
    return QStringLiteral("cannot read the command line");
}

} // namespace

CommandLine commandLineOf(int argc, char **argv)
{
    QStringList words;
    // The program's name is skipped, so word 0 is argv[1]; toolkitArguments undoes this shift.
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    return readCommandLine(words);
}

std::vector<char *> toolkitArguments(int argc, char **argv, const CommandLine &decided)
{
    std::vector<char *> kept;
    // ownWords counts from the first word after the program's name, hence i - 1: if it holds 0 and
    // 1, argv[1] and argv[2] are dropped. argv[0] stays whatever the list holds.
    for (int i = 0; i < argc; ++i)
        if (i == 0 || !decided.ownWords.contains(i - 1))
            kept.push_back(argv[i]);
    // The null pointer makes the vector one longer than the argument count.
    kept.push_back(nullptr);
    return kept;
}

std::optional<int> replyToCommandLine(const CommandLine &decided)
{
    switch (decided.action) {
    case CommandLine::Action::Run:
        // No value means carry on, which keeps it distinct from status 0 after help or version.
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
