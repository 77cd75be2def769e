// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "pen.h"

#include <QTest>

using namespace tirvane;

// Checks the square a pen stamps and the conversion of its colours. The first table holds the left
// button fixed and varies position and width, to test clipping to the client area; the second
// holds the square fixed and varies the flags, to test which of them allow a stamp. The colour
// test runs each value in both directions.
class TestStamp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void square_data();
    void square();
    void onlyTheLeftButtonAloneStamps_data();
    void onlyTheLeftButtonAloneStamps();
    void colours_data();
    void colours();
};

void TestStamp::square_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("expected");

    // The client area is 100 x 80.
    QTest::newRow("size 3 at (10,20) covers x 10..12, y 20..22")
        << 10 << 20 << 3 << QRect(10, 20, 3, 3);
    QTest::newRow("size 5 starts at the hot spot, not centred")
        << 50 << 40 << 5 << QRect(50, 40, 5, 5);
    QTest::newRow("size 20 at the origin") << 0 << 0 << 20 << QRect(0, 0, 20, 20);
    // The square would cover x 98..102, but the last column is 99, so 2 of the 5 columns remain.
    QTest::newRow("cut at the right edge") << 98 << 10 << 5 << QRect(98, 10, 2, 5);
    QTest::newRow("cut at the bottom-right corner") << 97 << 78 << 10 << QRect(97, 78, 3, 2);
    QTest::newRow("last pixel of the window") << 99 << 79 << 3 << QRect(99, 79, 1, 1);
    QTest::newRow("just past the right edge") << 100 << 10 << 5 << QRect();
    // Columns -3..1 are asked for and only 0 and 1 are inside. The left edge moves to 0 and the
    // width shrinks with it.
    QTest::newRow("captured move left of the window") << -3 << 10 << 5 << QRect(0, 10, 2, 5);
    // Rows -5..-1 all lie above the area. The comparison is exact, so the result has to equal
    // QRect() and not merely be empty.
    QTest::newRow("captured move above the window") << 10 << -5 << 5 << QRect();
    QTest::newRow("far outside, most negative 16-bit") << -32768 << -32768 << 20 << QRect();
    QTest::newRow("far outside, most positive 16-bit") << 32767 << 32767 << 20 << QRect();
    // INT_MAX + 20 does not fit in an int, so an edge worked out that way would overflow before
    // any clipping.
    QTest::newRow("far outside, int limits") << INT_MAX << INT_MIN << 20 << QRect();
    QTest::newRow("a width of zero draws nothing") << 10 << 10 << 0 << QRect();
}

void TestStamp::square()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, width);
    QFETCH(QRect, expected);
    QCOMPARE(stampRect(ssLeft, x, y, width, QRect(0, 0, 100, 80)), expected);
}

void TestStamp::onlyTheLeftButtonAloneStamps_data()
{
    QTest::addColumn<TShiftState>("shift");
    QTest::addColumn<bool>("stamps");

    QTest::newRow("left") << TShiftState(ssLeft) << true;
    QTest::newRow("nothing held") << TShiftState() << false;
    QTest::newRow("left with shift") << (ssLeft | ssShift) << false;
    QTest::newRow("left with alt") << (ssLeft | ssAlt) << false;
    QTest::newRow("left with ctrl") << (ssLeft | ssCtrl) << false;
    QTest::newRow("left with right") << (ssLeft | ssRight) << false;
    QTest::newRow("left with middle") << (ssLeft | ssMiddle) << false;
    QTest::newRow("second press of a double click") << (ssLeft | ssDouble) << false;
    QTest::newRow("right alone") << TShiftState(ssRight) << false;
    QTest::newRow("middle alone") << TShiftState(ssMiddle) << false;
    QTest::newRow("shift alone") << TShiftState(ssShift) << false;
}

void TestStamp::onlyTheLeftButtonAloneStamps()
{
    QFETCH(TShiftState, shift);
    QFETCH(bool, stamps);
    // The square lies wholly inside the area, so an empty result can come only from the flags.
    QCOMPARE(!stampRect(shift, 10, 10, 5, QRect(0, 0, 100, 100)).isEmpty(), stamps);
}

void TestStamp::colours_data()
{
    QTest::addColumn<TColor>("color");
    QTest::addColumn<uint>("argb");

    QTest::newRow("black") << clBlack << 0xFF000000u;
    QTest::newRow("red is the low byte") << clRed << 0xFFFF0000u;
    QTest::newRow("yellow is red plus green") << clYellow << 0xFFFFFF00u;
    QTest::newRow("fuchsia is red plus blue") << clFuchsia << 0xFFFF00FFu;
    QTest::newRow("white") << clWhite << 0xFFFFFFFFu;
    QTest::newRow("lime is pure green") << clLime << 0xFF00FF00u;
    QTest::newRow("aqua is green plus blue") << clAqua << 0xFF00FFFFu;
    // The low byte 0x12 is red, 0x34 green and 0x56 blue. Black, white, lime and fuchsia would
    // survive a swap of red and blue; this row would not.
    QTest::newRow("mixed channels keep their order") << TColor(0x563412) << 0xFF123456u;
}

void TestStamp::colours()
{
    QFETCH(TColor, color);
    QFETCH(uint, argb);
    QCOMPARE(toRgb(color), argb);
    // The way back has to drop the 0xFF alpha byte, which the expected TColor values do not have.
    QCOMPARE(fromRgb(argb), color);
}

QTEST_APPLESS_MAIN(TestStamp)
#include "tst_stamp.moc"
