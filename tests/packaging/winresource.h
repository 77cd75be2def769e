// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

// Reads what a resource compiler makes of an .rc file: the resources of a 32-bit .res file
// and the tree of a version record.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace packaging {

// A resource type or name is either a number or a string.
struct ResourceId {
    quint16 ordinal = 0;
    QString name;

    bool operator==(const ResourceId &) const = default;
};

struct Resource {
    ResourceId type;
    ResourceId name;
    quint16 language = 0;
    QByteArray data;
};

inline constexpr quint16 kRtIcon = 3;
inline constexpr quint16 kRtGroupIcon = 14;
inline constexpr quint16 kRtVersion = 16;

// Every resource in the file, or nothing if the file is cut short or malformed.
std::optional<QList<Resource>> readResFile(const QByteArray &file);

// One node of a VS_VERSIONINFO tree: VS_VERSION_INFO itself, StringFileInfo, a string table,
// one string, VarFileInfo or a Var.
struct VersionNode {
    QString key;
    bool isText = false;
    QByteArray value;
    QList<VersionNode> children;

    const VersionNode *child(const QString &childKey) const;
    // A text value without its terminating zeros.
    QString text() const;
};

std::optional<VersionNode> readVersionInfo(const QByteArray &data);

quint16 readU16(const QByteArray &bytes, qsizetype offset);
quint32 readU32(const QByteArray &bytes, qsizetype offset);

} // namespace packaging
