// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "shiftstate.h"

#include <QTest>

using namespace tirvane;

class TestShiftState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromPointerEvent_data();
    void fromPointerEvent();
};

void TestShiftState::fromPointerEvent_data()
{
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<TShiftState>("expected");

    const Qt::KeyboardModifiers none;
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

QTEST_APPLESS_MAIN(TestShiftState)
#include "tst_shiftstate.moc"
