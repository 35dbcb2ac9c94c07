// The data-table map (TOC data ID -> object-table type) and the object-table
// descriptors with their member tables of contents.

#include "oadatabaseprivate.h"
#include "oalistblocks.h"

#include <algorithm>
#include <cstring>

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

// Where `count` (data ID, type) pairs end that are stored as 64-bit IDs (from
// the next multiple of 8 at or after `at`) followed by 32-bit types; throws
// when the bytes end first.
qint64 idTypeArraysEnd(ByteReader& reader, qint64 at, quint64 count)
{
    if (count == 0)
        return at;
    reader.pos = alignUp8(at);
    reader.ensure(qint64(12 * count));
    return reader.pos + qint64(12 * count);
}

// Hands each of those pairs to `visit(id, type)`, read in place: the caller
// has checked the arrays whole (idTypeArraysEnd).
template <typename Visit>
void forEachIdType(const ByteReader& reader, qint64 at, quint64 count, Visit visit)
{
    if (count == 0)
        return;
    const uchar* const ids = reinterpret_cast<const uchar*>(reader.bytes.constData()) + alignUp8(at);
    const uchar* const types = ids + 8 * count;
    const bool swap = reader.swap;
    for (quint64 i = 0; i < count; ++i) {
        quint64 id;
        quint32 type;
        std::memcpy(&id, ids + 8 * i, sizeof id);
        std::memcpy(&type, types + 4 * i, sizeof type);
        visit(swap ? qbswap(id) : id, swap ? qbswap(type) : type);
    }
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
    // Both arrays must be whole before anything is taken from them.
    const qint64 fixedAt = reader.pos;
    const qint64 dynamicAt = idTypeArraysEnd(reader, fixedAt, fixedCount);
    idTypeArraysEnd(reader, dynamicAt, allCount - fixedCount);

    // The further fixed tables, found first so that all pairs take one
    // allocation. When their list is damaged the map ends without them, but
    // what was read before stays mapped.
    qint64 extraAt = 0;
    quint64 extraCount = 0;
    bool extraWhole = true;
    const TocEntry* extra = find(DataId::DataTblMapDM4FixedTbls);
    if (extra && !extra->empty) {
        try {
            reader.pos = alignUp8(toPos(extra->offset));
            const quint64 count = reader.readU8();
            if (count <= kMaxExtraFixedEntries) {
                extraAt = reader.pos;
                idTypeArraysEnd(reader, extraAt, count);
                extraCount = count;
            }
        } catch (const OaError&) {
            extraWhole = false;
        }
    }

    objectTableTypes.clear();
    const auto add = [&](quint64 id, quint32 type) { objectTableTypes.add(id, type); };
    forEachIdType(reader, fixedAt, fixedCount, add);
    forEachIdType(reader, dynamicAt, allCount - fixedCount, [&](quint64 id, quint32 type) {
        if (id != 0 && id != kAbsentOffset)
            add(id, type);
    });
    forEachIdType(reader, extraAt, extraCount, add);
    objectTableTypes.finish();
    typeTocEntries();
    hasDataTableMap = extraWhole;
}

void OaDatabasePrivate::parseDataTblMapCompressedDesign()
{
    if (databaseId != DbType::Design)
        return;
    // These files omit a usable map; the design tables sit at fixed data IDs.
    objectTableTypes.clear();
    for (int i = 0; i < kSynthesisedTypes; ++i)
        objectTableTypes.add(quint64(12 + i), quint32(i));
    for (int i = 0; i < kSynthesisedTypes; ++i)
        objectTableTypes.add(quint64(257 + i), quint32(12 + i));
    objectTableTypes.finish();
    typeTocEntries();
    hasDataTableMap = true;
}

void OaDatabasePrivate::typeTocEntries()
{
    for (TocEntry& entry : toc)
        if (const quint32* type = objectTableTypes.find(entry.dataId))
            entry.tableType = *type;
}

void OaDatabasePrivate::parseObjectTables()
{
    if (objectTablesParsed)
        return;
    objectTablesParsed = true;
    if (!hasDataTableMap)
        return;
    // Called between other reads: the reader is left where it was.
    const qint64 readerAt = reader.pos;
    // A table per typed entry at most (one of the none type aside): the
    // list is allocated once.
    objectTables.reserve(std::count_if(toc.cbegin(), toc.cend(),
        [](const TocEntry& entry) { return entry.tableType != kUnmappedTable; }));
    // The tables' member lists as slices of shared blocks.
    ListBlocks<quint64> memberLists;
    for (const TocEntry& entry : toc) {
        if (entry.empty || entry.inHeaderBody || objectTableTypes.isEmpty() || isCompressionSection(entry.dataId))
            continue;
        // A map may give a data ID the value that stands for none as its type.
        if (entry.tableType == kUnmappedTable && !objectTableTypes.contains(entry.dataId))
            continue;
        // Filled where it is listed; a damaged table keeps what was read before.
        ObjTable& table = objectTables.emplace_back();
        table.dataId = entry.dataId;
        table.type = entry.tableType;
        table.offset = entry.offset;
        try {
            const qint64 t = toPos(entry.offset);
            const quint32 lead = reader.peekRawU4(t);
            reader.pos = alignUp8(t + lead) + 8;
            const quint32 capacity = reader.readU4();
            if (capacity != 0) {
                const quint32 n = reader.readU4();
                if (capacity <= kMaxMemberCapacity && n != 0 && n <= capacity) {
                    // The member IDs, then their offsets: n 64-bit values each, read in place.
                    const qint64 ids = alignUp8(reader.pos);
                    const qint64 offsets = ids + 8 * qint64(n);
                    reader.pos = ids;
                    reader.ensure(16 * qint64(n));
                    // Of a member listed twice, the last listing counts.
                    qint64 member2 = -1;
                    qint64 member3 = -1;
                    // The columns' words take every member ID and keep the
                    // columns in place ahead of those read.
                    quint64* columns = memberLists.room(n);
                    reader.peekU8s(ids, n, columns);
                    qsizetype kept = 0;
                    for (quint32 i = 0; i < n; ++i) {
                        const quint64 id = columns[i];
                        if (id == 2)
                            member2 = i;
                        else if (id == 3)
                            member3 = i;
                        else if (id >= 5)
                            columns[kept++] = id;
                    }
                    std::sort(columns, columns + kept);
                    table.memberIds = memberLists.list(kept);
                    auto valueOf = [&](qint64 member, quint32& out) {
                        if (member < 0)
                            return;
                        const quint64 offset = reader.peekU8(offsets + 8 * member);
                        if (offset != kAbsentOffset)
                            out = reader.peekU4(toPos(saturatingEnd(quint64(t), offset)));
                    };
                    valueOf(member2, table.usedRows);
                    valueOf(member3, table.member3Value);
                    table.hasMemberToc = true;
                }
            }
        } catch (const OaError&) {
            // The table is listed with what was read before the damage.
        }
    }
    reader.pos = readerAt;
}

} // namespace oa
