// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include "canvasview.h"
#include "repaintbatch.h"

class QImage;
class QWidget;

namespace tirvane {

// Shows the canvas through Qt's own painter: each square asks Qt to repaint where it lies, and
// each paint draws the canvas into what Qt asks for.
class ToolkitCanvasView : public CanvasView {
public:
    ToolkitCanvasView(QWidget &window, const QImage &canvas);

    qreal ratio() const override;
    void drawn(const QRect &square) override;
    void exposed(const QRegion &region) override;
    bool toolkitPaints() const override { return true; }

private:
    QWidget &m_window;
    const QImage &m_canvas;
    RepaintBatch m_repaints;
};

} // namespace tirvane
