// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "toolkitcanvasview.h"

#include "devicepixels.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace tirvane {

ToolkitCanvasView::ToolkitCanvasView(QWidget &window, const QImage &canvas)
    : m_window(window)
    , m_canvas(canvas)
{
}

qreal ToolkitCanvasView::ratio() const { return m_window.devicePixelRatioF(); }

void ToolkitCanvasView::drawn(const QRect &square)
{
    m_window.update(m_repaints.add(logicalCover(square, m_canvas.devicePixelRatio())));
}

void ToolkitCanvasView::exposed(const QRegion &region)
{
    m_repaints.painted();
    QPainter painter(&m_window);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The canvas carries the screen's ratio, so drawn whole from the origin it lands 1:1 on
    // device pixels under any factor; the clip keeps the work to what needs repainting.
    painter.setClipRegion(region);
    painter.drawImage(QPointF(0, 0), m_canvas);
}

} // namespace tirvane
