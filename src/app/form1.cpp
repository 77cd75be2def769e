// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "form1.h"

#include "backdrop.h"
#include "canvasfill.h"
#include "chosenscreen.h"
#include "colorchooser.h"
#include "coverwatch.h"
#include "devicepixels.h"
#include "display.h"
#include "formdescription.h"
#include "imagelist.h"
#include "pen.h"
#include "popupmenu.h"
#include "tasklists.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWindow>

#include <algorithm>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tirvane {

TForm1 *Form1 = nullptr;

namespace {

// Pointer positions reach the handlers in device pixels, the client pixels the user sees.
// On its way to the widget Qt rounds an event's local and global positions to whole logical
// pixels, which under a scale factor is up to half a logical pixel off the pointer; only the
// position in the window keeps the fraction, and the form is a window of its own.
QPoint pointerPixel(const QSinglePointEvent &event, qreal ratio)
{
    return devicePixelOf(event.scenePosition(), ratio);
}

TouchStroke::Change touchChange(QEventPoint::State state)
{
    if (state == QEventPoint::State::Pressed)
        return TouchStroke::Change::Down;
    return state == QEventPoint::State::Released ? TouchStroke::Change::Up
                                                 : TouchStroke::Change::Moved;
}

// A fast drag queues pointer reports faster than they are drawn, and the toolkit's reader
// thread holds them until then; glibc keeps the memory they took once they are freed. The end
// of a stroke hands it back, so a long session does not keep the size of its busiest drag.
void returnSpareMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

TForm1::TForm1(QScreen *monitor)
    : m_monitor(monitor)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setAccessibleName(QString::fromUtf16(formCaption));
    // Fingers and pens come to the window as themselves: the mouse the toolkit makes of a
    // touch goes on drawing with the first finger while a second one touches, and what a pen
    // becomes as a mouse, eraser end and barrel button included, is up to each platform.
    setAttribute(Qt::WA_AcceptTouchEvents);
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    for (const ActionRow &row : actionTable()) {
        auto *action = new QAction(QString::fromUtf16(row.caption), ActionList1);
        action->setObjectName(QLatin1String(row.name));
        connect(action, &QAction::triggered, this, row.onExecute);
    }
    ColorDialog1 = new TColorChooser(this);
    ImageList1 = new TImageList(swatchTable(), this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    PopupMenu1 = buildPopupMenu(menuTable(), *ActionList1, *ImageList1, this);
    FormCreate();
}

void TForm1::FormCreate()
{
    LineWidth = 5;
    prepareBackground(*this);
    setWindowFlag(Qt::FramelessWindowHint);
    coverMonitor();
    leaveOutOfTaskLists(*this);
    LineColor = clRed;
}

void TForm1::coverMonitor()
{
    QScreen *screen = m_monitor ? m_monitor.data() : chosenScreen({}, {});
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // On Wayland the window's rectangle places nothing: the compositor is asked for full
    // screen on the window's monitor, which the toolkit takes from here.
    setScreen(screen);
    setGeometry(screen->geometry());
    setWindowState(coveringState());
    new CoverWatch(*this, coveringState());
    m_view = CanvasView::forMonitor(*this, m_canvas, *screen);
    connect(m_view.get(), &CanvasView::ratioChanged, this, &TForm1::followScale);
}

// What Qt showed at its own ratio goes: its surface is cleared once more.
void TForm1::followScale()
{
    m_cut = {};
    m_canvas = fittedCanvas(m_canvas, size(), m_view->ratio());
    update();
}

void TForm1::FormMouseDown(Qt::MouseButton, TShiftState shift, int x, int y) { stamp(shift, x, y); }

void TForm1::FormMouseMove(TShiftState shift, int x, int y) { stamp(shift, x, y); }

// Squares are placed and sized in device pixels, so that under any scale factor they start
// on the pointer's own pixel and meet their neighbours without an antialiased seam.
void TForm1::stamp(TShiftState shift, int x, int y)
{
    const qreal ratio = m_canvas.devicePixelRatio();
    const QRect square = stampRect(shift, x, y, deviceSide(LineWidth, ratio), m_canvas.rect());
    if (square.isEmpty())
        return;
    fillOpaque(m_canvas, square, toRgb(LineColor));
    m_view->drawn(square);
}

void TForm1::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = pointerPixel(*event, m_view->ratio());
    FormMouseDown(event->button(), shiftStateOf(event->buttons(), event->modifiers()), at.x(),
                  at.y());
}

// Qt hands a widget the second press of a double click as this event, not as a press.
void TForm1::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint at = pointerPixel(*event, m_view->ratio());
    FormMouseDown(event->button(), shiftStateOf(event->buttons(), event->modifiers(), true), at.x(),
                  at.y());
}

void TForm1::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = pointerPixel(*event, m_view->ratio());
    FormMouseMove(shiftStateOf(event->buttons(), event->modifiers()), at.x(), at.y());
}

// The menu opens when the right button comes up, as desktops do; Qt would open it on the press.
void TForm1::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        PopupMenu1->popup(event->globalPosition().toPoint());
    else if (event->button() == Qt::LeftButton)
        returnSpareMemory();
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10)
        PopupMenu1->popup(mapToGlobal(QPoint(0, 0)));
    else
        QWidget::keyPressEvent(event);
}

bool TForm1::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        touchEvent(static_cast<QTouchEvent *>(event));
        return true;
    case QEvent::TouchCancel:
        m_touch.cancel();
        return true;
    default:
        return QWidget::event(event);
    }
}

