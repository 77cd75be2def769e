// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "backdrop.h"

#include <QImage>
#include <QList>
#include <QTest>

using namespace tirvane;

namespace {

// A picture of a monitor where every pixel tells where it lies: no two rows or columns alike,
// and no pixel black.
QImage monitorPicture(QSize pixels, qreal ratio)
{
    QImage picture(pixels, QImage::Format_RGB32);
    // Red and green repeat every 250 pixels and blue tells the repeats apart: pixel (0, 0) is (1,
    // 1, 1) and pixel (250, 0) is (1, 1, 2). Channels start at 1, so black can only mean a blank
    // area.
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            picture.setPixel(x, y, qRgb(1 + x % 250, 1 + y % 250, 1 + (x / 250 + 7 * y / 250)));
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

// The cut picture carries what was lost from one resizedCanvas() call to the next, so each test
// passes the same one through its whole chain.
class TestCanvasResize : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void growingBackShowsWhatWasCutOff_data();
    void growingBackShowsWhatWasCutOff();
    void beyondAllItHeldTheCanvasGrowsBlank();
    void squaresDrawnWhileSmallStay();
    void nothingIsKeptOnceGrownBack();
    void aNewRatioForgetsWhatWasCutOff();
};

// The last size in each row is the monitor's own, because the final canvas is compared with the
// whole starting picture.
void TestCanvasResize::growingBackShowsWhatWasCutOff_data()
{
    QTest::addColumn<QSize>("monitor");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QList<QSize>>("sizes");

    // marco: the work area first (a top and a bottom panel), then the whole monitor.
    QTest::newRow("work area, then full screen")
        << QSize(1280, 800) << 1.0 << QList<QSize> {{1280, 751}, {1280, 800}};
    QTest::newRow("narrower and shorter")
        << QSize(640, 400) << 1.0 << QList<QSize> {{600, 380}, {640, 400}};
    // The second step brings rows 300 to 399 back while columns 500 to 639 go, so neither step
    // alone holds all that must return.
    QTest::newRow("two smaller sizes")
        << QSize(640, 400) << 1.0 << QList<QSize> {{640, 300}, {500, 400}, {640, 400}};
    // By the second cut the canvas has already lost rows 350 to 399, so the picture kept from the
    // first cut must not be replaced by it.
    QTest::newRow("smaller still, then back")
        << QSize(640, 400) << 1.0 << QList<QSize> {{640, 350}, {640, 200}, {640, 400}};
    QTest::newRow("scaled by 2") << QSize(640, 400) << 2.0 << QList<QSize> {{640, 376}, {640, 400}};
    QTest::newRow("scaled by 1.5")
        << QSize(960, 600) << 1.5 << QList<QSize> {{960, 561}, {960, 600}};
}

void TestCanvasResize::growingBackShowsWhatWasCutOff()
{
    QFETCH(QSize, monitor);
    QFETCH(qreal, ratio);
    QFETCH(QList<QSize>, sizes);
    const QImage picture = monitorPicture(monitor, ratio);
    QImage canvas = picture;
    QImage cut;
    // The sizes are in device pixels and the call takes logical ones: 960 x 561 at 1.5 is 640 x
    // 374.
    for (const QSize &pixels : sizes)
        canvas = resizedCanvas(canvas, cut, pixels / ratio, ratio);
    QCOMPARE(canvas.size(), monitor);
    QCOMPARE(canvas.devicePixelRatio(), ratio);
    QCOMPARE(canvas.convertToFormat(QImage::Format_RGB32), picture);
}

void TestCanvasResize::beyondAllItHeldTheCanvasGrowsBlank()
{
    QImage cut;
    const QImage grown = resizedCanvas(monitorPicture({200, 100}, 1), cut, {200, 120}, 1);
    QCOMPARE(grown.size(), QSize(200, 120));
    QCOMPARE(grown.pixel(10, 110), qRgb(0, 0, 0));
    // Row 99 is the last one the old canvas had, so the blank part must start right below it.
    QCOMPARE(grown.pixel(10, 99), monitorPicture({200, 100}, 1).pixel(10, 99));
    QVERIFY(cut.isNull());
}

void TestCanvasResize::squaresDrawnWhileSmallStay()
{
    const QImage picture = monitorPicture({200, 100}, 1);
    QImage cut;
    QImage canvas = resizedCanvas(picture, cut, {200, 80}, 1);
    // Row 79 is the last row still visible and row 80 the first to be restored, so bringing back
    // too much would wipe out this pixel.
    canvas.setPixel(5, 79, qRgb(255, 0, 0));
    canvas = resizedCanvas(canvas, cut, {200, 100}, 1);
    QCOMPARE(canvas.pixel(5, 79), qRgb(255, 0, 0));
    QCOMPARE(canvas.pixel(5, 80), picture.pixel(5, 80));
    QCOMPARE(canvas.pixel(6, 79), picture.pixel(6, 79));
}

void TestCanvasResize::nothingIsKeptOnceGrownBack()
{
    QImage cut;
    QImage canvas = resizedCanvas(monitorPicture({200, 100}, 1), cut, {200, 80}, 1);
    // The whole earlier picture is kept, not just the 20 rows that went.
    QCOMPARE(cut.size(), QSize(200, 100));
    canvas = resizedCanvas(canvas, cut, {200, 100}, 1);
    QVERIFY(cut.isNull());
}

void TestCanvasResize::aNewRatioForgetsWhatWasCutOff()
{
    QImage cut;
    QImage canvas = resizedCanvas(monitorPicture({200, 100}, 1), cut, {200, 80}, 1);
    // 100 x 50 at ratio 2 is again 200 x 100 pixels, yet row 90 must be blank: what was cut off at
    // ratio 1 does not come back.
    canvas = resizedCanvas(canvas, cut, {100, 50}, 2);
    QVERIFY(cut.isNull());
    QCOMPARE(canvas.size(), QSize(200, 100));
    QCOMPARE(canvas.pixel(10, 90), qRgb(0, 0, 0));
}

QTEST_MAIN(TestCanvasResize)
#include "tst_canvasresize.moc"
