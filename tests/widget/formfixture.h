// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSet>

#include <memory>

namespace tirvane {

class TForm1;

// What changed between two pictures of the window.
struct PictureDiff {
    QRect bounds;
    int count = 0;
    QSet<QRgb> colors;
};

PictureDiff diffPictures(const QImage &before, const QImage &after);

// A shown window, as the program makes it, with helpers to look at it.
class FormFixture {
public:
    FormFixture();
    ~FormFixture();

    TForm1 &form() const { return *m_form; }
    QImage picture() const;

private:
    std::unique_ptr<TForm1> m_form;
};

} // namespace tirvane
