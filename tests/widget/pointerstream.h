// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

namespace tirvane {

// One report of a stream as the window system hands it to the toolkit, or a pen command
// chosen between two strokes.
struct PointerReport {
    enum class Kind { Move, Press, Release, Key, Command };

    Kind kind = Kind::Move;
    QPoint pos;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons = Qt::NoButton; // held once the report has happened
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    Qt::Key key = Qt::Key_unknown; // a modifier key going down or up; unknown for keypad
    bool keyDown = false;
    const char *command = nullptr;
    int time = 0; // milliseconds from the start of the stream
};

// Milliseconds between two reports: beyond any double-click interval, so that the only
// double clicks are those a stream makes on purpose.
inline constexpr int reportsApart = 1000;

// A long, hostile but physically possible stream for one case number: buttons go down only
// when up and up only when down; presses are far apart in time except inside the double
// clicks the stream makes on purpose; the pen changes only while no button is held; and the
// stream ends with every button and key up again.
QList<PointerReport> hostileStream(quint64 caseNumber, QSize window, int length);

QString describe(const PointerReport &report);

} // namespace tirvane
