// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// What the toolkit alone costs: a Qt Widgets program that maps a full-screen window and takes
// every pointer report through Qt's event delivery to its move handler, and draws nothing.
// Beside the plain Xlib floor it shows how much of Tirvane's cost is Qt's before any drawing.
//
// With --draw it also fills a 5 x 5 square per report on its X11 window with one request,
// flushed at once, as floor.c does: the least any Qt program can take from a report to its
// pixel, and from exec to the first square.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace {

class Floor : public QWidget {
public:
    explicit Floor(bool draw)
        : m_draw(draw)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { fill(event->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent *event) override { fill(event->position().toPoint()); }
    void paintEvent(QPaintEvent *) override { }

private:
    void fill(QPoint at)
    {
        if (!m_draw)
            return;
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return;
        const auto window = xcb_window_t(winId());
        if (!m_gc) {
            m_gc = xcb_generate_id(connection);
            const std::uint32_t red = 0xff0000;
            xcb_create_gc(connection, m_gc, window, XCB_GC_FOREGROUND, &red);
        }
        const xcb_rectangle_t square {std::int16_t(at.x()), std::int16_t(at.y()), 5, 5};
        xcb_poly_fill_rectangle(connection, window, m_gc, 1, &square);
        xcb_flush(connection);
    }

    bool m_draw = false;
    xcb_gcontext_t m_gc = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Every report must reach the window, as in the program measured beside it.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication::setApplicationName(QStringLiteral("qtfloor"));
    Floor floor(argc > 1 && std::strcmp(argv[1], "--draw") == 0);
    floor.setAttribute(Qt::WA_OpaquePaintEvent);
    floor.setAttribute(Qt::WA_NoSystemBackground);
    floor.setWindowFlags(Qt::FramelessWindowHint);
    floor.showFullScreen();
    return QApplication::exec();
}
