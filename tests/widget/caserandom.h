// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QtGlobal>

namespace tirvane {

// A small generator whose whole output follows from one case number, the same on every
// compiler and library, so that a case number printed by a failing run replays it anywhere.
class CaseRandom {
public:
    explicit CaseRandom(quint64 caseNumber)
        : m_state(caseNumber * 0x2545F4914F6CDD1Dull + 0x9E3779B97F4A7C15ull)
    {
    }

    quint64 next()
    {
        quint64 z = m_state += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [lo, hi].
    int between(int lo, int hi)
    {
        const quint64 span = quint64(qint64(hi) - qint64(lo) + 1);
        return int(qint64(lo) + qint64(next() % span));
    }

    bool percent(int chance) { return between(0, 99) < chance; }

private:
    quint64 m_state = 0;
};

} // namespace tirvane
