// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "pointerstream.h"

#include "caserandom.h"

#include <QKeySequence>

#include <algorithm>
#include <array>

namespace tirvane {

namespace {

// Turns a case number into a repeatable stream of pointer, key and pen reports, and puts a single
// report into words. One writer holds the generator, the pointer position, the held buttons and
// modifiers and a clock; each step draws from the generator, updates that state and appends a
// report carrying it. A step that does not fit the buttons held becomes a move instead. All
// choices share one generator, so adding, dropping or reordering a draw changes what follows it in
// the same case.
constexpr std::array pens {"ActSW",     "ActWide",    "ActMidle", "ActNarrow", "ActBlack", "ActRed",
                           "ActYellow", "ActFuchsia", "ActWhite", "ActLime",   "ActAqua"};

struct ModifierKey {
    Qt::KeyboardModifier modifier;
    Qt::Key key;
};

// The keypad flag has no key of its own, hence Key_unknown. The order counts: toggleModifier()
// picks by index and finish() lets keys up in this order.
constexpr std::array modifierKeys {ModifierKey {Qt::ShiftModifier, Qt::Key_Shift},
                                   ModifierKey {Qt::ControlModifier, Qt::Key_Control},
                                   ModifierKey {Qt::AltModifier, Qt::Key_Alt},
                                   ModifierKey {Qt::MetaModifier, Qt::Key_Meta},
                                   ModifierKey {Qt::KeypadModifier, Qt::Key_unknown}};

// Three positions in four lie inside the window, within a square's reach of its edges or a
// few pixels from the last one; the rest wander off as far as a 16-bit pointer report goes.
int coordinate(CaseRandom &random, int extent, int previous)
{
    // The shares are 30, 25, 20, 13, 4 and 8 in a hundred. The extent must be at least 1, because
    // between(0, -1) has a span of 0 to divide by.
    const int roll = random.between(0, 99);
    if (roll < 30)
        return random.between(0, extent - 1);
    // With an extent of 1280 this gives -24 to 24 or 1256 to 1304, so both sides of each edge are
    // met.
    if (roll < 55)
        return (random.percent(50) ? 0 : extent) + random.between(-24, 24);
    // The last position may already be an extreme: 32767 + 12 would leave the 16-bit range without
    // the clamp.
    if (roll < 75)
        return std::clamp(previous + random.between(-12, 12), -32768, 32767);
    if (roll < 88)
        return random.between(-2000, extent + 2000);
    if (roll < 92)
        return random.percent(50) ? -32768 : 32767;
    return random.between(-32768, 32767);
}

// Good for one write(): the clock, the held state and the reports are not reset by a second call.
class StreamWriter {
public:
    StreamWriter(quint64 caseNumber, QSize window)
        : m_random(caseNumber)
        , m_window(window)
    {
    }

    QList<PointerReport> write(int length);

private:
    // Braces evaluate their items from left to right, so x is drawn before y on every compiler.
    // Arguments in parentheses would leave that order open and a case number could replay
    // differently.
    QPoint somewhere()
    {
        return {coordinate(m_random, m_window.width(), m_pos.x()),
                coordinate(m_random, m_window.height(), m_pos.y())};
    }
    Qt::MouseButton anyButton();
    void mouse(PointerReport::Kind kind, Qt::MouseButton button, int after);
    void move();
    void press();
    void release();
    void doubleClick();
    void toggleModifier();
    void changePen(int after = reportsApart);
    void finish();

