// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "commandline.h"

#include <QTest>

using namespace tirvane;

using Action = CommandLine::Action;
using Problem = CommandLine::Problem;

// Checks readCommandLine, which decides whether to run, show help, show the version or report an
// error, and picks out the options the program keeps for itself. The rows of decision cover the
// outcome and the word to report; those of ownOptions cover the monitor, the window geometry and
// the indexes of the words not meant for the toolkit. Words are judged from left to right, and the
// first that asks for help or the version, or is wrong, settles the outcome. The list starts after
// the program's name, so index 0 is the first option.
class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decision_data();
    void decision();
    void ownOptions_data();
    void ownOptions();
};

void TestCommandLine::decision_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<Action>("action");
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<QString>("word");

    // The defaults serve the rows without an error, which thereby also check that no problem and
    // no word are reported.
    const auto row = [](const char *name, std::initializer_list<const char *> words, Action action,
                        Problem problem = Problem::None, const char *word = "") {
        QStringList list;
        for (const char *text : words)
            list.append(QString::fromUtf8(text));
        QTest::newRow(name) << list << action << problem << QString::fromUtf8(word);
    };
    const auto run = Action::Run;
    const auto error = Action::Error;

    row("no words: the window as ever", {}, run);
    row("--help", {"--help"}, Action::Help);
    row("-h", {"-h"}, Action::Help);
    row("--version", {"--version"}, Action::Version);
    // xcb has to be consumed as the value of -platform; otherwise it would be an unexpected
    // argument and --help would never be reached.
    row("help after a toolkit option", {"-platform", "xcb", "--help"}, Action::Help);
    row("the first of help and version decides", {"--version", "--help"}, Action::Version);
    // Reading ends at --help, so --bogus is not judged.
    row("help before a wrong word still helps", {"--help", "--bogus"}, Action::Help);
    row("a wrong word before help is the answer", {"--bogus", "--help"}, error,
        Problem::UnknownOption, "--bogus");

    row("unknown long option", {"--bogus"}, error, Problem::UnknownOption, "--bogus");
    row("unknown short option", {"-x"}, error, Problem::UnknownOption, "-x");
    row("-help is no spelling of help", {"-help"}, error, Problem::UnknownOption, "-help");
    row("-v is no spelling of version", {"-v"}, error, Problem::UnknownOption, "-v");
    row("--version=2 takes no value", {"--version=2"}, error, Problem::UnknownOption,
        "--version=2");
    row("a file name", {"picture.png"}, error, Problem::UnexpectedArgument, "picture.png");
    row("a lone dash", {"-"}, error, Problem::UnexpectedArgument, "-");
    // The reported word is itself empty here, so only the problem tells this row from one without
    // an error.
    row("an empty word", {""}, error, Problem::UnexpectedArgument, "");
    // After --, the word --help is a plain argument and no longer a request.
    row("a word after --", {"--", "--help"}, error, Problem::UnexpectedArgument, "--help");
    row("-- alone ends nothing", {"--"}, run);
    row("a word after a toolkit option's value", {"-platform", "xcb", "extra"}, error,
        Problem::UnexpectedArgument, "extra");

    row("-platform with its value", {"-platform", "xcb"}, run);
    row("--platform with its value", {"--platform", "wayland"}, run);
    row("-display with its value", {"-display", ":1"}, run);
    row("-platformtheme, -style and -qwindowgeometry",
        {"-platformtheme", "gtk3", "-style", "fusion", "-qwindowgeometry", "640x480+0+0"}, run);
    row("values glued with =", {"-style=fusion", "--stylesheet=a.qss", "-qmljsdebugger=port:1"},
        run);
    // The word after -geometry is its value whatever it starts with; read as an option, -0-0 would
    // be unknown.
    row("a value that starts with a dash", {"-geometry", "-0-0"}, run);
    row("options without a value",
        {"-reverse", "--widgetcount", "-nograb", "-dograb", "-testability"}, run);
    row("X11 names and titles",
        {"-name", "n", "-title", "t", "-icon", "i", "-visual", "0x21", "-session", "s"}, run);
    row("plugin folders and plugins",
        {"-platformpluginpath", "/p", "-plugin", "evdevtouch", "-qwindowicon", "i.png",
         "-qwindowtitle", "T"},
        run);
    row("-platform without its value", {"-platform"}, error, Problem::MissingValue, "-platform");
    // -reverse takes no value, so --display is the last word and lacks one. It is reported with
    // both dashes, as typed.
    row("--display without its value", {"-reverse", "--display"}, error, Problem::MissingValue,
        "--display");
    // A value glued with = works for -style but not for -platform, so the whole word is reported
    // as unknown.
    row("-platform=xcb is not the toolkit's spelling", {"-platform=xcb"}, error,
        Problem::UnknownOption, "-platform=xcb");
    row("three dashes", {"---platform", "xcb"}, error, Problem::UnknownOption, "---platform");

    row("--monitor with its name", {"--monitor", "HDMI-1"}, run);
    row("--monitor=NAME", {"--monitor=HDMI-1"}, run);
    row("--monitor without its name", {"--monitor"}, error, Problem::MissingValue, "--monitor");
    // The option is recognised but the name is empty, so the problem is a missing value and not an
    // unknown option.
    row("--monitor= with an empty name", {"--monitor="}, error, Problem::MissingValue,
        "--monitor=");
    // The empty word is not skipped in search of a name: -reverse must not become the monitor.
    row("--monitor with an empty word", {"--monitor", "", "-reverse"}, error, Problem::MissingValue,
        "--monitor");
    row("-monitor is no spelling of it", {"-monitor", "HDMI-1"}, error, Problem::UnknownOption,
        "-monitor");
    // Comparing only the start of the word would take this for --monitor.
    row("--monitors is another option", {"--monitors"}, error, Problem::UnknownOption,
        "--monitors");
    row("help after --monitor still helps", {"--monitor", "HDMI-1", "--help"}, Action::Help);
    row("a second word after the monitor's name", {"--monitor", "HDMI-1", "HDMI-2"}, error,
        Problem::UnexpectedArgument, "HDMI-2");
}

