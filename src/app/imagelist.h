// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

#include <span>

namespace tirvane {

struct SwatchRow;

// The menu's images, looked up by index. Only the colour swatches are made; every other index
// has no picture.
class TImageList : public QObject {
    Q_OBJECT
public:
    static constexpr int imageSize = 16;

    TImageList(std::span<const SwatchRow> swatches, QObject *parent);

    QIcon icon(int index) const;
    int count() const { return int(m_images.size()); }

private:
    QList<QIcon> m_images;
};

} // namespace tirvane
