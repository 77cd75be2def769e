// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "formfixture.h"

#include "application.h"
#include "form1.h"

#include <QTest>

namespace tirvane {

// Shows the form in a real window for a test, takes pictures of it and compares two of them pixel
// by pixel; both pictures must share a size, since the walk follows the first.
PictureDiff diffPictures(const QImage &before, const QImage &after)
{
    PictureDiff diff;
    const QImage a = before.convertToFormat(QImage::Format_ARGB32);
    const QImage b = after.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            diff.bounds |= QRect(x, y, 1, 1);
            ++diff.count;
            diff.colors.insert(b.pixel(x, y));
        }
    }
    return diff;
}

FormFixture::FormFixture()
{
    prepareApplication();
    m_form = std::make_unique<TForm1>();
    Form1 = m_form.get();
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qFatal("the window was never exposed");
}

// This body runs before m_form is destroyed, so Form1 does not point at a window that is going
// away.
FormFixture::~FormFixture() { Form1 = nullptr; }

QImage FormFixture::picture() const { return m_form->grab().toImage(); }

} // namespace tirvane