void TestCommandLine::decision()
{
    QFETCH(QStringList, words);
    QFETCH(Action, action);
    QFETCH(Problem, problem);
    QFETCH(QString, word);

    const CommandLine decided = readCommandLine(words);
    QCOMPARE(decided.action, action);
    QCOMPARE(decided.problem, problem);
    QCOMPARE(decided.word, word);
}

void TestCommandLine::ownOptions_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("monitor");
    QTest::addColumn<QString>("windowGeometry");
    QTest::addColumn<QList<qsizetype>>("ownWords");

    // own lists the indexes in words that the program takes, values included.
    const auto row = [](const char *name, std::initializer_list<const char *> words,
                        const char *monitor, const char *geometry, QList<qsizetype> own) {
        QStringList list;
        for (const char *text : words)
            list.append(QString::fromUtf8(text));
        QTest::newRow(name) << list << QString::fromUtf8(monitor) << QString::fromUtf8(geometry)
                            << own;
    };

    row("nothing asked: the default monitor", {}, "", "", {});
    row("toolkit options stay the toolkit's", {"-platform", "xcb", "-style", "fusion"}, "", "", {});
    row("a monitor by name", {"--monitor", "HDMI-1"}, "HDMI-1", "", {0, 1});
    // Index 0 is -reverse, which stays with the toolkit; a glued option takes up one index only.
    row("a monitor by name, glued", {"-reverse", "--monitor=DP-2"}, "DP-2", "", {1});
    // As the value of --monitor, --help is a name, so the action is still Run.
    row("a name that looks like an option", {"--monitor", "--help"}, "--help", "", {0, 1});
    // The first pair no longer counts, yet its indexes 0 and 1 are listed, so those words are kept
    // from the toolkit as well.
    row("the last monitor named wins", {"--monitor", "DP-1", "--monitor=DP-2"}, "DP-2", "",
        {0, 1, 2});
    row("the window geometry", {"-platform", "xcb", "-qwindowgeometry", "400x300+1500+100"}, "",
        "400x300+1500+100", {2, 3});
    row("the window geometry with two dashes", {"--qwindowgeometry", "+1500+0"}, "", "+1500+0",
        {0, 1});
    row("X11's spelling of the window geometry", {"-geometry", "-0-0"}, "", "-0-0", {0, 1});
    // Both spellings set the same value, so a later one replaces an earlier one of the other
    // spelling.
    row("the last geometry wins", {"-geometry", "+0+0", "-qwindowgeometry", "+1500+0"}, "",
        "+1500+0", {0, 1, 2, 3});
    row("a name and a geometry", {"-qwindowgeometry", "+1500+0", "--monitor", "eDP-1"}, "eDP-1",
        "+1500+0", {0, 1, 2, 3});
}

// What the program takes for itself; the toolkit is given only the other words.
void TestCommandLine::ownOptions()
{
    QFETCH(QStringList, words);
    QFETCH(QString, monitor);
    QFETCH(QString, windowGeometry);
    QFETCH(QList<qsizetype>, ownWords);

    const CommandLine decided = readCommandLine(words);
    // The rows here are valid command lines, so an error is caught before the options are
    // compared.
    QCOMPARE(decided.action, Action::Run);
    QCOMPARE(decided.monitor, monitor);
    QCOMPARE(decided.windowGeometry, windowGeometry);
    QCOMPARE(decided.ownWords, ownWords);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
