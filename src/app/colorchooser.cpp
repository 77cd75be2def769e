// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "colorchooser.h"

#include "placement.h"

#include <QApplication>
#include <QColorDialog>
#include <QScreen>
#include <QWindow>

namespace tirvane {

TColorChooser::TColorChooser(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("ColorDialog1"));
}

std::array<QRgb, TColorChooser::customCount> TColorChooser::filledWith(QRgb rgb)
{
    std::array<QRgb, customCount> colors;
    colors.fill(rgb);
    return colors;
}

bool TColorChooser::execute()
{
    // Qt keeps custom colours program-wide and edits them in place; load ours each time so
    // that a cancelled opening leaves no trace.
    for (int i = 0; i < customCount; ++i)
        QColorDialog::setCustomColor(i, m_custom.at(std::size_t(i)));

    QColorDialog dialog(m_color, m_owner);
    dialog.setObjectName(QStringLiteral("ColorDialog1Window"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.adjustSize();
    dialog.winId();
    const QWidget *active = QApplication::activeWindow() ? QApplication::activeWindow() : m_owner;
    if (const QScreen *screen = active ? active->screen() : nullptr) {
        // Frame margins are known once the native window exists (winId above makes it), where
        // the platform draws one.
        const QMargins frame = dialog.windowHandle()->frameMargins();
        const QSize outer = dialog.size().grownBy(frame);
        dialog.move(dialogPosition(screen->availableGeometry(), outer));
    }

    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_color = dialog.selectedColor();
    for (int i = 0; i < customCount; ++i)
        m_custom.at(std::size_t(i)) = QColorDialog::customColor(i).rgba();
    return true;
}

} // namespace tirvane
