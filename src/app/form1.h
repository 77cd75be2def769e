// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "canvasview.h"
#include "shiftstate.h"
#include "toolkitcanvasview.h"

#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <memory>

class QMenu;
class QTouchEvent;

namespace tirvane {

class TColorChooser;
class TImageList;

// The one window: it covers its monitor, shows what lay beneath it, and keeps its own picture
// of the background with every square drawn on it, so that nothing drawn is lost when the menu,
// the chooser or another window passes over it.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Covers `monitor`, or with none the monitor that holds the window's normal rectangle.
    explicit TForm1(QScreen *monitor = nullptr);

    QObject *ActionList1 = nullptr;
    TColorChooser *ColorDialog1 = nullptr;
    TImageList *ImageList1 = nullptr;
    QMenu *PopupMenu1 = nullptr;

    void FormCreate();
    // x and y are the pointer's device pixel in the client area: under a scale factor the
    // square must start on the very pixel the user sees the hot spot on.
    void FormMouseDown(Qt::MouseButton button, TShiftState shift, int x, int y);
    void FormMouseMove(TShiftState shift, int x, int y);

    void ActColorExecute();
    void ActCloseExecute();
    void ActWideExecute();
    void ActMidleExecute();
    void ActNarrowExecute();
    void ActSWExecute();
    void ActBlackExecute();
    void ActRedExecute();
    void ActYellowExecute();
    void ActFuchsiaExecute();
    void ActWhiteExecute();
    void ActLimeExecute();
    void ActAquaExecute();

    // The window's own picture: background and squares, in device pixels.
    const QImage &canvas() const { return m_canvas; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QPaintEngine *paintEngine() const override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void stamp(TShiftState shift, int x, int y);
    void touchEvent(QTouchEvent *event);
    void coverMonitor();
    void followScreen();
    // Covers the window's monitor; whether the window had to be moved or sized for it.
    bool fitScreen();
    void followScale();

    // The monitor the user chose to cover at start, if any.
    QPointer<QScreen> m_monitor;
    QImage m_canvas;
    // What a smaller size of the window cut off its canvas, until the window grows over it.
    QImage m_cut;
    // Qt's painter until the window is on its monitor, which tells the way that suits it.
    std::unique_ptr<CanvasView> m_view = std::make_unique<ToolkitCanvasView>(*this, m_canvas);
    TouchStroke m_touch;
    QMetaObject::Connection m_screenResize;
};

extern TForm1 *Form1;

} // namespace tirvane
