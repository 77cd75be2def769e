// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// The shared memory that a picture of a Wayland screen is copied into by the compositor and
// then shown from as the canvas: the window's drawing must land in that very memory, and a
// canvas that has moved out of it must not be taken for it. A see-through canvas moved into
// shared memory must cost only the pages drawn on.

#include "canvasfill.h"
#include "sharedpixels.h"

#include <QImage>
#include <QTest>

#include <functional>
#include <memory>
#include <set>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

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

std::size_t pageSize() { return std::size_t(sysconf(_SC_PAGESIZE)); }

// The pages of pixels that hold memory of their own: written, not holes that read as zeros.
QList<std::size_t> residentPages(const SharedPixels &pixels)
{
    std::vector<unsigned char> resident((pixels.bytes() + pageSize() - 1) / pageSize());
    if (mincore(pixels.data(), pixels.bytes(), resident.data()) != 0)
        return {std::size_t(-1)};
    QList<std::size_t> pages;
    for (std::size_t page = 0; page < resident.size(); ++page)
        if (resident[page] & 1)
            pages.append(page);
    return pages;
}

// The pages a copy without padding must write to hold drawn, in an image imageWidth pixels wide.
QList<std::size_t> pagesUnder(const QRect &drawn, int imageWidth)
{
    std::set<std::size_t> pages;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        const std::size_t line = std::size_t(y) * std::size_t(imageWidth) * 4;
        const std::size_t first = line + std::size_t(drawn.left()) * 4;
        const std::size_t last = line + std::size_t(drawn.right()) * 4 + 3;
        for (std::size_t page = first / pageSize(); page <= last / pageSize(); ++page)
            pages.insert(page);
    }
    return {pages.begin(), pages.end()};
}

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
    void aCopyWritesOnlyWhatWasDrawn_data();
    void aCopyWritesOnlyWhatWasDrawn();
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

void TestSharedPixels::aCopyWritesOnlyWhatWasDrawn_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qsizetype>("padding");
    QTest::addColumn<QRect>("drawn");
    // 1024 bytes a line: four lines to a page of 4 KiB.
    const QSize small(256, 64);
    QTest::newRow("nothing drawn") << small << qsizetype(0) << QRect();
    QTest::newRow("a square") << small << qsizetype(0) << QRect(100, 10, 5, 5);
    QTest::newRow("the last pixel") << small << qsizetype(0) << QRect(255, 63, 1, 1);
    QTest::newRow("everything") << small << qsizetype(0) << QRect(QPoint(0, 0), small);
    QTest::newRow("lines padded") << small << qsizetype(64) << QRect(100, 10, 5, 5);
    // 4000 bytes a line: the second line's 21st pixel starts 4080 bytes in, so the square's
    // first line ends on the next page.
    QTest::newRow("a square across a page's end")
        << QSize(1000, 20) << qsizetype(0) << QRect(20, 1, 10, 2);
}

void TestSharedPixels::aCopyWritesOnlyWhatWasDrawn()
{
    QFETCH(QSize, size);
    QFETCH(qsizetype, padding);
    QFETCH(QRect, drawn);
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4 + padding;
    std::vector<uchar> memory(std::size_t(bytesPerLine) * std::size_t(size.height()), 0);
    QImage canvas(memory.data(), size.width(), size.height(), bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied);
    if (!drawn.isEmpty())
        fillOpaque(canvas, drawn, qRgb(255, 0, 0));

    const std::shared_ptr<SharedPixels> copy = SharedPixels::copyOf(canvas, "tst-sharedpixels");
    QVERIFY(copy);
    QCOMPARE(copy->bytes(), std::size_t(size.width()) * 4 * std::size_t(size.height()));
    // Before the pixels are read back: reading a page of shared memory gives it memory too.
    QCOMPARE(residentPages(*copy), pagesUnder(drawn, size.width()));
    QCOMPARE(copy->image(size.width(), size.height(), size.width() * 4, canvas.format()), canvas);
}

QTEST_MAIN(TestSharedPixels)
#include "tst_sharedpixels.moc"
