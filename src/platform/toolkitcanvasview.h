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

    // The window was painted while something else showed the canvas over it; the squares
    // asked for until then were painted all the same, so the next one starts a new batch.
    void covered() { m_repaints.painted(); }

private:
    QWidget &m_window;
    const QImage &m_canvas;
    RepaintBatch m_repaints;
};

} // namespace tirvane
