// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "form1.h"
#include "formfixture.h"
#include "pen.h"
#include "referencemodel.h"

#include <QMenu>
#include <QPointingDevice>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

using namespace tirvane;

namespace {

using Finger = ReferenceModel::Finger;

// One step of a row's script, as a touch screen, a pen tablet or a mouse reports it:
//   finger N down|move X,Y   finger N up         a finger on the touch screen
//   pen X,Y [tip] [barrel] [eraser]              a pen report with what it holds; none: hovering
//   mouse down|move|up X,Y                       the left mouse button
// and any step may end in "shift" for the Shift key held.
struct Step {
    QString device;
    // Stays empty for a pen, whose reports carry no action word: what it does is told by its flags
    // alone.
    QString what;
    int id = 0;
    // In the window's own coordinates. It stays at 0,0 when the step names no place, as in "finger
    // 1 up".
    QPoint pos;
    QStringList flags;
};

// Takes the words from the front in the order the script gives them, so each branch relies on the
// ones before it having removed theirs. "finger 2 move 330,300 shift" becomes device finger, id 2,
// what move, pos (330, 300) and flags {shift}. A step must hold the words its device needs, as
// takeFirst() may not be called on an empty list.
QList<Step> parse(const QString &script)
{
    QList<Step> steps;
    for (const QString &text : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The scripts are joined from several literals, with or without a blank after the
        // semicolon. Trimming makes sure the first word is the device and not an empty string.
        QStringList words = text.simplified().split(QLatin1Char(' '));
        Step step;
        step.device = words.takeFirst();
        if (step.device == QLatin1String("finger"))
            step.id = words.takeFirst().toInt();
        // For a pen the next word is already the position, which would be lost if it were taken
        // here as the action.
        if (step.device != QLatin1String("pen"))
            step.what = words.takeFirst();
        // The comma tells a position from a flag, so a step without a position keeps its flags
        // whole.
        if (!words.isEmpty() && words.first().contains(QLatin1Char(','))) {
            const QStringList xy = words.takeFirst().split(QLatin1Char(','));
            step.pos = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
        }
        step.flags = words;
        steps.append(step);
    }
    return steps;
}

Qt::KeyboardModifiers modifiersOf(const Step &step)
{
    return step.flags.contains(QLatin1String("shift")) ? Qt::ShiftModifier : Qt::NoModifier;
}

// The tip counts as the left button and the barrel button as the right one, so "tip barrel" holds
// both and a hovering pen none. The window and the model both get their buttons from here. The
// eraser is no button: pen() reports it through another device.
Qt::MouseButtons penButtons(const Step &step)
{
    Qt::MouseButtons buttons;
    buttons.setFlag(Qt::LeftButton, step.flags.contains(QLatin1String("tip")));
    buttons.setFlag(Qt::RightButton, step.flags.contains(QLatin1String("barrel")));
    return buttons;
}

} // namespace

// Fingers on a touch screen and a pen on a tablet, through the real window as the window
// system hands them to the toolkit: they must draw as the left button does and keep its rules,
// judged against the same model of the stamping rule as the hostile pointer streams.
class TestTouchPen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void drawsAsTheLeftButtonDoes_data();
    void drawsAsTheLeftButtonDoes();

private:
    bool play(const Step &step, ReferenceModel &model);
    void touch(const Step &step);
    void pen(const Step &step);
    void mouse(const Step &step);

    std::unique_ptr<FormFixture> m_fixture;
    QPointingDevice *m_touchScreen = nullptr;
    QPointingDevice *m_stylus = nullptr;
    QPointingDevice *m_eraser = nullptr;
    // Where each finger now touching was last reported, by its id. touch() needs it for the
    // fingers a step does not mention and for the place of a lift.
    QMap<int, QPoint> m_fingers;
    // The buttons held after the latest mouse step. They outlast the finger and pen steps in
    // between, so a mouse drag can go on through them.
    Qt::MouseButtons m_mouseButtons;
    // In milliseconds. It is not reset between rows, so the times given to the window never run
    // backwards.
    int m_time = 0;
};

