// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "winresource.h"

namespace packaging {

namespace {

// Turns the bytes of a .res file into a list of resources, and the data of a version resource into
// a tree of nodes. readString and readId move the caller's offset past what they read, and the
// callers then round it up to a multiple of 4 (5 becomes 8, 8 stays), since both formats pad that
// way. Input that does not fit gives nullopt up through the callers. readU16 and readU32 check no
// bounds, so their offset must already be known to lie inside the array.
qsizetype alignedTo4(qsizetype offset) { return (offset + 3) & ~qsizetype(3); }

// A zero-terminated UTF-16 string at offset; advances offset past the zero.
std::optional<QString> readString(const QByteArray &bytes, qsizetype &offset)
{
    QString text;
    // Text that reaches the end of the bytes without a zero gives nullopt, not a shortened string.
    while (offset + 2 <= bytes.size()) {
        const quint16 unit = readU16(bytes, offset);
        offset += 2;
        if (unit == 0)
            return text;
        text.append(QChar(unit));
    }
    return std::nullopt;
}

std::optional<ResourceId> readId(const QByteArray &bytes, qsizetype &offset)
{
    if (offset + 4 > bytes.size())
        return std::nullopt;
    if (readU16(bytes, offset) == 0xFFFF) {
        ResourceId id {readU16(bytes, offset + 2), {}};
        offset += 4;
        return id;
    }
    // The unit just tested was not the 0xFFFF mark, so it is the first of the name, and offset
    // still points at it.
    const auto name = readString(bytes, offset);
    if (!name)
        return std::nullopt;
    return ResourceId {0, *name};
}

// limit is the end of the parent, so a child cannot reach beyond it.
std::optional<VersionNode> readNode(const QByteArray &bytes, qsizetype start, qsizetype limit)
{
    if (start + 6 > limit)
        return std::nullopt;
    const qsizetype length = readU16(bytes, start);
    const qsizetype valueLength = readU16(bytes, start + 2);
    const quint16 type = readU16(bytes, start + 4);
    const qsizetype end = start + length;
    // length includes the 6-byte header. The lower bound also makes the loop over the children
    // move forward.
    if (length < 6 || end > limit || type > 1)
        return std::nullopt;

    VersionNode node;
    node.isText = type == 1;
    qsizetype offset = start + 6;
    const auto key = readString(bytes, offset);
    if (!key)
        return std::nullopt;
    node.key = *key;
    offset = alignedTo4(offset);
    // Text lengths count UTF-16 units, binary lengths count bytes.
    const qsizetype valueBytes = node.isText ? 2 * valueLength : valueLength;
    // readString stops only at the end of the array; a key that ran past this node is caught here.
    if (offset + valueBytes > end)
        return std::nullopt;
    node.value = bytes.mid(offset, valueBytes);
    offset = alignedTo4(offset + valueBytes);
    while (offset < end) {
        auto child = readNode(bytes, offset, end);
        if (!child)
            return std::nullopt;
        // A child at 40 with length 30 ends at 70, so the next one starts at 72.
        offset = alignedTo4(offset + readU16(bytes, offset));
        node.children.append(std::move(*child));
    }
    return node;
}

} // namespace

quint16 readU16(const QByteArray &bytes, qsizetype offset)
{
    // Little-endian: bytes 11 04 give 0x0411. quint8 prevents sign extension where char is signed.
    return static_cast<quint16>(quint8(bytes[offset]) | quint8(bytes[offset + 1]) << 8);
}

quint32 readU32(const QByteArray &bytes, qsizetype offset)
{
    return readU16(bytes, offset) | quint32(readU16(bytes, offset + 2)) << 16;
}

std::optional<QList<Resource>> readResFile(const QByteArray &file)
{
    QList<Resource> resources;
    qsizetype offset = 0;
    while (offset < file.size()) {
        if (offset + 8 > file.size())
            return std::nullopt;
        const qsizetype dataSize = readU32(file, offset);
        const qsizetype headerSize = readU32(file, offset + 4);
        const qsizetype dataStart = offset + headerSize;
        if (headerSize < 8 || dataStart + dataSize > file.size())
            return std::nullopt;
        qsizetype field = offset + 8;
        const auto type = readId(file, field);
        // The name starts where the type ends, so it is read only after the type succeeded; one
        // test then covers both.
        const auto name = type ? readId(file, field) : std::nullopt;
        if (!name)
            return std::nullopt;
        field = alignedTo4(field);
        // DataVersion and MemoryFlags come before the language.
        const quint16 language = readU16(file, field + 6);
        // The file opens with an empty entry that only marks it as a 32-bit .res file.
        if (type->ordinal != 0 || !type->name.isEmpty())
            resources.append({*type, *name, language, file.mid(dataStart, dataSize)});
        offset = alignedTo4(dataStart + dataSize);
    }
    return resources;
}

std::optional<VersionNode> readVersionInfo(const QByteArray &data)
{
    return readNode(data, 0, data.size());
}

const VersionNode *VersionNode::child(const QString &childKey) const
{
    for (const VersionNode &node : children) {
        if (node.key == childKey)
            return &node;
    }
    return nullptr;
}

QString VersionNode::text() const
{
    QString result;
    for (qsizetype i = 0; i + 1 < value.size(); i += 2)
        result.append(QChar(readU16(value, i)));
    // Zeros counted in the value as terminator or padding would otherwise make comparisons fail.
    while (result.endsWith(QChar(0)))
        result.chop(1);
    return result;
}

} // namespace packaging
