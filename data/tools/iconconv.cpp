// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// Turns the XPM icon into the files that desktops load: a PNG for the icon theme, enlarged by
// a whole factor without smoothing so the pixel art stays crisp, and a 16-colour ICO with an
// AND mask for the Windows resource, the form that every Windows version shows unchanged.
//
//   tirvane_iconconv INPUT.xpm OUTPUT.png [FACTOR]
//   tirvane_iconconv INPUT.xpm OUTPUT.ico

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <array>
#include <cstdio>
#include <optional>

namespace {

// The standard 16-colour palette in the order that 4-bit Windows bitmaps index it.
constexpr std::array<QRgb, 16> kVgaPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

int fail(const QString &message)
{
    std::fprintf(stderr, "tirvane_iconconv: %s\n", qPrintable(message));
    return 1;
}

std::optional<quint8> paletteIndex(QRgb pixel)
{
    for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
        if (kVgaPalette[i] == (pixel & 0xFFFFFF))
            return static_cast<quint8>(i);
    }
    return std::nullopt;
}

// Bitmap rows are padded to whole 32-bit words.
int rowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// Builds the ICO in memory, or names the first pixel that the 4-bit format cannot hold.
std::optional<QByteArray> toIco(const QImage &image, QString &problem)
{
    const int width = image.width();
    const int height = image.height();
    const int xorStride = rowBytes(width, 4);
    const int andStride = rowBytes(width, 1);
    QByteArray xorBits(xorStride * height, '\0');
    QByteArray andBits(andStride * height, '\0');
    for (int y = 0; y < height; ++y) {
        // DIBs store the bottom row first.
        const int row = height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int alpha = qAlpha(pixel);
            quint8 index = 0;
            if (alpha == 0) {
                andBits[row * andStride + x / 8]
                    = static_cast<char>(andBits[row * andStride + x / 8] | (0x80 >> (x % 8)));
            } else if (const auto found = paletteIndex(pixel); alpha == 255 && found) {
                index = *found;
            } else {
                problem = QStringLiteral("pixel (%1, %2) = #%3 is not a standard 16-colour one")
                              .arg(x)
                              .arg(y)
                              .arg(pixel, 8, 16, QLatin1Char('0'));
                return std::nullopt;
            }
            const int shift = x % 2 == 0 ? 4 : 0;
            char &pair = xorBits[row * xorStride + x / 2];
            pair = static_cast<char>(pair | (index << shift));
        }
    }

    constexpr quint32 headerSize = 40;
    constexpr quint32 directorySize = 6 + 16;
    const auto imageSize = static_cast<quint32>(xorBits.size() + andBits.size());
    const auto bytesInRes = headerSize + 4 * quint32(kVgaPalette.size()) + imageSize;

    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(1);
    // A size of 256 is written as 0 in the directory.
    out << quint8(width & 0xFF) << quint8(height & 0xFF) << quint8(kVgaPalette.size()) << quint8(0)
        << quint16(1) << quint16(4) << bytesInRes << directorySize;
    // The height covers both the colour bits and the mask below them.
    out << headerSize << qint32(width) << qint32(2 * height) << quint16(1) << quint16(4)
        << quint32(0) << imageSize << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (const QRgb colour : kVgaPalette)
        out << quint8(qBlue(colour)) << quint8(qGreen(colour)) << quint8(qRed(colour)) << quint8(0);
    out.writeRawData(xorBits.constData(), static_cast<int>(xorBits.size()));
    out.writeRawData(andBits.constData(), static_cast<int>(andBits.size()));
    return ico;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3 || argc > 4)
        return fail(
            QStringLiteral("usage: tirvane_iconconv INPUT.xpm OUTPUT.png [FACTOR] | OUTPUT.ico"));
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QImage image = QImage(input).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return fail(QStringLiteral("cannot read %1").arg(input));

    QByteArray bytes;
    if (output.endsWith(QLatin1String(".ico"))) {
        if (image.width() > 256 || image.height() > 256)
            return fail(QStringLiteral("%1 is too large for an icon").arg(input));
        QString problem;
        const auto ico = toIco(image, problem);
        if (!ico)
            return fail(QStringLiteral("%1: %2").arg(input, problem));
        bytes = *ico;
    } else if (output.endsWith(QLatin1String(".png"))) {
        bool ok = true;
        const int factor = argc == 4 ? QString::fromLocal8Bit(argv[3]).toInt(&ok) : 1;
        if (!ok || factor < 1)
            return fail(QStringLiteral("the factor must be a positive whole number"));
        const QImage scaled
            = image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!scaled.save(&buffer, "PNG"))
            return fail(QStringLiteral("cannot encode %1").arg(output));
    } else {
        return fail(QStringLiteral("%1: the output must end in .png or .ico").arg(output));
    }

    // Writing through a temporary file keeps a half-written icon from ever looking up to date.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}