void TestTouchPen::initTestCase()
{
    m_touchScreen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    m_touchScreen->setParent(this); // the toolkit lists it but leaves it to its maker
    // One pen with two ends, as a tablet driver reports it: the same serial number, a pointer
    // type for each end.
    const auto capabilities = QInputDevice::Capability::Position
        | QInputDevice::Capability::Pressure | QInputDevice::Capability::Hover;
    const QPointingDeviceUniqueId serial = QPointingDeviceUniqueId::fromNumericId(42);
    // The numbers after the capabilities allow one point at a time and three buttons. The two ends
    // differ in system id and pointer type, and both belong to the test object.
    m_stylus = new QPointingDevice(QStringLiteral("stylus"), 2, QInputDevice::DeviceType::Stylus,
                                   QPointingDevice::PointerType::Pen, capabilities, 1, 3, QString(),
                                   serial, this);
    m_eraser = new QPointingDevice(QStringLiteral("eraser"), 3, QInputDevice::DeviceType::Stylus,
                                   QPointingDevice::PointerType::Eraser, capabilities, 1, 3,
                                   QString(), serial, this);
    QWindowSystemInterface::registerInputDevice(m_stylus);
    QWindowSystemInterface::registerInputDevice(m_eraser);
}

// Runs before every row, so no row draws on the window that another has used.
void TestTouchPen::init() { m_fixture = std::make_unique<FormFixture>(); }

void TestTouchPen::cleanup()
{
    m_fixture.reset();
    // A finger or button left down by a row that failed halfway would otherwise show up in the
    // next row's reports.
    m_fingers.clear();
    m_mouseButtons = {};
}

// The squares column counts what all devices of a row stamp together, the mouse included.
void TestTouchPen::drawsAsTheLeftButtonDoes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("squares");
    QTest::addColumn<int>("menus"); // times the menu opened, each closed again at once

    // The touch and the three moves make four; the lift adds none.
    QTest::newRow("one-finger drag: one square per touch update")
        << "finger 1 down 100,100; finger 1 move 130,100; finger 1 move 160,100;"
           "finger 1 move 190,110; finger 1 up"
        << 4 << 0;
    QTest::newRow("a finger pressing harder on the spot adds nothing")
        << "finger 1 down 100,100; finger 1 move 100,100; finger 1 up" << 1 << 0;
    // The two squares are finger 1's touch and its move to 160,100, made after finger 2 has
    // lifted. Its move to 130,100 comes while both touch and adds nothing.
    QTest::newRow("a second finger draws nothing, nor the first while both touch")
        << "finger 1 down 100,100; finger 2 down 300,300; finger 2 move 330,300;"
           "finger 1 move 130,100; finger 2 move 360,300; finger 2 up; finger 1 move 160,100;"
           "finger 1 up"
        << 2 << 0;
    // One square for finger 1's touch and one for finger 3's, which comes down once the screen is
    // free again.
    QTest::newRow("the finger left when the drawing one lifts draws nothing")
        << "finger 1 down 100,100; finger 2 down 300,300; finger 1 up; finger 2 move 330,300;"
           "finger 2 move 360,300; finger 2 up; finger 3 down 500,500; finger 3 up"
        << 2 << 0;
    // Two squares, then one, then two. The last stroke has another id, so drawing is not tied to
    // finger 1.
    QTest::newRow("lifting ends the stroke: the next touch starts anew")
        << "finger 1 down 100,100; finger 1 move 130,100; finger 1 up; finger 1 down 100,200;"
           "finger 1 up; finger 7 down 100,300; finger 7 move 130,300; finger 7 up"
        << 5 << 0;
    QTest::newRow("a finger with Shift held draws nothing until Shift comes up")
        << "finger 1 down 100,100 shift; finger 1 move 130,100 shift; finger 1 move 160,100;"
           "finger 1 up"
        << 1 << 0;
    QTest::newRow("pen tip down and moving draws")
        << "pen 100,100; pen 100,100 tip; pen 130,100 tip; pen 160,110 tip; pen 160,110" << 3 << 0;
    QTest::newRow("hovering draws nothing")
        << "pen 100,100; pen 130,100; pen 160,100; pen 190,100" << 0 << 0;
    QTest::newRow("barrel button click opens the menu and draws nothing")
        << "pen 100,100; pen 100,100 barrel; pen 100,100; pen 130,100" << 0 << 1;
    // The tip stamps when it lands at 100,100 and again at 190,100. The report at 160,100 that
    // lets the barrel button go adds no square.
    QTest::newRow("barrel button held draws nothing; let go, the tip draws again")
        << "pen 100,100 tip; pen 100,100 tip barrel; pen 130,100 tip barrel;"
           "pen 160,100 tip barrel; pen 160,100 tip; pen 190,100 tip; pen 190,100"
        << 2 << 1;
    QTest::newRow("barrel button before the tip draws nothing")
        << "pen 100,100 barrel; pen 100,100 tip barrel; pen 130,100 tip barrel;"
           "pen 130,100 barrel; pen 160,100"
        << 0 << 1;
    QTest::newRow("eraser end draws nothing")
        << "pen 100,100 eraser; pen 100,100 tip eraser; pen 130,100 tip eraser;"
           "pen 160,100 tip eraser; pen 160,100 eraser"
        << 0 << 0;
    // Two squares for each stroke, at 100 and 130 and then at 190 and 220; the hovering between
    // them adds none.
    QTest::newRow("lifting the pen ends the stroke: hovering back draws nothing")
        << "pen 100,100 tip; pen 130,100 tip; pen 130,100; pen 160,100; pen 190,100;"
           "pen 190,100 tip; pen 220,100 tip; pen 220,100"
        << 4 << 0;
    QTest::newRow("pen with Shift held draws nothing")
        << "pen 100,100 tip shift; pen 130,100 tip shift; pen 160,100 tip; pen 160,100" << 1 << 0;
    // The mouse stamps four times, at 100, 130, 160 and 190, and the finger twice during the drag
    // and twice after it.
    QTest::newRow("finger stroke through a mouse drag: each keeps its rules")
        << "mouse down 100,400; finger 1 down 100,100; mouse move 130,400;"
           "finger 1 move 130,100; mouse move 160,400; finger 1 up; mouse move 190,400;"
           "mouse up 190,400; finger 1 down 100,200; finger 1 move 130,200; finger 1 up"
        << 8 << 0;
    QTest::newRow("finger lifted while the mouse drags: the mouse goes on drawing")
        << "finger 1 down 100,100; mouse down 100,400; finger 1 up; mouse move 130,400;"
           "mouse move 160,400; mouse up 160,400; mouse move 190,400"
        << 4 << 0;
    // Three squares come from the mouse and two from the pen's first stroke. The sixth is the tip
    // landing at 190,100, before the barrel button stops it.
    QTest::newRow("pen stroke through a mouse drag: each keeps its rules")
        << "mouse down 100,400; pen 100,100 tip; mouse move 130,400; pen 130,100 tip;"
           "pen 130,100; mouse move 160,400; pen 160,100; mouse up 160,400; pen 190,100 tip;"
           "pen 190,100 tip barrel; mouse move 200,400; pen 220,100 tip barrel; pen 220,100 tip;"
           "pen 220,100"
        << 6 << 1;
    QTest::newRow("eraser and barrel through a mouse drag: the mouse goes on drawing")
        << "mouse down 100,400; pen 100,100 tip eraser; mouse move 130,400;"
           "pen 130,100 tip eraser; pen 130,100 eraser; pen 130,100 tip barrel;"
           "mouse move 160,400; pen 130,100 barrel; pen 130,100; mouse up 160,400"
        << 3 << 1;
    // Two squares from finger 1, three from the pen and one from finger 2, which touches after
    // both have lifted.
    QTest::newRow("touch and pen at once: each draws by itself")
        << "finger 1 down 100,100; pen 100,300 tip; finger 1 move 130,100; pen 130,300 tip;"
           "finger 1 up; pen 160,300 tip; pen 160,300; finger 2 down 190,100; finger 2 up"
        << 6 << 0;
}

