// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "devicepixels.h"
#include "pen.h"

#include <QTest>

using namespace tirvane;

class TestDevicePixels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pointerPixel_data();
    void pointerPixel();
    void side_data();
    void side();
    void squaresOfNeighbouringReportsMeetWithoutSeam_data();
    void squaresOfNeighbouringReportsMeetWithoutSeam();
    void repaintCoversTheSquare_data();
    void repaintCoversTheSquare();
    void emptySquareNeedsNoRepaint();
};

void TestDevicePixels::pointerPixel_data()
{
    QTest::addColumn<QPointF>("logical");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("unscaled") << QPointF(10, 20) << 1.0 << QPoint(10, 20);
    QTest::newRow("factor 2: twice the logical position")
        << QPointF(100, 50) << 2.0 << QPoint(200, 100);
    QTest::newRow("factor 2: an odd device pixel is half a logical one")
        << QPointF(100.5, 50.5) << 2.0 << QPoint(201, 101);
    QTest::newRow("factor 1.25: 201/1.25 comes back as 201, not 200")
        << QPointF(201 / 1.25, 333 / 1.25) << 1.25 << QPoint(201, 333);
    QTest::newRow("factor 1.5: thirds of a logical pixel")
        << QPointF(301 / 1.5, 302 / 1.5) << 1.5 << QPoint(301, 302);
    QTest::newRow("captured move left of the window") << QPointF(-3.5, 4) << 2.0 << QPoint(-7, 8);
    QTest::newRow("far outside does not overflow")
        << QPointF(1e12, -1e12) << 2.0 << QPoint(INT_MAX, INT_MIN);
}

void TestDevicePixels::pointerPixel()
{
    QFETCH(QPointF, logical);
    QFETCH(qreal, ratio);
    QFETCH(QPoint, expected);
    QCOMPARE(devicePixelOf(logical, ratio), expected);
}

void TestDevicePixels::side_data()
{
    QTest::addColumn<int>("lineWidth");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("expected");

    QTest::newRow("unscaled 5") << 5 << 1.0 << 5;
    QTest::newRow("factor 2: 5 covers 10") << 5 << 2.0 << 10;
    QTest::newRow("factor 2: 3 covers 6") << 3 << 2.0 << 6;
    QTest::newRow("factor 1.25: 20 covers 25 exactly") << 20 << 1.25 << 25;
    QTest::newRow("factor 1.25: 3 rounds 3.75 up to 4") << 3 << 1.25 << 4;
    QTest::newRow("factor 1.5: 5 rounds 7.5 up to 8") << 5 << 1.5 << 8;
    QTest::newRow("factor 1.5: 10 covers 15") << 10 << 1.5 << 15;
    QTest::newRow("a tiny factor still leaves a pixel") << 3 << 0.1 << 1;
    QTest::newRow("a width of zero stays zero") << 0 << 2.0 << 0;
}

void TestDevicePixels::side()
{
    QFETCH(int, lineWidth);
    QFETCH(qreal, ratio);
    QFETCH(int, expected);
    QCOMPARE(deviceSide(lineWidth, ratio), expected);
}

void TestDevicePixels::squaresOfNeighbouringReportsMeetWithoutSeam_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("lineWidth");

    QTest::newRow("factor 1.25, size 3") << 1.25 << 3;
    QTest::newRow("factor 1.5, size 5") << 1.5 << 5;
    QTest::newRow("factor 1.75, size 10") << 1.75 << 10;
    QTest::newRow("factor 2, size 20") << 2.0 << 20;
}

// A slow drag reports every device pixel in turn: the squares it leaves must form one band
// that starts at the first report, with no column missing between two squares.
void TestDevicePixels::squaresOfNeighbouringReportsMeetWithoutSeam()
{
    QFETCH(qreal, ratio);
    QFETCH(int, lineWidth);
    const QRect screen(0, 0, 4000, 400);
    QRect band;
    for (int device = 1000; device < 1040; ++device) {
        const QPoint pixel = devicePixelOf(QPointF(device / ratio, 100 / ratio), ratio);
        QCOMPARE(pixel, QPoint(device, 100));
        const QRect square
            = stampRect(ssLeft, pixel.x(), pixel.y(), deviceSide(lineWidth, ratio), screen);
        QVERIFY(band.isNull() || square.left() <= band.right() + 1);
        band = band.isNull() ? square : band.united(square);
    }
    QCOMPARE(band.left(), 1000);
    QCOMPARE(band.width(), 40 - 1 + deviceSide(lineWidth, ratio));
}

void TestDevicePixels::repaintCoversTheSquare_data()
{
    QTest::addColumn<QRect>("device");
    QTest::addColumn<qreal>("ratio");

    QTest::newRow("unscaled") << QRect(10, 20, 5, 5) << 1.0;
    QTest::newRow("factor 2, odd corner") << QRect(201, 101, 10, 10) << 2.0;
    QTest::newRow("factor 1.25") << QRect(201, 333, 4, 4) << 1.25;
    QTest::newRow("factor 1.5") << QRect(301, 302, 8, 8) << 1.5;
}

void TestDevicePixels::repaintCoversTheSquare()
{
    QFETCH(QRect, device);
    QFETCH(qreal, ratio);
    const QRect logical = logicalCover(device, ratio);
    // The platform may round the repaint's device edges either way: even then it holds.
    const QRect inner(int(std::ceil(logical.left() * ratio)), int(std::ceil(logical.top() * ratio)),
                      int(std::floor(logical.width() * ratio)) - 1,
                      int(std::floor(logical.height() * ratio)) - 1);
    QVERIFY2(inner.contains(device),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(inner.x())
                            .arg(inner.y())
                            .arg(inner.width())
                            .arg(inner.height())));
    // A pixel to spare on each side, and no more.
    QVERIFY(logical.width() * ratio <= device.width() + 4 * ratio);
}

void TestDevicePixels::emptySquareNeedsNoRepaint()
{
    QCOMPARE(logicalCover(QRect(), 2.0), QRect());
    QCOMPARE(logicalCover(QRect(10, 10, 0, 5), 1.5), QRect());
}

QTEST_APPLESS_MAIN(TestDevicePixels)
#include "tst_devicepixels.moc"
