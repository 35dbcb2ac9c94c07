// Via definitions (15) and via specifications (18) of a technology database.

#include "oadesigndecoder.h"
#include "oarecordroom.h"
#include "oatabledecoder.h"

namespace oa {

namespace {

constexpr quint64 kParamSubTable = 773;
constexpr quint64 kParamRecordsMember = 514;
constexpr qint64 kParamRecordBytes = 88;

} // namespace

void OaTableDecoder::decodeTechViaDefTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    refreshTechLookups(); // layer references resolve against the layers decoded so far
    const QList<quint32> names = readStringRefs(table, 768);
    QList<quint32> layers1 = readRefs(table, 775);
    if (layers1.isEmpty())
        layers1 = readRefs(table, 769);
    QList<quint32> layers2 = readRefs(table, 776);
    if (layers2.isEmpty())
        layers2 = readRefs(table, 770);

    // Parameters: member 514 of the sub-table in member 773 (its table of
    // contents 0, 4 or 8 bytes in) holds a marker word and then one 88-byte
    // record per standard via definition, in row order.
    qint64 records = -1;
    qint64 recordsEnd = -1;
    const qint64 params = table.column(kParamSubTable);
    for (qint64 skip : {0, 4, 8}) {
        NestedToc sub;
        if (params < 0 || !m_tables.parseNestedToc(params + skip, table.end, sub))
            continue;
        const qint64 offset = OaNestedTableReader::tocColumnOffset(sub, kParamRecordsMember);
        if (offset < 0)
            continue;
        const qint64 column = posAdd(params + skip, offset);
        records = column + 4;
        recordsEnd = OaNestedTableReader::columnEndWithin(sub, kParamRecordsMember, column, table.end);
        break;
    }

    lists.techStdViaDefs.clear(); // a later ViaDef table replaces an earlier one
    QList<TechNameRecord> viaDefNames;
    // For the rows the names column holds, which was read within the data.
    const quint32 named = quint32(qMin<qsizetype>(table.rows, names.size()));
    RecordRoom<TechNameRecord> nameRows(viaDefNames, named);
    RecordRoom<TechStdViaDefRecord> defs(lists.techStdViaDefs, named);
    for (quint32 i : liveRows(table)) {
        if (i >= quint32(names.size()))
            break;
        const QString name = lookupStringFlexible(names[i]);
        if (name.isEmpty())
            continue;
        nameRows.add() = {i + 1, 0, name};
        quint16 flags = 0;
        if (table.readFlags(i, flags) && (flags & 1))
            continue; // a custom via definition
        const qint64 record = records + kParamRecordBytes * defs.addedCount();
        TechStdViaDefRecord& def = defs.add();
        def.name = name;
        def.layer1 = i < quint32(layers1.size()) ? resolveTechLayerNum(layers1[i]) : 0;
        def.layer2 = i < quint32(layers2.size()) ? resolveTechLayerNum(layers2[i]) : 0;
        if (records >= 0 && record + kParamRecordBytes <= recordsEnd)
            parseViaParamDataAt(m_tables.byteReader(), record, m_swap, def.params);
    }
    nameRows.finish();
    defs.finish();
    if (!viaDefNames.isEmpty())
        lists.techNamesByType.insert(15, viaDefNames);
}

void OaTableDecoder::decodeTechViaSpecTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> layers1 = readStored(table, 768);
    const QList<quint32> layers2 = readStored(table, 769);
    const QList<quint32> values = readStored(table, 770);
    // Stored 0 means none in these columns.
    auto storedAt = [](const QList<quint32>& list, quint32 row) {
        const quint32 v = refAt(list, row);
        return v == 0 ? kNoRef : v;
    };
    RecordRoom<TechViaSpecRecord> specs(lists.techViaSpecs, table.rows);
    for (quint32 i : liveRows(table)) {
        const TechViaSpecRecord spec{i + 1, storedAt(layers1, i), storedAt(layers2, i), storedAt(values, i)};
        if (spec.layer1 != kNoRef || spec.layer2 != kNoRef || spec.valueRef != kNoRef)
            specs.add() = spec;
    }
    specs.finish();
}

} // namespace oa
