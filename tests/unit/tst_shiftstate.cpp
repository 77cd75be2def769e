// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "shiftstate.h"

#include <QTest>

using namespace tirvane;

// Checks how mouse, pen and touch input become one set of shift flags. The mouse and pen tests are
// single calls that map buttons and modifiers to flags. The touch test keeps one TouchStroke
// object through a whole sequence of reports, because the answer to a report depends on the
// fingers that came before it.
class TestShiftState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromPointerEvent_data();
    void fromPointerEvent();
    void fromPenReport_data();
    void fromPenReport();
    void touchStroke_data();
    void touchStroke();
};

void TestShiftState::fromPointerEvent_data()
{
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<TShiftState>("expected");

    const Qt::KeyboardModifiers none;
    // A lone enumerator is wrapped in its flags type because the column type must match exactly;
    // two enumerators joined with | already give the flags type.
    QTest::newRow("left") << Qt::MouseButtons(Qt::LeftButton) << none << false
                          << TShiftState(ssLeft);
    QTest::newRow("right") << Qt::MouseButtons(Qt::RightButton) << none << false
                           << TShiftState(ssRight);
    QTest::newRow("middle") << Qt::MouseButtons(Qt::MiddleButton) << none << false
                            << TShiftState(ssMiddle);
    QTest::newRow("left and middle")
        << (Qt::LeftButton | Qt::MiddleButton) << none << false << (ssLeft | ssMiddle);
    QTest::newRow("shift") << Qt::MouseButtons(Qt::LeftButton)
                           << Qt::KeyboardModifiers(Qt::ShiftModifier) << false
                           << (ssLeft | ssShift);
    QTest::newRow("ctrl") << Qt::MouseButtons(Qt::LeftButton)
                          << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                          << (ssLeft | ssCtrl);
    QTest::newRow("alt") << Qt::MouseButtons(Qt::LeftButton)
                         << Qt::KeyboardModifiers(Qt::AltModifier) << false << (ssLeft | ssAlt);
    QTest::newRow("shift, ctrl and alt at once")
        << Qt::MouseButtons(Qt::LeftButton)
        << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << false
        << (ssLeft | ssShift | ssCtrl | ssAlt);
    QTest::newRow("back side button adds nothing")
        << (Qt::LeftButton | Qt::BackButton) << none << false << TShiftState(ssLeft);
    QTest::newRow("forward side button adds nothing")
        << (Qt::LeftButton | Qt::ForwardButton) << none << false << TShiftState(ssLeft);
    // A button without a counterpart leaves the set empty and does not stand in for the left one.
    QTest::newRow("side button alone is nothing")
        << Qt::MouseButtons(Qt::ExtraButton4) << none << false << TShiftState();
    QTest::newRow("meta adds nothing")
        << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers(Qt::MetaModifier) << false
        << TShiftState(ssLeft);
    QTest::newRow("keypad adds nothing")
        << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false
        << TShiftState(ssLeft);
    QTest::newRow("group switch adds nothing")
        << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers(Qt::GroupSwitchModifier)
        << false << TShiftState(ssLeft);
    // The double-click flag is added to the held button and does not replace it.
    QTest::newRow("second press of a double click")
        << Qt::MouseButtons(Qt::LeftButton) << none << true << (ssLeft | ssDouble);
    QTest::newRow("no button, no key") << Qt::MouseButtons() << none << false << TShiftState();
}

void TestShiftState::fromPointerEvent()
{
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, doubleClick);
    QFETCH(TShiftState, expected);
    QCOMPARE(shiftStateOf(buttons, modifiers, doubleClick), expected);
}

