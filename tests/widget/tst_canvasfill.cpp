// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "canvasfill.h"

#include <QTest>

using namespace tirvane;

// Checks that fillOpaque() colours exactly the part of a rectangle that lies on the canvas and
// leaves the rest alone. Each data row names an image format, a device pixel ratio and a rectangle
// in device pixels; the test fills a small canvas and compares every pixel with a copy taken
// beforehand. Format and ratio must survive the call.
class TestCanvasFill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillsExactlyTheRectangle_data();
    void fillsExactlyTheRectangle();
};

void TestCanvasFill::fillsExactlyTheRectangle_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("rect");

    QTest::newRow("picture of the screen") << QImage::Format_RGB32 << 1.0 << QRect(3, 4, 5, 5);
    QTest::newRow("transparent overlay")
        << QImage::Format_ARGB32_Premultiplied << 1.0 << QRect(3, 4, 5, 5);
    QTest::newRow("straight alpha") << QImage::Format_ARGB32 << 1.0 << QRect(0, 0, 20, 20);
    // The canvas stays 40 x 30 device pixels at ratio 2, so pixels 10 to 19 each way must change;
    // scaling the rectangle again would colour 20 to 39 instead.
    QTest::newRow("rectangle in device pixels on a scaled canvas")
        << QImage::Format_RGB32 << 2.0 << QRect(10, 10, 10, 10);
    QTest::newRow("other formats through the painter, in device pixels too")
        << QImage::Format_RGB16 << 2.0 << QRect(10, 10, 10, 10);
    // Only columns 37 to 39 and rows 27 to 29 are on the canvas, nine pixels in all.
    QTest::newRow("cut at the bottom-right corner")
        << QImage::Format_RGB32 << 1.0 << QRect(37, 27, 20, 20);
    QTest::newRow("cut at the top-left corner")
        << QImage::Format_ARGB32_Premultiplied << 1.0 << QRect(-5, -5, 10, 10);
    QTest::newRow("wholly outside draws nothing")
        << QImage::Format_RGB32 << 1.0 << QRect(40, 30, 5, 5);
}

// Every pixel of a 40 x 30 canvas is either the colour, inside the rectangle, or untouched.
void TestCanvasFill::fillsExactlyTheRectangle()
{
    QFETCH(QImage::Format, format);
    QFETCH(qreal, ratio);
    QFETCH(QRect, rect);

    QImage canvas(40, 30, format);
    canvas.fill(QColor(0x20, 0x40, 0x60));
    canvas.setDevicePixelRatio(ratio);
    const QImage before = canvas;
    const QRgb magenta = qRgb(255, 0, 255);

    fillOpaque(canvas, rect, magenta);

    QCOMPARE(canvas.format(), format);
    QCOMPARE(canvas.devicePixelRatio(), ratio);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // The untouched colour is read from the copy because a 16-bit format rounds the
            // background. Magenta has only full and zero channels, so it reads back unchanged
            // there.
            const QRgb expected = rect.contains(x, y) ? magenta : before.pixel(x, y);
            if (canvas.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(canvas.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    }
}

QTEST_MAIN(TestCanvasFill)
#include "tst_canvasfill.moc"
