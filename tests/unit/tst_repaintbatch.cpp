// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "repaintbatch.h"

#include <QTest>

using namespace tirvane;

// Feeds a row of small squares to a batch and checks the rectangle returned for the last one. Up
// to a limit each square comes back alone; after it, the bounds of everything added since the last
// repaint.
class TestRepaintBatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handedOver_data();
    void handedOver();
};

// Square i of a stroke along the top row: 5 x 5 at x = 10 i.
static QRect square(int i) { return {10 * i, 0, 5, 5}; }

void TestRepaintBatch::handedOver_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("paintedBefore");
    QTest::addColumn<QRect>("expected");

    const int limit = RepaintBatch::separateSquares;
    QTest::newRow("the first square is handed over alone") << 0 << false << square(0);
    // With limit - 1 squares before it, this one is number limit, the last to come back alone.
    QTest::newRow("the last separate square is still alone")
        << limit - 1 << false << square(limit - 1);
    // Square number limit starts at x = 10 * limit and is 5 wide, which gives the total width.
    QTest::newRow("past the limit, the bounds of the whole batch")
        << limit << false << QRect(0, 0, 10 * limit + 5, 5);
    QTest::newRow("far past the limit, still every square of the batch")
        << 10 * limit << false << QRect(0, 0, 100 * limit + 5, 5);
    // Without the call to painted() the bounds would reach back to x = 0.
    QTest::newRow("a repaint starts a new batch") << 10 * limit << true << square(10 * limit);
}

void TestRepaintBatch::handedOver()
{
    QFETCH(int, before);
    QFETCH(bool, paintedBefore);
    QFETCH(QRect, expected);

    RepaintBatch batch;
    for (int i = 0; i < before; ++i)
        batch.add(square(i));
    if (paintedBefore)
        batch.painted();
    QCOMPARE(batch.add(square(before)), expected);
}

QTEST_APPLESS_MAIN(TestRepaintBatch)
#include "tst_repaintbatch.moc"