void TestShiftState::fromPenReport_data()
{
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<bool>("eraser");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<TShiftState>("expected");

    const Qt::KeyboardModifiers none;
    // In these rows a touching pen arrives as the left button, whichever end is down; the eraser
    // column tells the ends apart.
    const Qt::MouseButtons tip = Qt::LeftButton;
    QTest::newRow("tip down is the left button") << tip << false << none << TShiftState(ssLeft);
    QTest::newRow("hovering holds no button")
        << Qt::MouseButtons() << false << none << TShiftState();
    QTest::newRow("barrel button with the tip")
        << (tip | Qt::RightButton) << false << none << (ssLeft | ssRight);
    QTest::newRow("second barrel button with the tip")
        << (tip | Qt::MiddleButton) << false << none << (ssLeft | ssMiddle);
    QTest::newRow("barrel button alone")
        << Qt::MouseButtons(Qt::RightButton) << false << none << TShiftState(ssRight);
    // The same buttons as in the first row, but with the eraser set the left button is dropped.
    QTest::newRow("eraser end down is no button") << tip << true << none << TShiftState();
    // Only the left button is dropped for the eraser; the barrel button still comes through as the
    // right one.
    QTest::newRow("eraser end with the barrel button")
        << (tip | Qt::RightButton) << true << none << TShiftState(ssRight);
    QTest::newRow("tip with shift")
        << tip << false << Qt::KeyboardModifiers(Qt::ShiftModifier) << (ssLeft | ssShift);
}

void TestShiftState::fromPenReport()
{
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(bool, eraser);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(TShiftState, expected);
    QCOMPARE(penShiftState(buttons, eraser, modifiers), expected);
}

void TestShiftState::touchStroke_data()
{
    // Reports: finger id, then + down, ~ moved, - up.
    // Expected: L where the report carries the left button alone, . where it carries none.
    QTest::addColumn<QString>("reports");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one finger down, moving, up") << "1+ 1~ 1~ 1-"
                                                 << "LLL.";
    // The report that lifts finger 2 still carries nothing, although finger 1 is then alone.
    // Finger 1 draws again from its next move, the sixth report.
    QTest::newRow("second finger is no button, nor the first while both touch")
        << "1+ 2+ 2~ 1~ 2- 1~ 1-"
        << "L....L.";
    // Finger 2 came down second, so it stays silent even once it is the only one left; the right
    // to draw does not pass on.
    QTest::newRow("the finger left behind never draws") << "1+ 2+ 1- 2~ 2~ 2-"
                                                        << "L.....";
    // Finger 5 draws although its id is new: what counts is being the first down after all have
    // lifted, not the number.
    QTest::newRow("a new touch after all lift draws again") << "1+ 1- 5+ 5~ 5-"
                                                            << "L.LL.";
    // The stray report itself carries no button, but finger 1 keeps its stroke and its next move
    // still draws.
    QTest::newRow("an up for a finger never down changes nothing") << "1+ 3- 1~ 1-"
                                                                   << "L.L.";
    // Were finger 1 counted twice, the move after it would look like two fingers touching and give
    // a dot.
    QTest::newRow("a finger down again without an up still counts once") << "1+ 1+ 1~ 1-"
                                                                         << "LLL.";
}

void TestShiftState::touchStroke()
{
    QFETCH(QString, reports);
    QFETCH(QString, expected);
    // One object must serve the whole row; a new one for each report would forget which fingers
    // are down.
    TouchStroke stroke;
    QString seen;
    for (const QString &report : reports.split(QLatin1Char(' '))) {
        // A report is exactly one digit and one sign, so ids run from 0 to 9, and a double space
        // in a row would yield an empty report with no sign to read.
        const int finger = report.left(1).toInt();
        const QChar sign = report.at(1);
        // Any sign other than + or - is taken as a move, so a mistyped sign does not fail by
        // itself.
        const auto change = sign == QLatin1Char('+') ? TouchStroke::Change::Down
            : sign == QLatin1Char('-')               ? TouchStroke::Change::Up
                                                     : TouchStroke::Change::Moved;
        const TShiftState state = stroke.take(finger, change, {});
        // The comparison is for equality: left together with any other flag also shows as a dot,
        // so a dot means "not left alone" and not strictly "empty".
        seen += state == TShiftState(ssLeft) ? QLatin1Char('L') : QLatin1Char('.');
    }
    QCOMPARE(seen, expected);
}

QTEST_APPLESS_MAIN(TestShiftState)
#include "tst_shiftstate.moc"
