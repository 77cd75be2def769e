// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "colorchooser.h"
#include "form1.h"
#include "formfixture.h"
#include "imagelist.h"
#include "pen.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

using namespace tirvane;

// Sends mouse events to the form's window and compares its picture before and after, through the
// bounds, number and colours of the changed pixels. Every test and every data row gets a new form.
// The pen lives in the globals LineWidth and LineColor, which some tests change; others count on
// width 5 and red, so a new fixture has to start from that pen.
class TestForm1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startsAsABorderlessWindowOverTheMonitor();
    void ownsItsComponents();
    void pressLeavesOneSquare_data();
    void pressLeavesOneSquare();
    void drawsNothing_data();
    void drawsNothing();
    void releasingTheKeyLetsTheNextMoveDraw();
    void releasingTheMiddleButtonLetsTheNextMoveDraw();
    void doubleClickLeavesOnlyItsFirstSquare();
    void everyMoveLeavesItsOwnSquare();
    void newPenAppliesToTheNextSquareOnly();
    void repaintKeepsTheDrawing();

private:
    // Events go to the native window rather than the widget, so they take Qt's normal delivery
    // path.
    QWindow *window() const { return m_fixture->form().windowHandle(); }
    void move(QPoint pos, Qt::KeyboardModifiers modifiers = {});

    std::unique_ptr<FormFixture> m_fixture;
};

void TestForm1::init() { m_fixture = std::make_unique<FormFixture>(); }

void TestForm1::cleanup() { m_fixture.reset(); }

// No button is named because a move changes none. QTest remembers the buttons pressed earlier and
// reports them as held, which makes a move after a press a drag.
void TestForm1::move(QPoint pos, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, modifiers, pos);
}

void TestForm1::startsAsABorderlessWindowOverTheMonitor()
{
    const TForm1 &form = m_fixture->form();
    QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(form.windowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Compared with the full screen geometry, not the available one, so panels and docks must be
    // covered too.
    QCOMPARE(form.geometry(), form.screen()->geometry());
    QCOMPARE(form.windowTitle(), QStringLiteral("Tirvane"));
    QCOMPARE(form.accessibleName(), QString::fromUtf16(u"\u3000Tirvane\u3000\u3000Ostrelka"));
    QCOMPARE(LineWidth, 5);
    QCOMPARE(LineColor, clRed);
}

void TestForm1::ownsItsComponents()
{
    const TForm1 &form = m_fixture->form();
    QCOMPARE(form.findChild<QObject *>(QStringLiteral("ActionList1")), form.ActionList1);
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(form.findChild<QObject *>(QStringLiteral("ColorDialog1")),
             static_cast<QObject *>(form.ColorDialog1));
    QCOMPARE(form.findChild<QObject *>(QStringLiteral("ImageList1")),
             static_cast<QObject *>(form.ImageList1));
    QCOMPARE(form.findChild<QMenu *>(QStringLiteral("PopupMenu1")), form.PopupMenu1);
    QStringList actions;
    for (const QAction *action : form.ActionList1->findChildren<QAction *>())
        actions.append(action->objectName());
    // The comparison includes the order in which the children are found, so adding or moving an
    // action means changing this list as well.
    QCOMPARE(actions,
             (QStringList {
                 QStringLiteral("ActColor"), QStringLiteral("ActClose"), QStringLiteral("ActWide"),
                 QStringLiteral("ActMidle"), QStringLiteral("ActNarrow"), QStringLiteral("ActSW"),
                 QStringLiteral("ActBlack"), QStringLiteral("ActRed"), QStringLiteral("ActYellow"),
                 QStringLiteral("ActFuchsia"), QStringLiteral("ActWhite"),
                 QStringLiteral("ActLime"), QStringLiteral("ActAqua")}));
}

// The pressed point is the square's top left corner: size 3 at (10,20) covers x 10 to 12 and y 20
// to 22.
void TestForm1::pressLeavesOneSquare_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("expected");

    const QSize screen = QGuiApplication::primaryScreen()->size();
    QTest::newRow("size 5 at (10,20): 25 pixels") << 5 << QPoint(10, 20) << QRect(10, 20, 5, 5);
    QTest::newRow("size 3 at (10,20): x 10..12, y 20..22")
        << 3 << QPoint(10, 20) << QRect(10, 20, 3, 3);
    QTest::newRow("size 20 at (1,1)") << 20 << QPoint(1, 1) << QRect(1, 1, 20, 20);
    // Only 4 columns and 2 rows are left from this point to the corner, so 8 of the 100 pixels of
    // a size 10 square can show.
    QTest::newRow("cut at the bottom-right corner")
        << 10 << QPoint(screen.width() - 4, screen.height() - 2)
        << QRect(screen.width() - 4, screen.height() - 2, 4, 2);
}

