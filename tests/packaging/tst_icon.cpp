// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// The drawn icon keeps to what a 16-colour Windows icon can hold and shows the pencil and its
// stroke; every icon file made from it for the desktops is the same picture, pixel for pixel.

#include "application.h"

#include <QFile>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <array>

namespace {

// Checks a small drawing and the files made from it. The drawing is read once, brought to a common
// form and kept in m_icon, which the later tests compare with the program's built-in icon, the
// palette, the expected places of the colours and the made files. Two further tests read the
// Windows icon as raw bytes, since its bit depth and mask layout do not show in a decoded picture.
// initTestCase() has to succeed first: Qt Test skips the other tests if it fails.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kPurple = 0xFF800080;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The standard 16 colours of VGA and Windows.
constexpr std::array<QRgb, 16> kStandardColours = {
    kBlack,     0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, kPurple,    0xFF008080, 0xFFC0C0C0,
    0xFF808080, kRed,       0xFF00FF00, kYellow,    0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, kWhite,
};

// Fully transparent pixels compare equal whatever colour they carry.
QImage normalised(const QImage &image)
{
    // One fixed format makes pixel values comparable between files that decode differently. A null
    // image stays null and skips the loops, so callers can still test for it afterwards.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            if (qAlpha(result.pixel(x, y)) == 0)
                result.setPixel(x, y, 0);
        }
    }
    return result;
}

// Averages the middles of the pixels that have exactly this colour, hence the 0.5: pixels (0, 0)
// and (1, 0) centre on (1, 0.5). A real centre is never below 0.5, so (-1, -1) can stand for a
// colour that does not occur.
QPointF centreOf(const QImage &image, QRgb colour)
{
    QPointF sum;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour) {
                sum += QPointF(x + 0.5, y + 0.5);
                ++count;
            }
        }
    }
    return count == 0 ? QPointF(-1, -1) : sum / count;
}

} // namespace

class TestIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void programLoadsTheDrawnIcon();
    void isThirtyTwoPixelsSquare();
    void keepsToSixteenColoursAndAMask();
    void colourLiesWherePictured_data();
    void colourLiesWherePictured();
    void madeFileMatchesTheDrawing_data();
    void madeFileMatchesTheDrawing();
    void windowsIconIsFourBitWithAMask_data();
    void windowsIconIsFourBitWithAMask();
    void windowsIconLeavesTheScreenAloneUnderTheMask();

private:
    QByteArray readIco() const;

    QImage m_icon;
};

void TestIcon::initTestCase()
{
    m_icon = normalised(QImage(QStringLiteral(TIRVANE_ICON_SOURCE)));
    QVERIFY2(!m_icon.isNull(), "the XPM cannot be read");
}

void TestIcon::programLoadsTheDrawnIcon()
{
    const QImage loaded = tirvane::programIcon();
    QVERIFY2(!loaded.isNull(), "the program's built-in icon cannot be read");
    QCOMPARE(normalised(loaded), m_icon);
}

void TestIcon::isThirtyTwoPixelsSquare() { QCOMPARE(m_icon.size(), QSize(32, 32)); }

void TestIcon::keepsToSixteenColoursAndAMask()
{
    int transparent = 0;
    for (int y = 0; y < m_icon.height(); ++y) {
        for (int x = 0; x < m_icon.width(); ++x) {
            const QRgb pixel = m_icon.pixel(x, y);
            // normalised() has made transparent pixels 0, while opaque black is 0xFF000000, so the
            // two cannot be confused. A half-transparent pixel fails the palette search below, as
            // the standard colours are all opaque.
            if (pixel == 0) {
                ++transparent;
                continue;
            }
            QVERIFY2(std::ranges::find(kStandardColours, pixel) != kStandardColours.end(),
                     qPrintable(QStringLiteral("pixel (%1, %2) is #%3")
                                    .arg(x)
                                    .arg(y)
                                    .arg(pixel, 8, 16, QLatin1Char('0'))));
        }
    }
    QVERIFY2(transparent > 0, "nothing shows through the mask");
}

void TestIcon::colourLiesWherePictured_data()
{
    // Where the middle of each colour's pixels lies: the pencil runs from the top-right
    // corner to the centre, the stroke runs across the lower half.
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRectF>("area");
    // The areas are given as left, top, width and height: this one spans 16 to 32 across and 0 to
    // 16 down.
    QTest::addRow("purple pencil in the upper right") << kPurple << QRectF(16, 0, 16, 16);
    QTest::addRow("white highlights on the pencil") << kWhite << QRectF(12, 0, 20, 20);
    QTest::addRow("yellow collar near the centre") << kYellow << QRectF(10, 10, 10, 10);
    QTest::addRow("black outline around the pencil") << kBlack << QRectF(10, 0, 22, 22);
    QTest::addRow("red stroke in the lower half") << kRed << QRectF(0, 16, 32, 16);
}

void TestIcon::colourLiesWherePictured()
{
    QFETCH(QRgb, colour);
    QFETCH(QRectF, area);
    const QPointF centre = centreOf(m_icon, colour);
    // Catches the (-1, -1) of centreOf() first, so that a missing colour is not reported as a
    // misplaced one.
    QVERIFY2(centre.x() >= 0, "the colour is missing");
    QVERIFY2(area.contains(centre),
             qPrintable(
                 QStringLiteral("its pixels centre on (%1, %2)").arg(centre.x()).arg(centre.y())));
}

