// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "devicepixels.h"
#include "pen.h"

#include <QTest>

#include <cmath>

using namespace tirvane;

// Checks the arithmetic between logical and device pixels at whole and fractional factors. Pointer
// positions and pen widths are rounded to the nearest device pixel, while areas to repaint or show
// again are rounded outwards so that no pixel is missed. The other tables cover splitting a
// rectangle into bands under a byte limit and finding an output's true scale from a picture of it.
// Two tests chain the functions: one follows a slow drag, and the other takes a scale from
// frameRatio through deviceSize and back to the pointer.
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
    void exposedRectangleCover_data();
    void exposedRectangleCover();
    void rowBands_data();
    void rowBands();
    void outputScale_data();
    void outputScale();
    void emptyPictureGivesNoScale();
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
    // 201 / 1.25 is 160.8, which binary floating point cannot hold exactly. The product may land
    // just below 201, so cutting off the fraction could give 200.
    QTest::newRow("factor 1.25: 201/1.25 comes back as 201, not 200")
        << QPointF(201 / 1.25, 333 / 1.25) << 1.25 << QPoint(201, 333);
    QTest::newRow("factor 1.5: thirds of a logical pixel")
        << QPointF(301 / 1.5, 302 / 1.5) << 1.5 << QPoint(301, 302);
    // On Wayland a position arrives in 1/256 of a logical pixel: device x as x / 1.5 rounded.
    QTest::newRow("wayland 1.5: device 301 arrives as 200.67 in 1/256 steps")
        << QPointF(std::round(301 / 1.5 * 256) / 256, std::round(1199 / 1.5 * 256) / 256) << 1.5
        << QPoint(301, 1199);
    // 1279.2 is sent as 327475 / 256. Times 1.25 that is about 1598.999, which has to round to
    // 1599.
    QTest::newRow("wayland 1.25: device 1599 arrives as 1279.2 in 1/256 steps")
        << QPointF(std::round(1599 / 1.25 * 256) / 256, std::round(999 / 1.25 * 256) / 256) << 1.25
        << QPoint(1599, 999);
    // While a button is held, positions outside the window still arrive; they stay negative and
    // are not clamped to 0.
    QTest::newRow("captured move left of the window") << QPointF(-3.5, 4) << 2.0 << QPoint(-7, 8);
    // 2e12 does not fit an int, and converting it unchecked would be undefined, so the result
    // stops at the limits of int.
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
    // 3 x 0.1 is 0.3 and would round to 0, leaving a pen that draws nothing.
    QTest::newRow("a tiny factor still leaves a pixel") << 3 << 0.1 << 1;
    // The minimum of one pixel must not apply to a width of zero.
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

    // The sides in these four rows come to 4, 8, 18 and 40 device pixels.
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
        // device / ratio is the logical position reported for that device pixel. The round trip
        // has to return the same pixel, or the check for gaps below would be judging the wrong
        // squares.
        const QPoint pixel = devicePixelOf(QPointF(device / ratio, 100 / ratio), ratio);
        QCOMPARE(pixel, QPoint(device, 100));
        const QRect square
            = stampRect(ssLeft, pixel.x(), pixel.y(), deviceSide(lineWidth, ratio), screen);
        // QRect::right() is the last column inside the band, so a square may start at right() + 1
        // and still touch it.
        QVERIFY(band.isNull() || square.left() <= band.right() + 1);
        band = band.isNull() ? square : band.united(square);
    }
    QCOMPARE(band.left(), 1000);
    // The last square starts 39 pixels after the first and adds its full side: at factor 1.25 and
    // width 3 that is 39 + 4 = 43.
    QCOMPARE(band.width(), 40 - 1 + deviceSide(lineWidth, ratio));
}

