// Hierarchy tables of a design: modules (62), blocks (61) and occurrences (23).

#include "oatabledecoder.h"

#include <algorithm>

namespace oa {

namespace {

// Rows past the end of a short or empty column give the caller's own default. The time stamps use
// it to read as 0, where the other columns read as kNoRef.
quint32 valueAt(const QList<quint32>& list, quint32 row, quint32 missing)
{
    return row < quint32(list.size()) ? list[row] : missing;
}

} // namespace

// Reads one value for the whole table: the four bytes at the start of the member's column, not an
// entry per row. The result is a row counted from 0. A missing column, one that does not fit
// before the table's end, and a stored kNoRef all give 0, so the first row is top by default.
quint32 OaTableDecoder::readTopRow(const OaTable& table, quint64 member) const
{
    const qint64 at = table.column(member);
    if (at < 0 || at > table.end - 4 || !m_tables.byteReader().has(at, 4))
        return 0;
    const quint32 row = qFromLittleEndian(m_tables.byteReader().peekRawU4(at));
    return row == kNoRef ? 0 : row;
}

void OaTableDecoder::decodeModuleTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::Member2, table))
        return;
    const QList<quint32> firstOccurrences = readRefs(table, 768);
    const QList<quint32> names = readRefs(table, 769);
    const QList<quint32> origNames = readRefs(table, 770);
    const QList<quint32> origins1 = readRefs(table, 771);
    const QList<quint32> origins2 = readRefs(table, 772);
    const QList<quint32> origins3 = readRefs(table, 773);
    const QList<quint32> timeStamps = readRefs(table, 774);
    const QList<quint32> origTimeStamps = readRefs(table, 775);
    const quint32 top = readTopRow(table, 777);
    for (quint32 i : liveRows(table)) {
        ModuleRecord module;
        module.index = i + 1;
        // Both sides count from 0. When the top row is not among the live rows, no module is
        // marked top.
        module.top = i == top;
        quint16 flags = 0;
        module.visibleToBlock = table.readFlags(i, flags) && (flags & 1);
        module.name = lookupNameRef(refAt(names, i));
        // An unnamed module in row 4 has index 5 and becomes "M__5".
        if (module.name.isEmpty())
            module.name = QStringLiteral("M__") + QString::number(module.index);
        module.firstOccurrence = refAt(firstOccurrences, i);
        module.origin1 = lookupNameRef(refAt(origins1, i));
        module.origin2 = lookupNameRef(refAt(origins2, i));
        module.origin3 = lookupNameRef(refAt(origins3, i));
        module.origName = lookupNameRef(refAt(origNames, i));
        module.timeStamp = valueAt(timeStamps, i, 0);
        module.origTimeStamp = valueAt(origTimeStamps, i, 0);
        // Must run before the append, while the list's size is still the position this record will
        // take. Index and position drift apart once a row is skipped: with row 0 deleted and an
        // empty list, row 1 maps index 2 to position 0.
        m_moduleByIndex.insert(module.index, quint32(lists.modules.size()));
        lists.modules.append(std::move(module));
    }
}

void OaTableDecoder::decodeBlockTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::Member2, table))
        return;
    const QList<quint32> eeqMasters = readRefs(table, 768);
    // Needs the module table decoded first; with no modules listed yet, no block is visible to a
    // module.
    const bool anyTopModule = std::any_of(lists.modules.cbegin(), lists.modules.cend(),
        [](const ModuleRecord& m) { return m.top; });
    const qint64 boxes = table.column(770);
    for (quint32 i : liveRows(table)) {
        BlockRecord block;
        block.index = i + 1;
        block.top = i == 0;
        block.visibleToModule = i == 0 && anyTopModule;
        // Boxes start 4 bytes into the column and take 16 bytes each, so row 2 is read at boxes +
        // 36. The 64-bit product cannot wrap for high rows.
        if (boxes >= 0)
            readBoxAt(boxes + 4 + 16 * qint64(i), table.end, block.bbox);
        block.eeqMaster = lookupNameRef(refAt(eeqMasters, i));
        lists.blocks.append(std::move(block));
    }
}

void OaTableDecoder::decodeOccurrenceTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::Member2, table))
        return;
    const QList<quint32> modules = readRefs(table, 768);
    const QList<quint32> nexts = readRefs(table, 769);
    const QList<quint32> occInstHeaders = readRefs(table, 770);
    const QList<quint32> firstInsts = readRefs(table, 772);
    const QList<quint32> firstNets = readRefs(table, 773);
    const QList<quint32> rowFlags = readRefs(table, Member::RowIndex); // where the flags column has none
    const quint32 top = readTopRow(table, 780);
    for (quint32 i : liveRows(table)) {
        OccurrenceRecord occurrence;
        occurrence.index = i + 1;
        occurrence.top = i == top;
        occurrence.module = refAt(modules, i);
        occurrence.moduleName = moduleNameForIndex(occurrence.module);
        occurrence.next = refAt(nexts, i);
        occurrence.occInstHeader = refAt(occInstHeaders, i);
        occurrence.firstInst = refAt(firstInsts, i);
        occurrence.firstNet = refAt(firstNets, i);
        quint16 flags = 0;
        if (!table.readFlags(i, flags) || flags == 0) {
            // A missing entry reads as none and carries no flags.
            const quint32 stored = refAt(rowFlags, i);
            // Without the test, kNoRef would narrow to 0xFFFF and set all three bits below. Other
            // values keep their low 16 bits: 0x1000A becomes 0x000A, which sets inTop and
            // inModule.
            flags = stored == kNoRef ? 0 : quint16(stored);
        }
        occurrence.inTop = flags & 2;
        occurrence.inBlock = flags & 4;
        occurrence.inModule = flags & 8;
        lists.occurrences.append(std::move(occurrence));
    }
}

} // namespace oa
