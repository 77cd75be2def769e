// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "imagelist.h"

#include "formdescription.h"
#include "tcolor.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace tirvane {

namespace {

// A solid square with a one-pixel transparent border and no outline.
QIcon swatch(TColor color)
{
    QPixmap pixmap(TImageList::imageSize, TImageList::imageSize);
    pixmap.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the pixmap is no longer being painted on
    // when the icon takes it. With a size of 16 the fill covers pixels 1 to 14.
    QPainter(&pixmap).fillRect(1, 1, TImageList::imageSize - 2, TImageList::imageSize - 2,
                               QColor::fromRgb(toRgb(color)));
    return QIcon(pixmap);
}

} // namespace

TImageList::TImageList(std::span<const SwatchRow> swatches, QObject *parent)
    : QObject(parent)
{
    for (const SwatchRow &row : swatches) {
        // Grows but never shrinks, so rows may come in any order; a first index of 24 makes 25
        // entries, the others null icons.
        m_images.resize(std::max<qsizetype>(m_images.size(), row.index + 1));
        m_images[row.index] = swatch(row.color);
    }
}

QIcon TImageList::icon(int index) const
{
    return index >= 0 && index < m_images.size() ? m_images[index] : QIcon();
}

} // namespace tirvane