void TestTouchPen::drawsAsTheLeftButtonDoes()
{
    QFETCH(QString, script);
    QFETCH(int, squares);
    QFETCH(int, menus);
    // The model starts from the window's picture as it is before the first step, so a difference
    // at the end can only come from the steps.
    ReferenceModel model(m_fixture->picture());
    QMenu *menu = m_fixture->form().PopupMenu1;
    int stamped = 0;
    int opened = 0;
    for (const Step &step : parse(script)) {
        // A bool adds 0 or 1, so a step counts for one square at most.
        stamped += play(step, model);
        // The menu is a window of its own: closed at once, the next report reaches the window.
        if (menu->isVisible()) {
            ++opened;
            menu->hide();
            QCoreApplication::processEvents();
        }
    }
    // This count comes from the model, so it checks the row's expectation against the stamping
    // rule. What the window itself drew is judged by the comparison of pictures below.
    QCOMPARE(stamped, squares);
    QCOMPARE(opened, menus);
    const PictureDiff diff = diffPictures(model.picture(), m_fixture->picture());
    if (diff.count)
        m_fixture->picture().save(QDir::temp().filePath(QStringLiteral("tirvane-touchpen.png")));
    QVERIFY2(diff.count == 0,
             qPrintable(QStringLiteral("%1 pixels differ from the model within (%2, %3)-(%4, %5)")
                            .arg(diff.count)
                            .arg(diff.bounds.left())
                            .arg(diff.bounds.top())
                            .arg(diff.bounds.right())
                            .arg(diff.bounds.bottom())));
}

