// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// What the toolkit alone costs: a Qt Widgets program that maps a full-screen window and takes
// every pointer report through Qt's event delivery to its move handler, and draws nothing but
// one 5 x 5 square where a button is pressed, through Qt's own repaint. Beside the plain Xlib
// and Wayland floors it shows how much of Tirvane's cost is Qt's before any drawing, and the
// square shows when a bare Qt window is first ready to draw.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace {

class Floor : public QWidget {
public:
    int reports = 0;

protected:
    void mouseMoveEvent(QMouseEvent *) override { ++reports; }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_square = QRect(event->position().toPoint(), QSize(5, 5));
        update(m_square);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_square.isEmpty())
            QPainter(this).fillRect(m_square, Qt::red);
    }

private:
    QRect m_square;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Every report must reach the window, as in the program measured beside it.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication::setApplicationName(QStringLiteral("qtfloor"));
    Floor floor;
    floor.setAttribute(Qt::WA_OpaquePaintEvent);
    floor.setAttribute(Qt::WA_NoSystemBackground);
    floor.setWindowFlags(Qt::FramelessWindowHint);
    floor.showFullScreen();
    return QApplication::exec();
}