void TestForm1::pressLeavesOneSquare()
{
    QFETCH(int, width);
    QFETCH(QPoint, at);
    QFETCH(QRect, expected);
    LineWidth = width;
    const QImage before = m_fixture->picture();
    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    const PictureDiff diff = diffPictures(before, m_fixture->picture());
    QCOMPARE(diff.bounds, expected);
    // Bounds alone would also fit an outline or a few scattered pixels. A count equal to the area
    // shows that the square is filled, for example 25 for size 5.
    QCOMPARE(diff.count, expected.width() * expected.height());
    QCOMPARE(diff.colors, QSet<QRgb> {qRgb(255, 0, 0)});
}

void TestForm1::drawsNothing_data()
{
    // NoButton means that the row skips press and release and tests the bare move.
    QTest::addColumn<Qt::MouseButton>("press");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("drag with shift") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("drag with ctrl") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("drag with alt") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("right button") << Qt::RightButton << Qt::KeyboardModifiers();
    QTest::newRow("middle button") << Qt::MiddleButton << Qt::KeyboardModifiers();
    QTest::newRow("side button") << Qt::BackButton << Qt::KeyboardModifiers();
    QTest::newRow("move with no button") << Qt::NoButton << Qt::KeyboardModifiers();
}

void TestForm1::drawsNothing()
{
    QFETCH(Qt::MouseButton, press);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // Taken before the press, so neither the press nor the move after it may leave a pixel.
    const QImage before = m_fixture->picture();
    if (press != Qt::NoButton)
        QTest::mousePress(window(), press, modifiers, QPoint(100, 100));
    move(QPoint(120, 110), modifiers);
    QCOMPARE(diffPictures(before, m_fixture->picture()).count, 0);
    // Released so that QTest does not go on reporting the button as held in later tests.
    if (press != Qt::NoButton)
        QTest::mouseRelease(window(), press, modifiers, QPoint(120, 110));
    // The right button coming up opens the menu, which must not stay open for the next row. In the
    // other rows this does nothing.
    m_fixture->form().PopupMenu1->hide();
}

