// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "placement.h"

#include <QTest>

using namespace tirvane;

// Checks two pure placement functions against tables: which monitor in a list holds a fixed
// rectangle, and where the top-left corner of a dialog goes inside an area. The monitor answer is
// an index into the list as given, with -1 for an empty list. The two tests share no state.
class TestPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void monitor_data();
    void monitor();
    void dialog_data();
    void dialog();
};

void TestPlacement::monitor_data()
{
    QTest::addColumn<QList<QRect>>("monitors");
    QTest::addColumn<qsizetype>("expected");

    // The cast matters where qsizetype is wider than int: QTestLib refuses a plain 0 in this
    // column.
    QTest::newRow("one monitor") << QList<QRect> {{0, 0, 1920, 1080}} << qsizetype(0);
    QTest::newRow("left of two side by side")
        << QList<QRect> {{0, 0, 1280, 800}, {1280, 0, 1920, 1080}} << qsizetype(0);
    QTest::newRow("primary on the right, the rectangle on the left")
        << QList<QRect> {{1024, 0, 1920, 1080}, {0, 0, 1024, 768}} << qsizetype(1);
    // The rectangle covers x 220..915, so 180 columns fall on the first monitor and 516 on the
    // second.
    QTest::newRow("straddling two: most of it wins")
        << QList<QRect> {{0, 0, 400, 800}, {400, 0, 800, 800}} << qsizetype(1);
    QTest::newRow("none overlaps: the nearest")
        << QList<QRect> {{-1500, 0, 1000, 800}, {2000, 0, 800, 600}} << qsizetype(0);
    QTest::newRow("no monitors") << QList<QRect> {} << qsizetype(-1);
}

void TestPlacement::monitor()
{
    QFETCH(QList<QRect>, monitors);
    QFETCH(qsizetype, expected);
    QCOMPARE(monitorHolding(QRect(220, 205, 696, 480), monitors), expected);
}

void TestPlacement::dialog_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");

    // x is (1920 - 520) / 2 = 700 and y is (1080 - 480) / 3 = 200.
    QTest::newRow("a third of the free height above")
        << QRect(0, 0, 1920, 1080) << QSize(520, 480) << QPoint(700, 200);
    QTest::newRow("offset monitor")
        << QRect(1920, 100, 1280, 800) << QSize(280, 200) << QPoint(2420, 300);
    // The free height is 600 - 900 = -300, and a third of it gives y = -100: the dialog's top lies
    // above the area.
    QTest::newRow("taller than the area stays centred")
        << QRect(0, 0, 800, 600) << QSize(400, 900) << QPoint(200, -100);
}

void TestPlacement::dialog()
{
    QFETCH(QRect, area);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QCOMPARE(dialogPosition(area, size), expected);
}

QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