    CaseRandom m_random;
    QSize m_window;
    QPoint m_pos;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    int m_time = 0;
    QList<PointerReport> m_reports;
};

// The length is a minimum, not an exact count. With 100 asked for, a double click begun at 99
// reports may append five and reach 104, and finish() then adds a release for whatever is still
// held.
QList<PointerReport> StreamWriter::write(int length)
{
    m_pos = {m_window.width() / 2, m_window.height() / 2};
    mouse(PointerReport::Kind::Move, Qt::NoButton, reportsApart);
    while (m_reports.size() < length) {
        // Between strokes the pen often changes, so that squares of every size and colour
        // meet the edges and each other.
        if (m_buttons == Qt::NoButton && m_random.percent(15)) {
            changePen();
            continue;
        }
        // Presses, releases and pen changes that do not fit turn into moves, so moves take more
        // than their 50 in a hundred. With no button held, a pen change comes up in 15% + 85% x
        // 10% = 23.5% of the steps.
        const int roll = m_random.between(0, 99);
        if (roll < 50)
            move();
        else if (roll < 64)
            press();
        else if (roll < 74)
            release();
        else if (roll < 78)
            doubleClick();
        else if (roll < 90)
            toggleModifier();
        else
            changePen();
    }
    finish();
    return m_reports;
}

// The left button most of the time, so that the stream draws a lot.
Qt::MouseButton StreamWriter::anyButton()
{
    const int roll = m_random.between(0, 99);
    if (roll < 55)
        return Qt::LeftButton;
    if (roll < 65)
        return Qt::MiddleButton;
    if (roll < 75)
        return Qt::RightButton;
    if (roll < 88)
        return Qt::BackButton;
    return Qt::ForwardButton;
}

// The clock and the held buttons change before the report is appended, so its buttons are those
// held afterwards: pressing left while right is down reports both, and releasing left then reports
// right alone.
void StreamWriter::mouse(PointerReport::Kind kind, Qt::MouseButton button, int after)
{
    m_time += after;
    if (kind == PointerReport::Kind::Press)
        m_buttons |= button;
    else if (kind == PointerReport::Kind::Release)
        m_buttons &= ~Qt::MouseButtons(button);
    m_reports.append({.kind = kind,
                      .pos = m_pos,
                      .button = button,
                      .buttons = m_buttons,
                      .modifiers = m_modifiers,
                      .time = m_time});
}

void StreamWriter::move()
{
    m_pos = somewhere();
    mouse(PointerReport::Kind::Move, Qt::NoButton, reportsApart);
}

// A press or release may come away from the last move, as X reports it when the pointer
// moved between the two.
void StreamWriter::press()
{
    const Qt::MouseButton button = anyButton();
    // A button that is down cannot go down again.
    if (m_buttons.testFlag(button))
        return move();
    if (m_random.percent(30))
        m_pos = somewhere();
    mouse(PointerReport::Kind::Press, button, reportsApart);
}

// Other buttons come up sooner than the left one, so that strokes run long.
void StreamWriter::release()
{
    const Qt::MouseButtons others = m_buttons & ~Qt::MouseButtons(Qt::LeftButton);
    // With the left button alone held, three tries in ten let it up; with nothing held there is
    // nothing to release. Both other outcomes are moves.
    if (others == Qt::NoButton && !(m_buttons.testFlag(Qt::LeftButton) && m_random.percent(30)))
        return move();
    Qt::MouseButton button = Qt::LeftButton;
    // Left is never among the others, so this draws at least once when another button is held and
    // the left one stays down. It ends because anyButton() can return each button that may be
    // held. With only left held the loop is skipped.
    while (others != Qt::NoButton && !others.testFlag(button))
        button = anyButton();
    if (m_random.percent(30))
        m_pos = somewhere();
    mouse(PointerReport::Kind::Release, button, reportsApart);
}

void StreamWriter::doubleClick()
{
    const Qt::MouseButton button = anyButton();
    if (m_buttons.testFlag(button))
        return move();
    // The position is drawn once, so both clicks fall on the same spot.
    m_pos = somewhere();
    mouse(PointerReport::Kind::Press, button, reportsApart);
    // A press at 5000 ms is released at 5001, any pen command comes at 5001 too, and the second
    // press follows at 5002, well inside a double-click interval. The next step is again
    // reportsApart later.
    mouse(PointerReport::Kind::Release, button, 1);
    // A new pen between the two clicks is what tells a second press that draws from one
    // that does not: otherwise both would fill the same square in the same colour.
    if (m_buttons == Qt::NoButton && m_random.percent(50))
        changePen(0);
    mouse(PointerReport::Kind::Press, button, 1);
    // Sometimes the button stays down, so that the stroke goes on from the second press.
    if (m_random.percent(70))
        mouse(PointerReport::Kind::Release, button, 1);
}

// Keys held come up again more often than new ones go down, so that most reports carry no
// modifier and many of them draw.
void StreamWriter::toggleModifier()
{
    const auto pick = [&] {
        return modifierKeys[std::size_t(m_random.between(0, int(modifierKeys.size()) - 1))];
    };
    ModifierKey which = pick();
    // With one of the five modifiers held, it comes up with a chance of 70% + 30% x 20% = 76%. The
    // redraw ends because only modifiers from the table are ever set.
    if (m_modifiers != Qt::NoModifier && m_random.percent(70)) {
        while (!m_modifiers.testFlag(which.modifier))
            which = pick();
    }
    const bool down = !m_modifiers.testFlag(which.modifier);
    m_modifiers.setFlag(which.modifier, down);
    m_time += reportsApart;
    m_reports.append({.kind = PointerReport::Kind::Key,
                      .pos = m_pos,
                      .buttons = m_buttons,
                      .modifiers = m_modifiers,
                      .key = which.key,
                      .keyDown = down,
                      .time = m_time});
}

// While a button is held this is an ordinary move, and the given delay is not used.
void StreamWriter::changePen(int after)
{
    if (m_buttons != Qt::NoButton)
        return move();
    m_time += after;
    // The buttons keep their default since none is held here. The command points at a string
    // literal, so it outlives the writer.
    m_reports.append({.kind = PointerReport::Kind::Command,
                      .pos = m_pos,
                      .modifiers = m_modifiers,
                      .command = pens[std::size_t(m_random.between(0, int(pens.size()) - 1))],
                      .time = m_time});
}

// Everything comes up where the pointer last was, buttons first, so the key reports below can
// leave their buttons empty and keyDown at false.
void StreamWriter::finish()
{
    for (const Qt::MouseButton button :
         {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton, Qt::BackButton, Qt::ForwardButton})
        if (m_buttons.testFlag(button))
            mouse(PointerReport::Kind::Release, button, reportsApart);
    for (const ModifierKey &which : modifierKeys) {
        if (!m_modifiers.testFlag(which.modifier))
            continue;
        m_modifiers.setFlag(which.modifier, false);
        m_time += reportsApart;
        m_reports.append({.kind = PointerReport::Kind::Key,
                          .pos = m_pos,
                          .modifiers = m_modifiers,
                          .key = which.key,
                          .time = m_time});
    }
}

// Names come in the order of the tables, whatever order things were pressed in: left with shift
// gives {left,shift}, and nothing held gives {}.
QString flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QStringList names;
    const std::pair<Qt::MouseButton, const char *> buttonNames[] {{Qt::LeftButton, "left"},
                                                                  {Qt::RightButton, "right"},
                                                                  {Qt::MiddleButton, "middle"},
                                                                  {Qt::BackButton, "back"},
                                                                  {Qt::ForwardButton, "forward"}};
    for (const auto &[button, name] : buttonNames)
        if (buttons.testFlag(button))
            names.append(QLatin1String(name));
    const std::pair<Qt::KeyboardModifier, const char *> modifierNames[] {
        {Qt::ShiftModifier, "shift"},
        {Qt::ControlModifier, "ctrl"},
        {Qt::AltModifier, "alt"},
        {Qt::MetaModifier, "meta"},
        {Qt::KeypadModifier, "keypad"}};
    for (const auto &[modifier, name] : modifierNames)
        if (modifiers.testFlag(modifier))
            names.append(QLatin1String(name));
    return QLatin1Char('{') + names.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

QList<PointerReport> hostileStream(quint64 caseNumber, QSize window, int length)
{
    // A fresh writer for each call makes equal arguments give equal streams. The window size
    // counts as well as the case number, because coordinates are drawn from it.
    return StreamWriter(caseNumber, window).write(length);
}

QString describe(const PointerReport &report)
{
    // Only the three mouse kinds use this part. A left press with shift held reads: press {left}
    // at (10, 20) t=1000 ms, held {left,shift}.
    const QString at = QStringLiteral("at (%1, %2) t=%3 ms, held %4")
                           .arg(report.pos.x())
                           .arg(report.pos.y())
                           .arg(report.time)
                           .arg(flags(report.buttons, report.modifiers));
    switch (report.kind) {
    case PointerReport::Kind::Move:
        return QStringLiteral("move ") + at;
    case PointerReport::Kind::Press:
        return QStringLiteral("press %1 ").arg(flags(report.button, {})) + at;
    case PointerReport::Kind::Release:
        return QStringLiteral("release %1 ").arg(flags(report.button, {})) + at;
    case PointerReport::Kind::Key:
        return QStringLiteral("key %1 %2, now %3")
            .arg(report.key == Qt::Key_unknown ? QStringLiteral("(keypad flag)")
                                               : QKeySequence(report.key).toString(),
                 QLatin1String(report.keyDown ? "down" : "up"), flags({}, report.modifiers));
    case PointerReport::Kind::Command:
        return QStringLiteral("command %1").arg(QLatin1String(report.command));
    }
    return {};
}

} // namespace tirvane