void TestDevicePixels::repaintCoversTheSquare_data()
{
    QTest::addColumn<QRect>("device");
    QTest::addColumn<qreal>("ratio");

    QTest::newRow("unscaled") << QRect(10, 20, 5, 5) << 1.0;
    // Device pixel 201 lies at logical 100.5, so the cover has to start at 100 or before.
    QTest::newRow("factor 2, odd corner") << QRect(201, 101, 10, 10) << 2.0;
    QTest::newRow("factor 1.25") << QRect(201, 333, 4, 4) << 1.25;
    QTest::newRow("factor 1.5") << QRect(301, 302, 8, 8) << 1.5;
}

void TestDevicePixels::repaintCoversTheSquare()
{
    QFETCH(QRect, device);
    QFETCH(qreal, ratio);
    // inner below is the least this rectangle can cover: the corner is rounded up, and the size is
    // rounded down and loses one more pixel. A cover without a margin would fail.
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
    // The cover has a pixel to spare on each side, so an empty square needs a case of its own, or
    // the margin alone would be repainted. The second call has a position but no width and must
    // give the same null rectangle.
    QCOMPARE(logicalCover(QRect(), 2.0), QRect());
    QCOMPARE(logicalCover(QRect(10, 10, 0, 5), 1.5), QRect());
}

void TestDevicePixels::exposedRectangleCover_data()
{
    QTest::addColumn<QRect>("logical");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("unscaled: the same pixels") << QRect(3, 4, 5, 6) << 1.0 << QRect(3, 4, 5, 6);
    QTest::newRow("factor 2: twice over") << QRect(3, 4, 5, 6) << 2.0 << QRect(6, 8, 10, 12);
    // Logical 1 to 2 is device 1.5 to 3. Rounded outwards that is 1 to 3, two pixels each way.
    QTest::newRow("factor 1.5: pixels touched in part count")
        << QRect(1, 1, 1, 1) << 1.5 << QRect(1, 1, 2, 2);
    QTest::newRow("empty: nothing") << QRect(5, 5, 0, 3) << 2.0 << QRect();
    // frameRatio returns 0 when it has no scale to give, so this ratio must lead to an empty area.
    QTest::newRow("no ratio: nothing") << QRect(5, 5, 3, 3) << 0.0 << QRect();
}

// An exposed area shown again from the canvas leaves no device pixel of it unshown.
void TestDevicePixels::exposedRectangleCover()
{
    QFETCH(QRect, logical);
    QFETCH(qreal, ratio);
    QFETCH(QRect, expected);
    QCOMPARE(deviceCover(logical, ratio), expected);
}

void TestDevicePixels::rowBands_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<qsizetype>("maxBytes");
    QTest::addColumn<QList<QRect>>("expected");

    // The limit comes to 16777148 bytes. At 4 bytes a pixel, the full 1920 x 1080 picture takes
    // 8294400 and fits.
    const qsizetype bigRequests = qsizetype(4194303) * 4 - 64;
    QTest::newRow("a square: one band")
        << QRect(10, 20, 5, 5) << bigRequests << QList<QRect> {QRect(10, 20, 5, 5)};
    QTest::newRow("1920 x 1080 fits one big request")
        << QRect(0, 0, 1920, 1080) << bigRequests << QList<QRect> {QRect(0, 0, 1920, 1080)};
    // A row takes 15360 bytes, so 1092 whole rows fit under the limit and 1068 are left for the
    // second band.
    QTest::newRow("3840 x 2160 takes two")
        << QRect(0, 0, 3840, 2160) << bigRequests
        << QList<QRect> {QRect(0, 0, 3840, 1092), QRect(0, 1092, 3840, 1068)};
    // 262076 / 15360 gives 17 whole rows, so 40 rows split into 17, 17 and 6, and each band starts
    // where the one before ends.
    QTest::newRow("without big requests: 256 KiB, 17 rows of 3840 each")
        << QRect(0, 100, 3840, 40) << qsizetype(262140 - 64)
        << QList<QRect> {QRect(0, 100, 3840, 17), QRect(0, 117, 3840, 17), QRect(0, 134, 3840, 6)};
    // A row takes 400 bytes, one more than allowed. Bands hold whole rows, so the list is empty
    // and no band exceeds the limit.
    QTest::newRow("one row too wide for a request: nothing")
        << QRect(0, 0, 100, 3) << qsizetype(399) << QList<QRect> {};
    QTest::newRow("empty: nothing") << QRect(0, 0, 0, 10) << bigRequests << QList<QRect> {};
}