// Plays one step on the window and on the model; returns whether the model stamped.
bool TestTouchPen::play(const Step &step, ReferenceModel &model)
{
    m_time += 1000; // no two presses of the mouse ever make a double click
    if (step.device == QLatin1String("finger")) {
        touch(step);
        const Finger change = step.what == QLatin1String("down") ? Finger::Down
            : step.what == QLatin1String("up")                   ? Finger::Up
                                                                 : Finger::Move;
        // A lift hands the model 0,0, as the script gives it no place, while touch() sends the
        // window the finger's last one.
        return model.takeTouch(step.id, change, step.pos, modifiersOf(step));
    }
    if (step.device == QLatin1String("pen")) {
        pen(step);
        return model.takePen(step.pos, penButtons(step),
                             step.flags.contains(QLatin1String("eraser")), modifiersOf(step));
    }
    // Must come before the report is filled in, since it updates m_mouseButtons, which the report
    // copies.
    mouse(step);
    PointerReport report;
    report.kind = step.what == QLatin1String("down") ? PointerReport::Kind::Press
        : step.what == QLatin1String("up")           ? PointerReport::Kind::Release
                                                     : PointerReport::Kind::Move;
    report.pos = step.pos;
    // The button that changed, which a move does not have; those still held go in buttons. A press
    // thus reports left and left, a release left and none.
    report.button = report.kind == PointerReport::Kind::Move ? Qt::NoButton : Qt::LeftButton;
    report.buttons = m_mouseButtons;
    report.time = m_time;
    return model.take(report);
}

// Every finger that touches is in every touch report, those that did nothing as stationary.
void TestTouchPen::touch(const Step &step)
{
    QWindow *window = m_fixture->form().windowHandle();
    QList<QEventPoint> points;
    for (auto finger = m_fingers.cbegin(); finger != m_fingers.cend(); ++finger) {
        // The step's own finger is appended below with its new state, and must not be in the
        // report twice.
        if (finger.key() != step.id)
            points.append(QEventPoint(finger.key(), QEventPoint::State::Stationary, finger.value(),
                                      window->mapToGlobal(finger.value())));
    }
    QEventPoint::State state = QEventPoint::State::Updated;
    QPoint at = step.pos;
    if (step.what == QLatin1String("down")) {
        state = QEventPoint::State::Pressed;
    } else if (step.what == QLatin1String("up")) {
        state = QEventPoint::State::Released;
        // A finger lifts where it was last seen, as the script names no place for it.
        at = m_fingers.value(step.id);
    }
    points.append(QEventPoint(step.id, state, at, window->mapToGlobal(QPointF(at))));
    // Done once the point is in the list: a lifted finger belongs in this report but not in the
    // next one.
    if (state == QEventPoint::State::Released)
        m_fingers.remove(step.id);
    else
        m_fingers[step.id] = at;
    qt_handleTouchEvent(window, m_touchScreen, points, modifiersOf(step));
    QCoreApplication::processEvents();
}

void TestTouchPen::pen(const Step &step)
{
    QWindow *window = m_fixture->form().windowHandle();
    const Qt::MouseButtons buttons = penButtons(step);
    // The window learns which end is in use from the device that reports, not from a button.
    const QPointingDevice *end = step.flags.contains(QLatin1String("eraser")) ? m_eraser : m_stylus;
    // A touching tip presses at half strength and a hovering pen not at all, in step with the left
    // button. Tilt, rotation and the like stay at zero.
    QWindowSystemInterface::handleTabletEvent(window, ulong(m_time), end, QPointF(step.pos),
                                              window->mapToGlobal(QPointF(step.pos)), buttons,
                                              buttons.testFlag(Qt::LeftButton) ? 0.5 : 0.0, 0, 0,
                                              0.0, 0.0, 0, modifiersOf(step));
    // The report may wait in the window system's queue. Flushing delivers it before play() goes on
    // to the model and the test looks for the menu.
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

void TestTouchPen::mouse(const Step &step)
{
    QWindow *window = m_fixture->form().windowHandle();
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    if (step.what == QLatin1String("down")) {
        type = QEvent::MouseButtonPress;
        button = Qt::LeftButton;
        // Changed before the event is sent, because Qt counts the button among those held in a
        // press and no longer in a release.
        m_mouseButtons |= Qt::LeftButton;
    } else if (step.what == QLatin1String("up")) {
        type = QEvent::MouseButtonRelease;
        button = Qt::LeftButton;
        m_mouseButtons &= ~Qt::LeftButton;
    }
    qt_handleMouseEvent(window, QPointF(step.pos), window->mapToGlobal(QPointF(step.pos)),
                        m_mouseButtons, button, type, modifiersOf(step), m_time);
    QCoreApplication::processEvents();
}

// Supplies a main() with the application object that the form and its menu need as widgets.
QTEST_MAIN(TestTouchPen)
#include "tst_touchpen.moc"
