// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "monitorchoice.h"

#include <QTest>

using namespace tirvane;

namespace {

// The window's own normal rectangle, on the left of the desks below.
constexpr QRect normal {220, 205, 696, 480};

// A laptop on the left and a projector on its right, and the desktop they make together.
const QList<NamedMonitor> laptopAndProjector {{QStringLiteral("eDP-1"), {0, 0, 1280, 800}},
                                              {QStringLiteral("HDMI-1"), {1280, 0, 1920, 1080}}};
constexpr QRect desk {0, 0, 3200, 1080};

} // namespace

// Each slot ending in _data fills a table, and QTestLib runs the slot of the same name once per
// row, fetching the columns by name. The tables follow a window from its geometry text to its
// monitor: first the rectangle the text gives, then the index of the monitor chosen for a name and
// a rectangle, then the renaming of monitors by their place, and last the message for a name that
// is not found. The rows share the two monitors and the rectangle above, so a change to those
// constants shifts expected values in several tables.
class TestMonitorChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalRectangle_data();
    void normalRectangle();
    void chosen_data();
    void chosen();
    void desktopNames_data();
    void desktopNames();
    void unknownName_data();
    void unknownName();
};

void TestMonitorChoice::normalRectangle_data()
{
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<QRect>("expected");

    // Values must be streamed in the order the columns were added, and this helper keeps that
    // order in one place.
    const auto row = [](const char *name, const char *geometry, QRect expected) {
        QTest::newRow(name) << QString::fromUtf8(geometry) << expected;
    };
    row("no geometry leaves it", "", normal);
    row("size and offset", "400x300+1500+100", {1500, 100, 400, 300});
    row("offset alone keeps the size", "+1500+100", {1500, 100, 696, 480});
    // Size and place are independent: the parts the text leaves out come from the normal
    // rectangle, here its corner at 220,205.
    row("size alone keeps the place", "400x300", {220, 205, 400, 300});
    row("width alone", "400", {220, 205, 400, 480});
    // Reading ends at the capital X, so the offsets after it are lost as well and only the width
    // of 400 is applied.
    row("capital X is no separator: the width alone", "400X300+1500+100", {220, 205, 400, 480});
    row("x offset alone", "+2000", {2000, 205, 696, 480});
    // QRect::right() is the last pixel, 3199, and not the width of 3200, so x is 3199 - 400 - 100
    // = 2699 and y is 1079 - 300 - 50 = 729.
    row("minus offsets count from the far edges", "400x300-100-50",
        {desk.right() - 400 - 100, desk.bottom() - 300 - 50, 400, 300});
    // Uncapped, x would be 3199 - 400 - 5000 = -2201; it is held at the desktop's left edge, 0.
    row("minus offset beyond the desktop stops at its near edge", "400x300-5000+0",
        {0, 0, 400, 300});
    // The sign matters even before a zero: -0 puts y at 1079 - 100 = 979, where +0 would put it at
    // 0.
    row("plus and minus mixed", "100x100+10-0", {10, desk.bottom() - 100, 100, 100});
    row("unreadable text leaves it", "=400x300+1500+100", normal);
    // What was read before the stop still counts: x becomes 1500, while y keeps the normal 205.
    row("reading stops at what it cannot read", "400x300+1500+y", {1500, 205, 400, 300});
    row("a sign with no number stops the reading", "400x300+", {220, 205, 400, 300});
    row("more than four numbers: the rest are not read", "1x2+3+4+5", {3, 4, 1, 2});
}

void TestMonitorChoice::normalRectangle()
{
    QFETCH(QString, geometry);
    QFETCH(QRect, expected);
    // The tirvane:: prefix is needed: inside this class the plain name finds the test slot, which
    // hides the function under test.
    QCOMPARE(tirvane::normalRectangle(normal, geometry, desk), expected);
}

void TestMonitorChoice::chosen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QList<NamedMonitor>>("monitors");
    // An index into the list exactly as passed, or -1 when no monitor is chosen.
    QTest::addColumn<qsizetype>("expected");

    const auto row = [](const char *name, const char *monitor, QRect rect,
                        const QList<NamedMonitor> &monitors, qsizetype expected) {
        QTest::newRow(name) << QString::fromUtf8(monitor) << rect << monitors << expected;
    };
    // The same monitors in swapped order, so an answer that is always the first entry cannot pass
    // both this row and the one before it.
    const QList<NamedMonitor> projectorFirst {laptopAndProjector[1], laptopAndProjector[0]};

    row("no name: the monitor holding the normal rectangle", "", normal, laptopAndProjector, 0);
    row("no name, listed second: still the one holding it", "", normal, projectorFirst, 1);
    row("the rectangle moved onto the projector", "", {1500, 100, 400, 300}, laptopAndProjector, 1);
    // The rectangle spans x 1100..1499: 180 columns lie on the laptop and 220 on the projector, so
    // the projector wins although the left edge is on the laptop.
    row("a rectangle across both: most of it", "", {1100, 0, 400, 300}, laptopAndProjector, 1);
    // At x 4000 nothing overlaps. The projector ends at 3199 and the laptop at 1279, so the
    // projector is nearer.
    row("a rectangle off every monitor: the nearest", "", {4000, 0, 400, 300}, laptopAndProjector,
        1);
    row("named: the projector", "HDMI-1", normal, laptopAndProjector, 1);
    row("named: the laptop, though the rectangle is on the projector", "eDP-1",
        {1500, 100, 400, 300}, laptopAndProjector, 0);
    // A name that fails to match gives -1 and does not fall back to the rectangle, which lies on
    // the laptop here.
    row("names are told apart by case", "hdmi-1", normal, laptopAndProjector, -1);
    row("a name no monitor has", "HDMI-7", normal, laptopAndProjector, -1);
    row("a name and no monitors", "HDMI-1", normal, {}, -1);
    row("no name and no monitors", "", normal, {}, -1);
}

