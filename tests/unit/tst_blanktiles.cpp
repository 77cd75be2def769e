// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "blanktiles.h"

#include <QTest>

using namespace tirvane;

using Run = BlankTiles::Run;
// Checks how BlankTiles divides a shown rectangle into blank and drawn runs. The expected values
// rest on tiles of 64 x 64 pixels: a drawn rectangle marks the tiles it touches, neighbours in the
// same state join within a row of tiles, and rows are never joined. The metatype lets a table
// column carry runs, and the toString below makes them readable in a failure message.
Q_DECLARE_METATYPE(BlankTiles::Run)

namespace QTest {
// Qt Test frees the result with delete[], so the text is copied with qstrdup; the temporary
// QByteArray is gone after this statement.
template<> char *toString(const BlankTiles::Run &run)
{
    return qstrdup(QStringLiteral("%1,%2 %3x%4 %5")
                       .arg(run.rect.x())
                       .arg(run.rect.y())
                       .arg(run.rect.width())
                       .arg(run.rect.height())
                       .arg(run.blank ? QStringLiteral("blank") : QStringLiteral("drawn"))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestBlankTiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs_data();
    void runs();
    void unknownCanvasIsNeverBlank();
};

void TestBlankTiles::runs_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QList<QRect>>("drawn");
    QTest::addColumn<QRect>("shown");
    QTest::addColumn<QList<Run>>("expected");

    const QSize hd(1920, 1080);
    // 70 rows of pixels make a tile row of 64 and a partial one of 6.
    QTest::newRow("nothing drawn: the whole screen is blank, one run per row of tiles")
        << QSize(130, 70) << QList<QRect> {} << QRect(0, 0, 130, 70)
        << QList<Run> {{QRect(0, 0, 130, 64), true}, {QRect(0, 64, 130, 6), true}};
    // x 70 lies in the tile from 64 to 127. The blank run after it goes from 128 to 199, across
    // two tiles.
    QTest::newRow("a square's own tile is drawn, its neighbours blank")
        << hd << QList<QRect> {QRect(70, 10, 5, 5)} << QRect(0, 0, 200, 20)
        << QList<Run> {{QRect(0, 0, 64, 20), true},
                       {QRect(64, 0, 64, 20), false},
                       {QRect(128, 0, 72, 20), true}};
    // The square covers pixels 62 to 66, on both sides of 64 in x and in y.
    QTest::newRow("a square across a tile corner draws four tiles")
        << hd << QList<QRect> {QRect(62, 62, 5, 5)} << QRect(0, 0, 128, 128)
        << QList<Run> {{QRect(0, 0, 128, 64), false}, {QRect(0, 64, 128, 64), false}};
    QTest::newRow("neighbouring drawn tiles make one run")
        << hd << QList<QRect> {QRect(10, 10, 5, 5), QRect(100, 10, 5, 5)} << QRect(0, 0, 256, 64)
        << QList<Run> {{QRect(0, 0, 128, 64), false}, {QRect(128, 0, 128, 64), true}};
    QTest::newRow("a rectangle inside one tile keeps its own edges")
        << hd << QList<QRect> {} << QRect(3, 4, 5, 6) << QList<Run> {{QRect(3, 4, 5, 6), true}};
    QTest::newRow("the last, partial tiles of a screen")
        << hd << QList<QRect> {QRect(1915, 1075, 5, 5)} << QRect(1900, 1070, 20, 10)
        << QList<Run> {{QRect(1900, 1070, 20, 10), false}};
    // The rectangles end at -6 and begin at 64, one past the last pixel; neither may be counted
    // towards an edge tile.
    QTest::newRow("drawn outside the canvas: nothing")
        << QSize(64, 64) << QList<QRect> {QRect(-10, -10, 5, 5), QRect(64, 0, 5, 5)}
        << QRect(0, 0, 64, 64) << QList<Run> {{QRect(0, 0, 64, 64), true}};
    QTest::newRow("shown beyond the canvas: only the canvas")
        << QSize(64, 64) << QList<QRect> {} << QRect(-5, -5, 100, 100)
        << QList<Run> {{QRect(0, 0, 64, 64), true}};
    QTest::newRow("empty: nothing") << hd << QList<QRect> {} << QRect() << QList<Run> {};
}

void TestBlankTiles::runs()
{
    QFETCH(QSize, canvas);
    QFETCH(QList<QRect>, drawn);
    QFETCH(QRect, shown);
    QFETCH(QList<Run>, expected);
    BlankTiles tiles(canvas);
    for (const QRect &rect : drawn)
        tiles.drawn(rect);
    QVERIFY(tiles.describes(canvas));
    QCOMPARE(tiles.runs(shown), expected);
}

// A canvas replaced by one of another size, or one that did not begin blank, is shown as it is.
void TestBlankTiles::unknownCanvasIsNeverBlank()
{
    // Built without a size, the tiles must report the rectangle as drawn: calling it blank could
    // hide what the canvas holds.
    const BlankTiles unknown;
    QVERIFY(!unknown.describes(QSize(1920, 1080)));
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(unknown.runs(QRect(0, 0, 10, 10)), (QList<Run> {{QRect(0, 0, 10, 10), false}}));
    const BlankTiles other(QSize(1280, 800));
    QVERIFY(!other.describes(QSize(1920, 1080)));
}

QTEST_APPLESS_MAIN(TestBlankTiles)
#include "tst_blanktiles.moc"
