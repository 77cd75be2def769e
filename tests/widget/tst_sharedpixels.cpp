// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// The shared memory that a picture of a Wayland screen is copied into by the compositor and
// then shown from as the canvas: the window's drawing must land in that very memory, and a
// canvas that has moved out of it must not be taken for it.

#include "canvasfill.h"
#include "sharedpixels.h"

#include <QImage>
#include <QTest>

#include <functional>
#include <memory>
#include <unistd.h>

using namespace tirvane;

namespace {

constexpr int width = 64;
constexpr int height = 48;
constexpr qsizetype stride = width * 4;

// Shared pixels for an image of width x height, stride bytes a row.
std::shared_ptr<SharedPixels> pixelsFor()
{
    return SharedPixels::create(std::size_t(stride) * std::size_t(height), "tst-sharedpixels");
}

// The word at x, y as another process mapping the memory reads it.
quint32 wordInMemory(const SharedPixels &pixels, int x, int y)
{
    quint32 word = 0;
    const off_t at = off_t(y) * stride + off_t(x) * 4;
    if (pread(pixels.fd(), &word, sizeof word, at) != ssize_t(sizeof word))
        return 0xdeadbeef;
    return word;
}

using Derive = std::function<QImage(const QImage &)>;

} // namespace

Q_DECLARE_METATYPE(Derive)

class TestSharedPixels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawingLandsInTheSharedMemory();
    void anImageTellsItsPixels_data();
    void anImageTellsItsPixels();
    void theImageKeepsThePixelsAlive();
    void tooFewPixelsForTheImage();
};

void TestSharedPixels::drawingLandsInTheSharedMemory()
{
    const std::shared_ptr<SharedPixels> pixels = pixelsFor();
    QVERIFY(pixels);
    QImage canvas = pixels->image(width, height, stride, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(1.5);
    fillOpaque(canvas, QRect(10, 20, 5, 5), qRgb(255, 0, 0));
    QVERIFY(canvas.constBits() == pixels->data());
    QCOMPARE(wordInMemory(*pixels, 12, 22) & 0xffffffu, 0xff0000u);
    QCOMPARE(wordInMemory(*pixels, 9, 22) & 0xffffffu, 0u);
}

void TestSharedPixels::anImageTellsItsPixels_data()
{
    QTest::addColumn<Derive>("derive");
    QTest::addColumn<bool>("found");
    QTest::newRow("the image") << Derive([](const QImage &image) { return image; }) << true;
    QTest::newRow("a copy only read") << Derive([](const QImage &image) {
        const QImage copy = image;
        return copy.pixel(0, 0) == qRgb(0, 0, 0) ? copy : QImage();
    }) << true;
    QTest::newRow("a copy written to") << Derive([](const QImage &image) {
        QImage copy = image;
        copy.setPixel(0, 0, qRgb(1, 2, 3));
        return copy;
    }) << false;
    QTest::newRow("a deep copy") << Derive([](const QImage &image) { return image.copy(); })
                                 << false;
    QTest::newRow("another format") << Derive([](const QImage &image) {
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }) << false;
    QTest::newRow("an image of its own")
        << Derive([](const QImage &) { return QImage(width, height, QImage::Format_RGB32); })
        << false;
    QTest::newRow("no image") << Derive([](const QImage &) { return QImage(); }) << false;
}

void TestSharedPixels::anImageTellsItsPixels()
{
    QFETCH(Derive, derive);
    QFETCH(bool, found);
    const std::shared_ptr<SharedPixels> pixels = pixelsFor();
    QVERIFY(pixels);
    const QImage image = pixels->image(width, height, stride, QImage::Format_RGB32);
    const QImage derived = derive(image);
    QCOMPARE(SharedPixels::of(derived) == pixels, found);
}

void TestSharedPixels::theImageKeepsThePixelsAlive()
{
    std::shared_ptr<SharedPixels> pixels = pixelsFor();
    QVERIFY(pixels);
    QImage canvas = pixels->image(width, height, stride, QImage::Format_RGB32);
    const std::weak_ptr<SharedPixels> watched = pixels;
    pixels.reset();
    QVERIFY(!watched.expired());
    fillOpaque(canvas, QRect(0, 0, width, height), qRgb(0, 0, 255));
    QVERIFY(SharedPixels::of(canvas) == watched.lock());
    QCOMPARE(canvas.pixel(width - 1, height - 1), qRgb(0, 0, 255));
    canvas = QImage();
    QVERIFY(watched.expired());
}

void TestSharedPixels::tooFewPixelsForTheImage()
{
    const std::shared_ptr<SharedPixels> pixels = pixelsFor();
    QVERIFY(pixels);
    QVERIFY(pixels->image(width, height + 1, stride, QImage::Format_RGB32).isNull());
    QVERIFY(pixels->image(width, height, stride + 4, QImage::Format_RGB32).isNull());
}

QTEST_MAIN(TestSharedPixels)
#include "tst_sharedpixels.moc"
