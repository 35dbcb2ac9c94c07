// The data-table map (TOC data ID -> object-table type) and the object-table
// descriptors with their member tables of contents.

#include "oadatabaseprivate.h"

#include <algorithm>

namespace oa {

namespace {

constexpr quint32 kMaxMapEntries = 1000000;
constexpr quint64 kMaxExtraFixedEntries = 100000;
constexpr quint32 kMaxMemberCapacity = 100000;
constexpr int kSynthesisedTypes = 73;

// Sections of the container that a whole-database compressed design keeps
// outside its tables (the map's fixed tables, the end marker, the slim
// header's last word) and that its synthesised map, which covers their data
// IDs, would list as tables of no rows.
bool isCompressionSection(quint64 dataId)
{
    return dataId == DataId::DataTblMapDM4FixedTbls || dataId == DataId::EODMarker
        || dataId == DataId::HeaderRelativeTable;
}

// Reads `count` values with `read`, reserving no more than the bytes left can hold.
template <typename T, typename Read>
QList<T> readArray(ByteReader& reader, quint64 count, int width, Read read)
{
    QList<T> out;
    out.reserve(qsizetype(qMin<quint64>(count, quint64(qMax<qint64>(reader.size() - reader.pos, 0)) / width + 1)));
    for (quint64 i = 0; i < count; ++i)
        out.append(read());
    return out;
}

QList<quint64> readU8Array(ByteReader& reader, quint64 count)
{
    return readArray<quint64>(reader, count, 8, [&] { return reader.readU8(); });
}

QList<quint32> readU4Array(ByteReader& reader, quint64 count)
{
    return readArray<quint32>(reader, count, 4, [&] { return reader.readU4(); });
}

} // namespace

void OaDatabasePrivate::parseDataTblMap()
{
    if (wholeDatabaseCompressed && schemaRevision == 100 && databaseId == DbType::Design) {
        parseDataTblMapCompressedDesign();
        return;
    }

    const TocEntry* entry = find(DataId::DataTblMap);
    if (!entry || entry->empty)
        return;
    reader.pos = toPos(entry->offset);
    const quint32 fixedCount = reader.readU4();
    const quint32 allCount = reader.readU4();
    if (allCount < fixedCount || allCount > kMaxMapEntries)
        return;
    const QList<quint64> fixedIds = readU8Array(reader, fixedCount);
    const QList<quint32> fixedTypes = readU4Array(reader, fixedCount);
    const QList<quint64> dynamicIds = readU8Array(reader, allCount - fixedCount);
    const QList<quint32> dynamicTypes = readU4Array(reader, allCount - fixedCount);

    for (qsizetype i = 0; i < fixedIds.size(); ++i)
        objectTableTypes.insert(fixedIds[i], fixedTypes[i]);
    for (qsizetype i = 0; i < dynamicIds.size(); ++i)
        if (dynamicIds[i] != 0 && dynamicIds[i] != kAbsentOffset)
            objectTableTypes.insert(dynamicIds[i], dynamicTypes[i]);

    const TocEntry* extra = find(DataId::DataTblMapDM4FixedTbls);
    if (extra && !extra->empty) {
        reader.pos = alignUp8(toPos(extra->offset));
        const quint64 count = reader.readU8();
        if (count <= kMaxExtraFixedEntries) {
            const QList<quint64> ids = readU8Array(reader, count);
            const QList<quint32> types = readU4Array(reader, count);
            for (qsizetype i = 0; i < ids.size(); ++i)
                objectTableTypes.insert(ids[i], types[i]);
        }
    }
    hasDataTableMap = true;
}

void OaDatabasePrivate::parseDataTblMapCompressedDesign()
{
    if (databaseId != DbType::Design)
        return;
    // These files omit a usable map; the design tables sit at fixed data IDs.
    objectTableTypes.clear();
    for (int i = 0; i < kSynthesisedTypes; ++i) {
        objectTableTypes.insert(quint64(12 + i), quint32(i));
        objectTableTypes.insert(quint64(257 + i), quint32(12 + i));
    }
    hasDataTableMap = true;
}

void OaDatabasePrivate::parseObjectTables()
{
    if (!hasDataTableMap)
        return;
    for (const TocEntry& entry : toc) {
        if (entry.empty || entry.inHeaderBody || objectTableTypes.isEmpty() || isCompressionSection(entry.dataId))
            continue;
        const auto type = objectTableTypes.constFind(entry.dataId);
        if (type == objectTableTypes.cend())
            continue;
        ObjTable table;
        table.dataId = entry.dataId;
        table.type = *type;
        table.offset = entry.offset;
        try {
            const qint64 t = toPos(entry.offset);
            const quint32 lead = reader.peekRawU4(t);
            reader.pos = alignUp8(t + lead) + 8;
            const quint32 capacity = reader.readU4();
            if (capacity != 0) {
                const quint32 n = reader.readU4();
                if (capacity <= kMaxMemberCapacity && n != 0 && n <= capacity) {
                    const QList<quint64> ids = readU8Array(reader, n);
                    const QList<quint64> offsets = readU8Array(reader, n);
                    QHash<quint64, quint64> offsetOf;
                    for (quint32 i = 0; i < n; ++i) {
                        offsetOf.insert(ids[i], offsets[i]);
                        if (ids[i] >= 5)
                            table.memberIds.append(ids[i]);
                    }
                    std::sort(table.memberIds.begin(), table.memberIds.end());
                    auto valueOf = [&](quint64 member, quint32& out) {
                        const auto it = offsetOf.constFind(member);
                        if (it != offsetOf.cend() && *it != kAbsentOffset)
                            out = reader.peekU4(toPos(saturatingEnd(quint64(t), *it)));
                    };
                    valueOf(2, table.usedRows);
                    valueOf(3, table.member3Value);
                    table.hasMemberToc = true;
                }
            }
        } catch (const OaError&) {
            // The table is listed with what was read before the damage.
        }
        objectTables.append(table);
    }
}

} // namespace oa
