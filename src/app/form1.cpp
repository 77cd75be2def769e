#include "form1.h"

#include "backdrop.h"
#include "colorchooser.h"
#include "coverwatch.h"
#include "formdescription.h"
#include "imagelist.h"
#include "pen.h"
#include "placement.h"
#include "popupmenu.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace tirvane {

TForm1 *Form1 = nullptr;

namespace {

// The rectangle the window would have if it were not maximised: it picks the monitor.
constexpr QRect normalRect {220, 205, 696, 480};

int pixelOf(qreal coordinate) { return int(std::floor(coordinate)); }

} // namespace

TForm1::TForm1()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setAccessibleName(QString::fromUtf16(formCaption));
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
    LineColor = clRed;
}

void TForm1::coverMonitor()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QRect> monitors;
    for (const QScreen *screen : screens)
        monitors.append(screen->geometry());
    const qsizetype index = monitorHolding(normalRect, monitors);
    QScreen *screen = index >= 0 ? screens[index] : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    setGeometry(screen->geometry());
    setWindowState(Qt::WindowFullScreen);
    new CoverWatch(*this);
    m_canvas = backgroundPicture(*this, *screen);
}

void TForm1::FormMouseDown(Qt::MouseButton, TShiftState shift, int x, int y) { stamp(shift, x, y); }

void TForm1::FormMouseMove(TShiftState shift, int x, int y) { stamp(shift, x, y); }

void TForm1::stamp(TShiftState shift, int x, int y)
{
    const QRect square = stampRect(shift, x, y, LineWidth, rect());
    if (square.isEmpty())
        return;
    QPainter(&m_canvas).fillRect(square, QColor::fromRgb(toRgb(LineColor)));
    update(square);
}

void TForm1::mousePressEvent(QMouseEvent *event)
{
    FormMouseDown(event->button(), shiftStateOf(event->buttons(), event->modifiers()),
                  pixelOf(event->position().x()), pixelOf(event->position().y()));
}

// Qt hands a widget the second press of a double click as this event, not as a press.
void TForm1::mouseDoubleClickEvent(QMouseEvent *event)
{
    FormMouseDown(event->button(), shiftStateOf(event->buttons(), event->modifiers(), true),
                  pixelOf(event->position().x()), pixelOf(event->position().y()));
}

void TForm1::mouseMoveEvent(QMouseEvent *event)
{
    FormMouseMove(shiftStateOf(event->buttons(), event->modifiers()),
                  pixelOf(event->position().x()), pixelOf(event->position().y()));
}

// The menu opens when the right button comes up, as desktops do; Qt would open it on the press.
void TForm1::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        PopupMenu1->popup(event->globalPosition().toPoint());
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10)
        PopupMenu1->popup(mapToGlobal(QPoint(0, 0)));
    else
        QWidget::keyPressEvent(event);
}

void TForm1::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = m_canvas.devicePixelRatio();
    for (const QRect &r : event->region())
        painter.drawImage(
            QRectF(r), m_canvas,
            QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

// A monitor that changes size keeps what was drawn where it still exists.
void TForm1::resizeEvent(QResizeEvent *)
{
    m_canvas = fittedCanvas(m_canvas, size(), devicePixelRatioF());
}

void TForm1::ActColorExecute()
{
    if (ColorDialog1->execute())
        LineColor = fromRgb(ColorDialog1->color().rgb());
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
