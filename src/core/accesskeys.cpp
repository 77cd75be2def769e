// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "accesskeys.h"

namespace tirvane {

namespace {

// Menu captions get their access keys from one shared pool of free characters. Keys already marked
// are struck out first, then each keyless caption claims a character of its own text, and captions
// that found none draw from the pool's end. The order matters: a key handed out before the marked
// ones are struck could be taken twice.
const QString separatorCaption = QStringLiteral("-");

} // namespace

QChar accessKeyOf(const QString &caption)
{
    // Stops one short of the end, so a trailing '&' marks nothing.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1].toUpper();
        ++i; // "&&" is a literal ampersand
    }
    return {};
}

QStringList withAccessKeys(const QStringList &captions)
{
    QString free = QStringLiteral("1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QList<qsizetype> keyless;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        if (captions[i] == separatorCaption)
            continue;
        if (const QChar key = accessKeyOf(captions[i]); !key.isNull())
            free.remove(key);
        else
            keyless.append(i);
    }

    QStringList result = captions;
    QList<qsizetype> unplaced;
    for (const qsizetype i : keyless) {
        QString &caption = result[i];
        qsizetype at = 0;
        while (at < caption.size() && !free.contains(caption[at].toUpper()))
            ++at;
        if (at == caption.size()) {
            unplaced.append(i);
            continue;
        }
        free.remove(caption[at].toUpper());
        caption.insert(at, u'&');
    }
    // Walks backwards: with Y and Z free, the last unplaced item gets Z and the one before it Y.
    for (auto it = unplaced.crbegin(); it != unplaced.crend() && !free.isEmpty(); ++it) {
        result[*it] += QStringLiteral("(&%1)").arg(free.back());
        free.chop(1);
    }
    return result;
}

} // namespace tirvane
