// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "commandline.h"

#include <array>

namespace tirvane {

namespace {

// Sorts the command line in one pass into words the program keeps, words it passes over for the
// toolkit, and the one word that ends the reading early. readCommandLine() tries the program's own
// options first and then the two tables of toolkit options, which tell it whether the next word is
// a value. Stepping over that value keeps it from being judged as an option itself. problem() and
// answer() each build a fresh result, so nothing gathered before the deciding word survives in it.
struct ToolkitOption {
    QLatin1StringView name;
    bool takesValue;
};

// The options the toolkit itself reads as it starts (application, widgets, X11 platform),
// spelled with one dash; it takes them with two dashes as well.
constexpr std::array toolkitOptions {
    ToolkitOption {QLatin1StringView("-platform"), true},
    ToolkitOption {QLatin1StringView("-platformpluginpath"), true},
    ToolkitOption {QLatin1StringView("-platformtheme"), true},
    ToolkitOption {QLatin1StringView("-plugin"), true},
    ToolkitOption {QLatin1StringView("-qwindowgeometry"), true},
    ToolkitOption {QLatin1StringView("-qwindowicon"), true},
    ToolkitOption {QLatin1StringView("-qwindowtitle"), true},
    ToolkitOption {QLatin1StringView("-session"), true},
    ToolkitOption {QLatin1StringView("-style"), true},
    ToolkitOption {QLatin1StringView("-stylesheet"), true},
    ToolkitOption {QLatin1StringView("-qmljsdebugger"), true},
    ToolkitOption {QLatin1StringView("-display"), true},
    ToolkitOption {QLatin1StringView("-geometry"), true},
    ToolkitOption {QLatin1StringView("-title"), true},
    ToolkitOption {QLatin1StringView("-icon"), true},
    ToolkitOption {QLatin1StringView("-name"), true},
    ToolkitOption {QLatin1StringView("-visual"), true},
    ToolkitOption {QLatin1StringView("-reverse"), false},
    ToolkitOption {QLatin1StringView("-widgetcount"), false},
    ToolkitOption {QLatin1StringView("-testability"), false},
    ToolkitOption {QLatin1StringView("-nograb"), false},
    ToolkitOption {QLatin1StringView("-dograb"), false},
};

// Options the toolkit also takes glued to their value.
constexpr std::array gluedToolkitOptions {
    QLatin1StringView("-style="),
    QLatin1StringView("-stylesheet="),
    QLatin1StringView("-qmljsdebugger="),
};

// Matches the whole word only. The pointer leads into the constant table, so it stays valid; null
// means the word is not in it.
const ToolkitOption *toolkitOption(QStringView word)
{
    for (const ToolkitOption &option : toolkitOptions)
        if (word == option.name)
            return &option;
    return nullptr;
}

bool isGluedToolkitOption(QStringView word)
{
    // The prefixes end in '=', so "-style=" does not match "-stylesheet=x". An empty value after
    // the '=' passes too.
    for (const QLatin1StringView prefix : gluedToolkitOptions)
        if (word.startsWith(prefix))
            return true;
    return false;
}

CommandLine problem(CommandLine::Problem kind, const QString &word)
{
    CommandLine decided;
    decided.action = CommandLine::Action::Error;
    decided.problem = kind;
    decided.word = word;
    return decided;
}

CommandLine answer(CommandLine::Action action)
{
    CommandLine decided;
    decided.action = action;
    return decided;
}

constexpr QLatin1StringView monitorOption("--monitor");
constexpr QLatin1StringView gluedMonitorOption("--monitor=");

// The toolkit's spellings of the window geometry: -geometry is the X11 one, which Qt reads on
// X11 only; here it means the same everywhere.
bool isWindowGeometry(QStringView oneDash)
{
    return oneDash == QLatin1String("-qwindowgeometry") || oneDash == QLatin1String("-geometry");
}

} // namespace

CommandLine readCommandLine(const QStringList &words)
{
    CommandLine decided;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        // After "--" every further word is refused, even "--help" or a second "--". A lone "-"
        // counts as an argument, not as an option.
        if (optionsEnded || !word.startsWith(u'-') || word == QLatin1String("-"))
            return problem(CommandLine::Problem::UnexpectedArgument, word);
        if (word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (word == QLatin1String("-h") || word == QLatin1String("--help"))
            return answer(CommandLine::Action::Help);
        if (word == QLatin1String("--version"))
            return answer(CommandLine::Action::Version);
        if (word == monitorOption || word.startsWith(gluedMonitorOption)) {
            const bool glued = word != monitorOption;
            decided.ownWords.append(i);
            // A separate value is the next word whatever it looks like: "--monitor --help" asks
            // for a monitor named "--help".
            if (!glued && ++i == words.size())
                return problem(CommandLine::Problem::MissingValue, word);
            // A monitor with no name is none the user could mean.
            decided.monitor = glued ? word.mid(gluedMonitorOption.size()) : words.at(i);
            if (decided.monitor.isEmpty())
                return problem(CommandLine::Problem::MissingValue, word);
            // i stands on the value by now, so "--monitor eDP-1" at the start records positions 0
            // and 1; a glued value has only the one recorded above.
            if (!glued)
                decided.ownWords.append(i);
            continue;
        }

        // Drops one of two dashes, so that the tables need a single spelling: "--style" is looked
        // up as "-style". The view borrows the text of word, which the list keeps alive.
        const QStringView oneDash
            = word.startsWith(QLatin1String("--")) ? QStringView(word).mid(1) : QStringView(word);
        // The value sits in the same word, so no further word is skipped. The exact lookup below
        // would not find "-style=x" and would make it an unknown option.
        if (isGluedToolkitOption(oneDash))
            continue;
        const ToolkitOption *option = toolkitOption(oneDash);
        if (!option)
            return problem(CommandLine::Problem::UnknownOption, word);
        // Moves on to the value, so the next round starts after it; an option that is the last
        // word has none.
        if (option->takesValue && ++i == words.size())
            return problem(CommandLine::Problem::MissingValue, word);
        // Both spellings take a value in the table, so i is on the value and i - 1 on the option.
        // A later geometry replaces the text, but the positions of every one given stay in
        // ownWords.
        if (isWindowGeometry(oneDash)) {
            decided.windowGeometry = words.at(i);
            decided.ownWords.append({i - 1, i});
        }
    }
    return decided;
}

} // namespace tirvane