// Each finger that went down or moved is one report; one that stayed where it was is none. A
// compositor may report a lift and another finger's move in one frame (mutter 43 sends no frame
// of its own after a lift): the lift came first, so the fingers lifted are taken first.
void TForm1::touchEvent(QTouchEvent *event)
{
    QList<QEventPoint> points = event->points();
    std::stable_partition(points.begin(), points.end(), [](const QEventPoint &point) {
        return point.state() == QEventPoint::State::Released;
    });
    for (const QEventPoint &point : std::as_const(points)) {
        if (point.state() == QEventPoint::State::Stationary)
            continue;
        const TShiftState shift
            = m_touch.take(point.id(), touchChange(point.state()), event->modifiers());
        const QPoint at = devicePixelOf(point.scenePosition(), m_view->ratio());
        if (point.state() != QEventPoint::State::Released)
            stamp(shift, at.x(), at.y());
    }
}

// The barrel button is the pen's right button, and opens the menu when it comes up.
void TForm1::tabletEvent(QTabletEvent *event)
{
    const bool eraser = event->pointerType() == QPointingDevice::PointerType::Eraser;
    const QPoint at = pointerPixel(*event, m_view->ratio());
    if (event->type() == QEvent::TabletPress || event->type() == QEvent::TabletMove)
        stamp(penShiftState(event->buttons(), eraser, event->modifiers()), at.x(), at.y());
    else if (event->type() == QEvent::TabletRelease && event->button() == Qt::RightButton)
        PopupMenu1->popup(event->globalPosition().toPoint());
    event->accept();
}

// A window that shows its canvas on screen itself paints with no painter at all.
QPaintEngine *TForm1::paintEngine() const
{
    return m_view->toolkitPaints() ? QWidget::paintEngine() : nullptr;
}

void TForm1::paintEvent(QPaintEvent *event) { m_view->exposed(event->region()); }

// A monitor that changes size keeps what was drawn where it still exists, and a window that
// passes through a smaller size keeps the picture of its monitor.
void TForm1::resizeEvent(QResizeEvent *)
{
    m_canvas = resizedCanvas(m_canvas, m_cut, size(), m_view->ratio());
}

// Once shown, the window stays on its monitor through changes of resolution, and moves to
// another monitor when its own goes away.
void TForm1::showEvent(QShowEvent *)
{
    // Left out of task bars, a new window is not given the keyboard by some X11 window
    // managers, openbox among them: the program's one window asks for it. On Wayland the
    // compositor gives it and the window is in the task lists as any other.
    if (!onWayland())
        activateWindow();
    connect(windowHandle(), &QWindow::screenChanged, this, &TForm1::followScreen,
            Qt::UniqueConnection);
    fitScreen();
}

void TForm1::followScreen()
{
    // Qt takes a window whose rectangle is set as one that has left full screen, though the
    // window system still shows it full screen, until the window system next tells it so.
    // KWin does not, where the monitor the window moves to has the size of the one that went:
    // the window would then take itself for one the compositor will not let cover the screen.
    // Set again, the state tells a window system that keeps the window full screen nothing new.
    // Not as the window first shows: the window system makes it full screen then anyway, and
    // a second request meanwhile cost KWin at scale 1.5 the squares of presses at the screen's
    // right edge in about one start in five.
    if (fitScreen())
        setWindowState(windowState() | Qt::WindowFullScreen);
}

bool TForm1::fitScreen()
{
    QScreen *monitor = screen();
    if (!monitor)
        return false;
    disconnect(m_screenResize);
    m_screenResize = connect(monitor, &QScreen::geometryChanged, this, &TForm1::followScreen);
    // A maximised window is sized by the compositor, to what its panels leave free.
    if (geometry() == monitor->geometry() || coveringState() != Qt::WindowFullScreen)
        return false;
    // What the monitor now shows beyond the old picture lies beneath the window, so it is
    // taken before the window grows over it.
    m_canvas = fittedCanvas(m_canvas, backgroundPicture(*this, *monitor));
    m_view->pictureTaken(m_canvas.devicePixelRatio());
    m_cut = {};
    setGeometry(monitor->geometry());
    return true;
}

void TForm1::ActColorExecute()
{
    if (ColorDialog1->execute())
        LineColor = fromRgb(ColorDialog1->color().rgb());
    // As the chooser goes, openbox hands the keyboard to the last window in the task lists
    // that had it, such as a full-screen presentation beneath, and raises that over this
    // one: the window asks for the keyboard back, as it did when first shown.
    if (!onWayland())
        activateWindow();
}

void TForm1::ActCloseExecute() { close(); }
void TForm1::ActWideExecute() { LineWidth = 10; }
void TForm1::ActMidleExecute() { LineWidth = 5; }
void TForm1::ActNarrowExecute() { LineWidth = 3; }
void TForm1::ActSWExecute() { LineWidth = 20; }
void TForm1::ActBlackExecute() { LineColor = clBlack; }
void TForm1::ActRedExecute() { LineColor = clRed; }
void TForm1::ActYellowExecute() { LineColor = clYellow; }
void TForm1::ActFuchsiaExecute() { LineColor = clFuchsia; }
void TForm1::ActWhiteExecute() { LineColor = clWhite; }
void TForm1::ActLimeExecute() { LineColor = clLime; }
void TForm1::ActAquaExecute() { LineColor = clAqua; }

} // namespace tirvane
