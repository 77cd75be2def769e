// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// What the toolkit alone costs: a Qt Widgets program that maps a full-screen window and takes
// every pointer report through Qt's event delivery to its move handler, and draws nothing.
// Beside the plain Xlib floor it shows how much of Tirvane's cost is Qt's before any drawing.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

class Floor : public QWidget {
public:
    int reports = 0;

protected:
    void mouseMoveEvent(QMouseEvent *) override { ++reports; }
    void paintEvent(QPaintEvent *) override { }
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
