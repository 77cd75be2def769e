// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "repaintbatch.h"

namespace tirvane {

// Returns squares 1 to 16 unchanged and, from the 17th until painted(), the union of the batch.
QRect RepaintBatch::add(const QRect &square)
{
    m_bounds |= square;
    return ++m_squares > separateSquares ? m_bounds : square;
}

void RepaintBatch::painted()
{
    m_bounds = QRect();
    m_squares = 0;
}

} // namespace tirvane
