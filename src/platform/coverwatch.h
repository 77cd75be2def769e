// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>

class QWidget;

namespace tirvane {

// Says once, on standard error, when the user presses a button on the window and the
// compositor has not made it full-screen: the window covers less than its monitor, and it goes
// on drawing there. Only on Wayland, where the compositor alone decides a window's size.
class CoverWatch : public QObject {
    Q_OBJECT
public:
    explicit CoverWatch(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    bool m_told = false;
};

} // namespace tirvane