void TestDevicePixels::rowBands()
{
    QFETCH(QRect, rect);
    QFETCH(qsizetype, maxBytes);
    QFETCH(QList<QRect>, expected);
    // Inside this class, plain rowBands means the test slot, hence the namespace. The 4 is the
    // number of bytes in a pixel.
    const QList<QRect> bands = tirvane::rowBands(rect, maxBytes, 4);
    QCOMPARE(bands, expected);
    for (const QRect &band : bands)
        QVERIFY(qsizetype(band.width()) * band.height() * 4 <= maxBytes);
}

void TestDevicePixels::outputScale_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<qreal>("toolkitRatio");
    QTest::addColumn<qreal>("expectedScale");
    // True where the output's own scale differs from the ratio the toolkit gives.
    QTest::addColumn<bool>("devicePixels");

    QTest::newRow("a 6 x 3 frame of a 4 x 2 screen is 1.5, Qt says 2")
        << QSize(6, 3) << QSize(4, 2) << 2.0 << 1.5 << true;
    QTest::newRow("sway 1920 x 1200 at 1.5")
        << QSize(1920, 1200) << QSize(1280, 800) << 2.0 << 1.5 << true;
    QTest::newRow("sway 1600 x 1000 at 1.25")
        << QSize(1600, 1000) << QSize(1280, 800) << 2.0 << 1.25 << true;
    QTest::newRow("sway 1280 x 800 at 2: the toolkit's own")
        << QSize(1280, 800) << QSize(640, 400) << 2.0 << 2.0 << false;
    QTest::newRow("unscaled: the toolkit's own")
        << QSize(1280, 800) << QSize(1280, 800) << 1.0 << 1.0 << false;
    // 501 x (503 / 501) comes out a hair above 503 in binary floating point.
    QTest::newRow("503 x 503 over 501 x 501: no extra pixel from the last bit")
        << QSize(503, 503) << QSize(501, 501) << 1.0 << 503.0 / 501 << true;
}

// The canvas made from a picture of the output at its true scale is that picture, pixel for
// pixel: no black padding where the toolkit's whole ratio would have made it larger.
void TestDevicePixels::outputScale()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, logical);
    QFETCH(qreal, toolkitRatio);
    QFETCH(qreal, expectedScale);
    QFETCH(bool, devicePixels);
    const qreal scale = frameRatio(frame, logical);
    // QCOMPARE allows doubles a tiny relative difference; the exact check is the next line, where
    // the frame's size must come back.
    QCOMPARE(scale, expectedScale);
    // Rounding 501 x scale up without a tolerance could give 504 in place of 503.
    QCOMPARE(deviceSize(logical, scale), frame);
    QCOMPARE(needsDevicePixels(scale, toolkitRatio), devicePixels);
    // A square of 5 logical pixels still covers round(5 x scale) device pixels from the
    // pointer's own, at the last device pixel of the frame too.
    const QPoint corner(frame.width() - 1, frame.height() - 1);
    // For the 6 x 3 frame the corner is (5, 2), about (3.33, 1.33) in logical pixels, and it must
    // come back as (5, 2).
    QCOMPARE(devicePixelOf(QPointF(corner) / scale, scale), corner);
}

void TestDevicePixels::emptyPictureGivesNoScale()
{
    // An empty size on either side gives 0, which also avoids dividing by zero.
    QCOMPARE(frameRatio(QSize(), QSize(1280, 800)), 0.0);
    QCOMPARE(frameRatio(QSize(1920, 1200), QSize()), 0.0);
    // Without a scale, the toolkit's ratio stays in use although 0 differs from it.
    QVERIFY(!needsDevicePixels(0, 2.0));
}

QTEST_APPLESS_MAIN(TestDevicePixels)
#include "tst_devicepixels.moc"
