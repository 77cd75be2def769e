// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <QStringList>

namespace tirvane {

// Gives an access key to every item of one menu level that has none. A caption "-" is a
// separator. Keys already taken ("&K") are kept and struck from the candidates
// "1234567890A..Z"; an item whose own text holds a free candidate takes the first one in
// place; the rest take the last remaining candidates, the last item the last one, appended
// as "(&K)". Items left over once the candidates run out keep their caption.
QStringList withAccessKeys(const QStringList &captions);

// The access key a caption marks with '&', upper-cased, or a null QChar.
QChar accessKeyOf(const QString &caption);

} // namespace tirvane