void TestForm1::releasingTheKeyLetsTheNextMoveDraw()
{
    QTest::mousePress(window(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
    // Taken after the press, so only the moves are measured.
    const QImage before = m_fixture->picture();
    move(QPoint(110, 100), Qt::ShiftModifier);
    QCOMPARE(diffPictures(before, m_fixture->picture()).count, 0);
    // The left button is still held and only the modifier is gone. The bounds must be this one
    // square, so the move made with shift is not drawn afterwards either.
    move(QPoint(120, 100));
    QCOMPARE(diffPictures(before, m_fixture->picture()).bounds, QRect(120, 100, 5, 5));
}

void TestForm1::releasingTheMiddleButtonLetsTheNextMoveDraw()
{
    QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mousePress(window(), Qt::MiddleButton, {}, QPoint(100, 100));
    // The left press has already drawn its square by now, so the picture is taken here to leave it
    // out of the comparison.
    const QImage before = m_fixture->picture();
    move(QPoint(110, 100));
    QCOMPARE(diffPictures(before, m_fixture->picture()).count, 0);
    // Only the middle button comes up; the left one stays down, and the next move draws again.
    QTest::mouseRelease(window(), Qt::MiddleButton, {}, QPoint(110, 100));
    move(QPoint(120, 100));
    QCOMPARE(diffPictures(before, m_fixture->picture()).bounds, QRect(120, 100, 5, 5));
}

// The second click comes in black: had its press drawn, a black square would show.
void TestForm1::doubleClickLeavesOnlyItsFirstSquare()
{
    const QImage before = m_fixture->picture();
    const QPoint at(50, 50);
    // Starting 10 seconds after the last event keeps the first press from pairing with an earlier
    // click. Each event then adds 10 ms, which puts the two presses 20 ms apart, close enough to
    // be a double click.
    int time = QTest::lastMouseTimestamp + 10000;
    // state holds the buttons that are down after the event, so it is empty for a release, while
    // button names the one that changed.
    const auto send
        = [&](QEvent::Type type, Qt::MouseButtons state, Qt::MouseButton button, QPoint pos) {
              qt_handleMouseEvent(window(), pos, window()->mapToGlobal(pos), state, button, type,
                                  {}, time += 10);
          };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    send(QEvent::MouseButtonRelease, {}, Qt::LeftButton, at);
    LineColor = clBlack;
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    QCoreApplication::processEvents();
    PictureDiff diff = diffPictures(before, m_fixture->picture());
    QCOMPARE(diff.bounds, QRect(at, QSize(5, 5)));
    QCOMPARE(diff.colors, QSet<QRgb> {qRgb(255, 0, 0)});

    // The button is still down from the second press, so this move draws, now in black. The
    // changes then reach from x 50 to 74, which is 25 wide and 5 high.
    send(QEvent::MouseMove, Qt::LeftButton, Qt::NoButton, QPoint(70, 50));
    send(QEvent::MouseButtonRelease, {}, Qt::LeftButton, QPoint(70, 50));
    // Hands the clock back to QTest, so that later events come after these and do not join them as
    // another double click.
    QTest::lastMouseTimestamp = time + 10000;
    QCoreApplication::processEvents();
    diff = diffPictures(before, m_fixture->picture());
    QCOMPARE(diff.bounds, QRect(50, 50, 25, 5));
    QCOMPARE(diff.colors, (QSet<QRgb> {qRgb(255, 0, 0), qRgb(0, 0, 0)}));
}

void TestForm1::everyMoveLeavesItsOwnSquare()
{
    const QImage before = m_fixture->picture();
    QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(10, 300));
    constexpr int moves = 60;
    // Steps of 8 with squares 5 wide leave gaps of 3, so no two squares share a pixel and a
    // dropped or merged move would lower the count.
    for (int i = 1; i <= moves; ++i)
        move(QPoint(10 + 8 * i, 300));
    const PictureDiff diff = diffPictures(before, m_fixture->picture());
    // The press adds one square to the 60 moves: 61 times 25 is 1525 pixels. The last square
    // starts at x 490, so the bounds are 485 wide.
    QCOMPARE(diff.count, (moves + 1) * 25);
    QCOMPARE(diff.bounds, QRect(10, 300, 8 * moves + 5, 5));
}

void TestForm1::newPenAppliesToTheNextSquareOnly()
{
    const QImage before = m_fixture->picture();
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(200, 200));
    m_fixture->form().ActSWExecute();
    m_fixture->form().ActAquaExecute();
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(300, 200));
    const QImage after = m_fixture->picture();
    QCOMPARE(diffPictures(before, after).colors, (QSet<QRgb> {qRgb(255, 0, 0), qRgb(0, 255, 255)}));
    // The first square ends at (204,204) and must still be red. The pixel at x 205 is just outside
    // and must be unchanged, so the wider pen did not alter what was already drawn.
    QCOMPARE(after.pixel(204, 204), qRgb(255, 0, 0));
    QCOMPARE(after.pixel(205, 200), before.pixel(205, 200));
    // The far corner of the second square, 300 + 19 and 200 + 19, shows that the new pen is 20
    // wide.
    QCOMPARE(after.pixel(319, 219), qRgb(0, 255, 255));
}

// The window keeps its own picture, so whatever covered it comes back as it was drawn.
void TestForm1::repaintKeepsTheDrawing()
{
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(30, 40));
    const QImage drawn = m_fixture->picture();
    m_fixture->form().repaint();
    QCOMPARE(diffPictures(drawn, m_fixture->picture()).count, 0);
    // Makes sure there was a drawing to keep; without a square, the comparison above would pass
    // for an empty window.
    QCOMPARE(drawn.pixel(30, 40), qRgb(255, 0, 0));
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