void TestIcon::madeFileMatchesTheDrawing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("factor");
    QTest::addRow("Windows icon") << QStringLiteral(TIRVANE_ICO) << 1;
    const QStringList sizes = QStringLiteral(TIRVANE_ICON_SIZES).split(QLatin1Char(','));
    const QStringList pngs = QStringLiteral(TIRVANE_ICON_PNGS).split(QLatin1Char(','));
    // The two lists are matched by position. Stopping here when their lengths differ keeps pngs[i]
    // below within range.
    QCOMPARE(pngs.size(), sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i].toInt();
        // The factor is a whole number: 64 / 32 gives 2. A size that is no multiple of 32 would be
        // rounded down, and the comparison would then fail on the image size.
        QTest::addRow("theme icon %dx%d", size, size) << pngs[i] << size / 32;
    }
}

void TestIcon::madeFileMatchesTheDrawing()
{
    QFETCH(QString, path);
    QFETCH(int, factor);
    const QImage made(path);
    QVERIFY2(!made.isNull(), qPrintable(path + QStringLiteral(" cannot be read")));
    // The fast transformation repeats pixels without blending, so at factor 2 a pixel becomes a 2
    // x 2 block of the same colour. Smooth scaling would bring in colours the drawing does not
    // have.
    const QImage expected
        = m_icon.scaled(m_icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QCOMPARE(normalised(made), expected);
}

void TestIcon::windowsIconIsFourBitWithAMask_data()
{
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<quint32>("expected");
    // ICONDIR and its one entry, then the BITMAPINFOHEADER at offset 22.
    QTest::addRow("an icon file") << qsizetype(2) << 2 << quint32(1);
    QTest::addRow("one image") << qsizetype(4) << 2 << quint32(1);
    QTest::addRow("listed as 32 wide") << qsizetype(6) << 1 << quint32(32);
    QTest::addRow("listed as 32 high") << qsizetype(7) << 1 << quint32(32);
    QTest::addRow("listed with 16 colours") << qsizetype(8) << 1 << quint32(16);
    QTest::addRow("listed with 4 bits a pixel") << qsizetype(12) << 2 << quint32(4);
    QTest::addRow("bitmap 32 wide") << qsizetype(22 + 4) << 4 << quint32(32);
    // The height in the header counts both blocks of rows: 32 of colour and 32 of mask make 64.
    QTest::addRow("bitmap twice as high, for the AND mask")
        << qsizetype(22 + 8) << 4 << quint32(64);
    QTest::addRow("bitmap of 4 bits a pixel") << qsizetype(22 + 14) << 2 << quint32(4);
    QTest::addRow("bitmap uncompressed") << qsizetype(22 + 16) << 4 << quint32(0);
}

void TestIcon::windowsIconIsFourBitWithAMask()
{
    QFETCH(qsizetype, offset);
    QFETCH(int, bytes);
    QFETCH(quint32, expected);
    const QByteArray ico = readIco();
    // Header, 16-entry palette, 4-bit colour rows and 1-bit mask rows, both padded to 32 bits.
    QCOMPARE(ico.size(), qsizetype(22 + 40 + 16 * 4 + 32 * 16 + 32 * 4));
    quint32 value = 0;
    // The fields are little-endian, so the last byte goes in first: 40 00 00 00 in hexadecimal
    // gives 0x40, which is 64.
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | quint8(ico[offset + i]);
    QCOMPARE(value, expected);
}

void TestIcon::windowsIconLeavesTheScreenAloneUnderTheMask()
{
    // Windows XORs the colour bits into the screen where the mask is set, so they must be
    // zero there, or the desktop would show through in inverted colours.
    const QByteArray ico = readIco();
    // The colour bits start at byte 126 and the mask at byte 638. A row of 32 pixels fills 16
    // bytes of colour and 4 of mask with no padding, so one running pixel number can address both
    // blocks across rows.
    constexpr qsizetype colourBits = 22 + 40 + 16 * 4;
    constexpr qsizetype maskBits = colourBits + 32 * 16;
    QCOMPARE(ico.size(), maskBits + 32 * 4);
    for (qsizetype pixel = 0; pixel < 32 * 32; ++pixel) {
        const bool masked = quint8(ico[maskBits + pixel / 8]) & (0x80 >> (pixel % 8));
        // The leftmost pixel sits in the highest bits. Pixel 10 is mask bit 0x20 of byte 1 and the
        // upper half of colour byte 5; pixel 11 is the lower half of that same byte. The shift
        // binds tighter than the `&`.
        const int index = quint8(ico[colourBits + pixel / 2]) >> (pixel % 2 == 0 ? 4 : 0) & 0xF;
        if (masked)
            QVERIFY2(
                index == 0,
                qPrintable(QStringLiteral("bitmap pixel %1 has colour %2").arg(pixel).arg(index)));
    }
}

QByteArray TestIcon::readIco() const
{
    QFile file(QStringLiteral(TIRVANE_ICO));
    // An unreadable file gives an empty array, which the callers' size checks reject before they
    // index into it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTEST_MAIN(TestIcon)
#include "tst_icon.moc"
