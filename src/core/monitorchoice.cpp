// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "monitorchoice.h"

#include "placement.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace tirvane {

namespace {

// Works out which monitor the window is to cover. normalRectangle() reads the geometry text
// through nextToken() and applies it to the normal rectangle; chosenMonitor() looks for an exact
// name or, without one, leaves the choice to monitorHolding(). For the desktop's names to be
// found, withDesktopNames() has to rename the list before that search. unknownMonitorMessage()
// words the failure from such a list.
struct GeometryToken {
    QChar sign; // 'x' for a size, '+' or '-' for an offset
    int value = 0;
};

// The next number of the geometry with what comes before it; a number with no sign before it
// is a width. Nothing when the text there is no such token.
std::optional<GeometryToken> nextToken(QStringView text, qsizetype &at)
{
    if (at >= text.size())
        return std::nullopt;
    GeometryToken token {text[at], 0};
    // A sign is stepped over, but a leading digit is not, since it is already part of the number.
    if (token.sign == u'x' || token.sign == u'+' || token.sign == u'-')
        ++at;
    else if (text[at].isDigit())
        token.sign = u'x';
    else
        return std::nullopt;
    const qsizetype start = at;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
        ++at;
    // toInt() fails on no digits at all and on a number too large for int, so "+-5" ends the
    // reading at its first sign.
    bool ok = false;
    token.value = text.mid(start, at - start).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return token;
}

struct Offset {
    int value = 0;
    bool fromFarEdge = false;
};

// An offset from the far edge stops at the desktop's first pixel: on a desktop from 0 to 1919,
// width 800 and "-10" give 1919 - 800 - 10 = 1109, while width 3000 gives 0.
int place(const Offset &offset, int size, int desktopFirst, int desktopLast)
{
    if (!offset.fromFarEdge)
        return offset.value;
    return std::max(desktopLast - size - offset.value, desktopFirst);
}

} // namespace

QRect normalRectangle(const QRect &normal, QStringView geometry, const QRect &desktop)
{
    std::optional<int> width;
    std::optional<int> height;
    std::optional<Offset> x;
    std::optional<Offset> y;
    qsizetype at = 0;
    // Two numbers of size and two of offset at most; anything after them is not read.
    for (int tokens = 0; tokens < 4; ++tokens) {
        const std::optional<GeometryToken> token = nextToken(geometry, at);
        if (!token)
            break;
        if (token->sign == u'x')
            (width ? height : width) = token->value;
        else
            (x ? y : x) = Offset {token->value, token->sign == u'-'};
    }
    QRect rect = normal;
    // The size has to be set before the offsets, because an offset from the far edge is reckoned
    // with the new width and height.
    rect.setSize({width.value_or(normal.width()), height.value_or(normal.height())});
    if (x)
        rect.moveLeft(place(*x, rect.width(), desktop.left(), desktop.right()));
    if (y)
        rect.moveTop(place(*y, rect.height(), desktop.top(), desktop.bottom()));
    return rect;
}

qsizetype chosenMonitor(const QString &name, const QRect &normal,
                        const QList<NamedMonitor> &monitors)
{
    // A given name is binding: without a match the result is -1 and the rectangle is not
    // consulted.
    if (!name.isEmpty()) {
        for (qsizetype i = 0; i < monitors.size(); ++i)
            if (monitors[i].name == name)
                return i;
        return -1;
    }
    QList<QRect> rects;
    for (const NamedMonitor &monitor : monitors)
        rects.append(monitor.geometry);
    return monitorHolding(normal, rects);
}

QList<NamedMonitor> withDesktopNames(QList<NamedMonitor> monitors,
                                     const QList<NamedMonitor> &desktop)
{
    for (NamedMonitor &monitor : monitors) {
        // Only the corner is compared, so the sizes may differ; the first desktop entry at that
        // corner gives the name.
        const auto same = std::find_if(desktop.begin(), desktop.end(), [&](const NamedMonitor &d) {
            return d.geometry.topLeft() == monitor.geometry.topLeft();
        });
        if (same != desktop.end())
            monitor.name = same->name;
    }
    return monitors;
}

QString unknownMonitorMessage(const QString &name, const QList<NamedMonitor> &monitors)
{
    QStringList names;
    for (const NamedMonitor &monitor : monitors)
        names.append(monitor.name);
    if (names.isEmpty())
        return QStringLiteral("no monitor is named \"%1\"; there are no monitors").arg(name);
    // Both places are filled in one call, so a "%2" within the name itself stays as typed.
    return QStringLiteral("no monitor is named \"%1\"; the monitors are %2")
        .arg(name, names.join(QLatin1String(", ")));
}

} // namespace tirvane
