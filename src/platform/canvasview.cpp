// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "canvasview.h"

#include "backdrop.h"
#include "devicepixels.h"
#include "devicepixelsurface.h"
#include "toolkitcanvasview.h"
#include "x11canvaspresenter.h"

#include <QImage>
#include <QScreen>
#include <QWidget>

namespace tirvane {

std::unique_ptr<CanvasView> CanvasView::forMonitor(QWidget &window, QImage &canvas, QScreen &screen)
{
    // Made first: the picture of the screen is taken for whichever shows it, the server or Qt.
    std::unique_ptr<CanvasView> view = X11CanvasPresenter::forWindow(
        window, canvas, deviceSize(screen.geometry().size(), screen.devicePixelRatio()),
        window.testAttribute(Qt::WA_TranslucentBackground));
    canvas = backgroundPicture(window, screen);
    // The surface of device pixels needs the picture: its ratio tells whether Qt can show it.
    if (!view)
        view = DevicePixelSurface::forCanvas(window, canvas, screen);
    if (!view)
        view = std::make_unique<ToolkitCanvasView>(window, canvas);
    return view;
}

} // namespace tirvane
