// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>

class QWidget;

namespace tirvane {

// Says once, on standard error, when the user presses a button on the window and the
// compositor has not put it in the state it asked for (full screen, or maximised where that
// shows the desktop): the window covers less than it should, and it goes on drawing there. Only
// on Wayland, where the compositor alone decides a window's size.
class CoverWatch : public QObject {
    Q_OBJECT
public:
    CoverWatch(QWidget &window, Qt::WindowState wanted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    Qt::WindowState m_wanted = Qt::WindowFullScreen;
    bool m_told = false;
};

} // namespace tirvane
