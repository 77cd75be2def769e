// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QObject>

#include <array>

class QWidget;

namespace tirvane {

// The colour chooser. It remembers, for this run only, the colour last confirmed in it and
// its sixteen custom colours; Cancel keeps neither the colour nor the custom colours edited.
class TColorChooser : public QObject {
    Q_OBJECT
public:
    static constexpr int customCount = 16;
    static constexpr QRgb unsetCustom = 0xFFFFFFFF;

    explicit TColorChooser(QWidget *owner);

    // Runs the chooser modally; true when the user confirmed a colour.
    bool execute();

    QColor color() const { return m_color; }
    QRgb customColor(int index) const { return m_custom.at(std::size_t(index)); }

private:
    QWidget *m_owner;
    QColor m_color = Qt::red;
    std::array<QRgb, customCount> m_custom = filledWith(unsetCustom);

    static std::array<QRgb, customCount> filledWith(QRgb rgb);
};

} // namespace tirvane