void TestMonitorChoice::chosen()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QList<NamedMonitor>, monitors);
    QFETCH(qsizetype, expected);
    QCOMPARE(chosenMonitor(name, rect, monitors), expected);
}

void TestMonitorChoice::desktopNames_data()
{
    QTest::addColumn<QList<NamedMonitor>>("toolkit");
    QTest::addColumn<QList<NamedMonitor>>("desktop");
    QTest::addColumn<QStringList>("expected");

    // As Xwayland names the laptop and the projector, at the same places; the desktop's list
    // gives each output's top-left corner only.
    const QList<NamedMonitor> xwayland {{QStringLiteral("XWAYLAND0"), {0, 0, 1280, 800}},
                                        {QStringLiteral("XWAYLAND1"), {1280, 0, 1920, 1080}}};
    // Width and height are zero, so these entries cover no area and can be matched by position
    // only.
    const auto at = [](const char *name, int x, int y) {
        return NamedMonitor {QString::fromUtf8(name), {x, y, 0, 0}};
    };
    const auto names = [](std::initializer_list<const char *> list) {
        QStringList result;
        for (const char *name : list)
            result.append(QString::fromUtf8(name));
        return result;
    };
    QTest::newRow("each renamed by its place")
        << xwayland << QList<NamedMonitor> {at("Meta-0", 0, 0), at("Meta-1", 1280, 0)}
        << names({"Meta-0", "Meta-1"});
    // The result keeps the toolkit's order, whatever order the desktop's list has.
    QTest::newRow("the desktop lists them in another order")
        << xwayland << QList<NamedMonitor> {at("Meta-1", 1280, 0), at("Meta-0", 0, 0)}
        << names({"Meta-0", "Meta-1"});
    // Meta-1 sits at x 1920 while the toolkit has its second monitor at 1280, so no corner matches
    // and XWAYLAND1 stays.
    QTest::newRow("a monitor the desktop has nowhere there keeps its name")
        << xwayland << QList<NamedMonitor> {at("Meta-0", 0, 0), at("Meta-1", 1920, 0)}
        << names({"Meta-0", "XWAYLAND1"});
    QTest::newRow("no list from the desktop")
        << xwayland << QList<NamedMonitor> {} << names({"XWAYLAND0", "XWAYLAND1"});
}

void TestMonitorChoice::desktopNames()
{
    QFETCH(QList<NamedMonitor>, toolkit);
    QFETCH(QList<NamedMonitor>, desktop);
    QFETCH(QStringList, expected);
    const QList<NamedMonitor> renamed = withDesktopNames(toolkit, desktop);
    QStringList names;
    for (qsizetype i = 0; i < renamed.size(); ++i) {
        // Only names may change: taking over the desktop's entry whole would bring in its zero
        // size. A monitor missing from the result escapes this loop but is caught by the
        // comparison of names after it.
        QCOMPARE(renamed[i].geometry, toolkit[i].geometry);
        names.append(renamed[i].name);
    }
    QCOMPARE(names, expected);
}

void TestMonitorChoice::unknownName_data()
{
    QTest::addColumn<QList<NamedMonitor>>("monitors");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lists the monitors in the desktop's order")
        << laptopAndProjector
        << QStringLiteral("no monitor is named \"HDMI-7\"; the monitors are eDP-1, HDMI-1");
    QTest::newRow("one monitor") << QList<NamedMonitor> {laptopAndProjector[0]}
                                 << QStringLiteral(
                                        "no monitor is named \"HDMI-7\"; the monitors are eDP-1");
    // An empty list has its own wording, so the sentence never ends in an empty enumeration.
    QTest::newRow("none at all") << QList<NamedMonitor> {}
                                 << QStringLiteral(
                                        "no monitor is named \"HDMI-7\"; there are no monitors");
}

void TestMonitorChoice::unknownName()
{
    QFETCH(QList<NamedMonitor>, monitors);
    QFETCH(QString, expected);
    // The name asked for is fixed, and each expected text in the table repeats it.
    QCOMPARE(unknownMonitorMessage(QStringLiteral("HDMI-7"), monitors), expected);
}

// This main creates no application object, so the functions tested here have to work on plain
// values, without QScreen.
QTEST_APPLESS_MAIN(TestMonitorChoice)
#include "tst_monitorchoice.moc"
