// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "referencemodel.h"

#include "pen.h"
#include "shiftstate.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>

#include <cstring>

namespace tirvane {

namespace {

struct PenCommand {
    const char *name;
    int width;
    TColor color;
};

// What each command does to the pen, written out here rather than read back from the program.
constexpr PenCommand penCommands[] {
    {"ActSW", 20, 0},           {"ActWide", 10, 0},           {"ActMidle", 5, 0},
    {"ActNarrow", 3, 0},        {"ActBlack", 0, clBlack},     {"ActRed", 0, clRed},
    {"ActYellow", 0, clYellow}, {"ActFuchsia", 0, clFuchsia}, {"ActWhite", 0, clWhite},
    {"ActLime", 0, clLime},     {"ActAqua", 0, clAqua}};

} // namespace

ReferenceModel::ReferenceModel(const QImage &start)
    : m_picture(start.convertToFormat(QImage::Format_ARGB32))
{
}

bool ReferenceModel::take(const PointerReport &report)
{
    using Kind = PointerReport::Kind;
    switch (report.kind) {
    case Kind::Move:
        // The toolkit drops a move that does not move: it has nothing new to report.
        if (report.pos == m_pointer)
            return false;
        m_pointer = report.pos;
        return stamp(report.buttons, report.modifiers, false, report.pos);
    case Kind::Press:
    case Kind::Release: {
        // A button report away from the last position is first a move, with the buttons as
        // they were before the button changed.
        bool stamped = reach(report.pos, report.buttons ^ report.button, report.modifiers);
        if (report.kind == Kind::Release)
            return stamped;
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const bool second
            = report.button == m_lastPress && report.time - m_lastPressTime < interval;
        m_lastPress = report.button;
        m_lastPressTime = report.time;
        return stamp(report.buttons, report.modifiers, second, report.pos) || stamped;
    }
    case Kind::Key:
        return false;
    case Kind::Command:
        command(report.command);
        return false;
    }
    return false;
}

bool ReferenceModel::reach(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (pos == m_pointer)
        return false;
    m_pointer = pos;
    return stamp(buttons, modifiers, false, pos);
}

bool ReferenceModel::stamp(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                           bool doubleClick, QPoint pos)
{
    const QRect square = stampRect(shiftStateOf(buttons, modifiers, doubleClick), pos.x(), pos.y(),
                                   m_lineWidth, m_picture.rect());
    if (square.isEmpty())
        return false;
    QPainter(&m_picture).fillRect(square, QColor::fromRgb(toRgb(m_lineColor)));
    ++m_squares;
    return true;
}

bool ReferenceModel::takeTouch(int finger, Finger change, QPoint pos,
                               Qt::KeyboardModifiers modifiers)
{
    if (change == Finger::Up) {
        m_fingers.remove(finger);
        if (finger == m_drawingFinger)
            m_drawingFinger = -1;
        return false;
    }
    if (change == Finger::Down && m_fingers.isEmpty())
        m_drawingFinger = finger;
    // A finger that stays where it was has nothing new to report.
    if (change == Finger::Move && m_fingers.value(finger) == pos)
        return false;
    m_fingers[finger] = pos;
    const bool alone = finger == m_drawingFinger && m_fingers.size() == 1;
    return stamp(alone ? Qt::LeftButton : Qt::NoButton, modifiers, false, pos);
}

bool ReferenceModel::takePen(QPoint pos, Qt::MouseButtons buttons, bool eraser,
                             Qt::KeyboardModifiers modifiers)
{
    const bool moved = pos != m_pen;
    const bool pressed = (buttons & ~m_penButtons) != Qt::NoButton;
    // A button coming up stamps nothing, wherever it comes up, as with the mouse.
    const bool released = (m_penButtons & ~buttons) != Qt::NoButton;
    m_pen = pos;
    m_penButtons = buttons;
    if (eraser || released || !(moved || pressed))
        return false;
    return stamp(buttons, modifiers, false, pos);
}

void ReferenceModel::command(const char *name)
{
    for (const PenCommand &pen : penCommands) {
        if (std::strcmp(pen.name, name) != 0)
            continue;
        if (pen.width)
            m_lineWidth = pen.width;
        else
            m_lineColor = pen.color;
        return;
    }
    qFatal("no such pen command: %s", name);
}

} // namespace tirvane
