// Application objects (tables whose data ID has bit 63 set) and application
// extension definitions (member 512 of any table). The applications' schemas
// are unknown here: an object table keeps its name, declared row count and a
// short text per row; a definition its fixed head.

#include "oatabledecoder.h"
#include "oarecordroom.h"

#include <algorithm>
#include <vector>

namespace oa {

namespace {

constexpr quint64 kSubTableMember = 258;
constexpr quint64 kDefinitionMember = 512;
constexpr quint32 kAllRowsUpTo = 64; // larger tables keep their first 16 rows and those with a text
constexpr quint32 kFirstRowsKept = 16;
constexpr qint64 kDefinitionHead = 20;
constexpr quint8 kMaxAppValueType = 10;

} // namespace

void OaTableDecoder::decodeAppObjectTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    AppObjectTableRecord record;
    const quint32 id = quint32(entry.dataId);
    record.name = lookupStringFlexible(id);
    if (record.name.isEmpty())
        record.name = QStringLiteral("appObject_%1").arg(id);
    record.rowCount = table.rows;

    // The first two readable columns of the sub-table (member IDs 512 and up,
    // ascending) give each row's text.
    QList<quint32> fields[2];
    int filled = 0;
    const qint64 sub = table.column(kSubTableMember);
    NestedToc subToc;
    if (sub >= 0 && m_tables.parseNestedToc(sub, table.end, subToc)) {
        std::vector<quint64> members(subToc.memberIds.cbegin(), subToc.memberIds.cend());
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        for (auto it = std::lower_bound(members.cbegin(), members.cend(), quint64(512));
             it != members.cend() && filled < 2; ++it) {
            // Read as references only: read as stored, a column's header is
            // looked for at the same words with the same tests, so the second
            // reading finds a column exactly when the first does.
            if (m_tables.readOaIndexTbl(posAdd(sub, subToc.columnOffsets.value(*it)), table.end, fields[filled]))
                ++filled;
        }
    }

    const bool lpp = containsIgnoringCase(record.name, QLatin1String("LPP"));
    const quint32 keep = record.rowCount <= kAllRowsUpTo ? record.rowCount : kFirstRowsKept;
    const quint32 rowsWithFields = quint32(qMax(fields[0].size(), fields[1].size()));
    const quint32 rowsRead = qMin(record.rowCount, qMax(keep, rowsWithFields));
    RecordRoom<AppObjectRowRecord> rows(record.rows, rowsRead);
    for (quint32 t = 0; t < rowsRead; ++t) {
        // "f0=<value> f1=<value>", or in a table of layer-purpose pairs their names.
        QString text;
        auto addPart = [&text](QLatin1String label, const QString& value) {
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += label;
            text += value;
        };
        const quint32 f0 = refAt(fields[0], t);
        if (f0 != kNoRef) {
            const TechNameRecord* layer = lpp ? m_layerLookup.byNumber(f0) : nullptr;
            addPart(QLatin1String(lpp ? "layer " : "f0="), layer ? layer->name : QString::number(f0));
        }
        const quint32 f1 = refAt(fields[1], t);
        if (f1 != kNoRef) {
            const TechNameRecord* purpose = lpp ? m_purposeLookup.byNumber(f1) : nullptr;
            addPart(QLatin1String(lpp ? "purpose " : "f1="), purpose ? purpose->name : QString::number(f1));
        }
        if (t < keep || !text.isEmpty())
            rows.add() = {t + 1, std::move(text)};
    }
    rows.finish();
    lists.appObjectTables.append(std::move(record));
}

void OaTableDecoder::decodeAppDefs(const FileTocEntry& entry)
{
    const qint64 start = toPos(entry.offset);
    const qint64 end = toPos(saturatingEnd(entry.offset, entry.size));
    // Most entries are no definition tables: their member IDs rule them out
    // without a parse.
    if (!m_tables.mayListMember(start, end, kDefinitionMember))
        return;
    const NestedToc* toc = tableToc(start, end);
    if (!toc)
        return;
    const qint64 offset = OaNestedTableReader::tocColumnOffset(*toc, kDefinitionMember);
    if (offset < 0)
        return;
    const qint64 d = posAdd(start, offset);
    const qint64 b = posAdd(d, qint64(OaNestedTableReader::tocColumnSize(*toc, kDefinitionMember, quint64(end - d))));
    const ByteReader& reader = m_tables.byteReader();
    if (d < 0 || b < d + 4 || !reader.has(d, 4))
        return;
    // Every definition takes at least its 20-byte head: a count that the
    // column cannot hold is no definition column.
    const quint32 count = reader.peekU4(d);
    if (count < 1 || qint64(count) > (b - d - 4) / kDefinitionHead)
        return;
    qint64 r = d + 4;
    for (quint32 read = 0; read < count && r + kDefinitionHead <= b && reader.has(r, kDefinitionHead); ++read) {
        AppDefRecord def;
        def.name = lookupStringFlexible(reader.peekU4(r));
        def.dbType = reader.peekU4(r + 4);
        def.dataType = reader.peekU4(r + 8);
        const quint8 flags = quint8(reader.peekU4(r + 12));
        def.type = flags & 0xF;
        def.domain = (flags >> 4) & 3;
        def.appObject = flags & 0x40;
        if (def.type > kMaxAppValueType)
            return;
        // Pass over the default value, whose size follows from the type.
        const qint64 q = r + kDefinitionHead;
        qint64 next = q;
        switch (def.type) {
        case 0: case 1: case 2: case 7: case 10: next = q + 4; break;
        case 5:
        case 6: {
            if (q + 4 > b || !reader.has(q, 4))
                return;
            const qint64 length = qFromLittleEndian(reader.peekRawU4(q));
            next = q + ((4 + length + 3) & ~qint64(3));
            break;
        }
        case 8: next = alignUp8(q) + 8; break;
        default: break; // 3, 4, 9: no value
        }
        if (next > b)
            return;
        if (!def.name.isEmpty())
            lists.appDefs.append(std::move(def));
        r = next;
    }
}

} // namespace oa
