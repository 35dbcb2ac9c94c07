// The table decoder's frame: the order in which object tables are visited,
// which reader each goes to, the name table and the lookups every reader shares.

#include "oatabledecoder.h"

#include "oabusnames.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace oa {

namespace {

// Tables decoded after the first pass, in this order: blocks and occurrences
// read the modules, nets the connect definitions and global members.
enum Deferred { DeferredBlocks, DeferredOccurrences, DeferredNets, DeferredTerms, DeferredInstTerms,
    DeferredGuides, DeferredKinds };

constexpr quint64 kBit62 = quint64(1) << 62;
constexpr quint64 kBit63 = quint64(1) << 63;

constexpr quint64 kNameTableMember = 257;

} // namespace

const NestedToc& OaTable::noToc()
{
    static const NestedToc none;
    return none;
}

const QList<quint16>& OaTable::noFlags()
{
    static const QList<quint16> none;
    return none;
}

qint64 OaTable::column(quint64 member) const
{
    const auto it = m_toc->columnOffsets.constFind(member);
    return it == m_toc->columnOffsets.cend() ? -1 : posAdd(start, *it);
}

qint64 OaTable::columnEnd(quint64 member) const
{
    const qint64 start = column(member);
    if (start < 0 || start > end)
        return end;
    // At least the 16 bytes the index readers look at: a short column keeps
    // its header at its start and its entries may run into the next word.
    const qint64 size = qMax<qint64>(16, qint64(qMin<quint64>(
        OaNestedTableReader::tocColumnSize(*m_toc, member, quint64(end - start)), quint64(end - start))));
    return qMin(end, start + size);
}

OaTableDecoder::OaTableDecoder() = default;
OaTableDecoder::~OaTableDecoder() = default;

void OaTableDecoder::begin(const QByteArray& data, bool swap, quint16 dbType, const QList<FileTocEntry>& toc,
    const StringList& strings, TableLists&& start)
{
    lists = std::move(start);
    m_nameTable.clear();
    m_textOfSlot.clear();
    m_nameKinds = NameTableKinds();
    m_moduleByIndex = IdMap();
    m_tocs.clear();
    m_valueCacheOf.fill(0);
    m_valueCaches.clear();
    m_layerLookup = TechNameLookup(lists.techLayers);
    m_purposeLookup = TechNameLookup(lists.techPurposes);
    m_physicalLayerNumbers = IdMap();
    m_physicalLayersIndexed = 0;
    m_shapePointsPrepared = false;

    m_data = data;
    m_swap = swap;
    m_dbType = dbType;
    m_toc = toc;
    m_strings = strings;
    m_texts = StringCache(m_strings, lists.texts);
    m_tables = OaNestedTableReader(m_data, m_swap);

    if (dbType == 0 || dbType == 1)
        parseNameTbl();
}

void OaTableDecoder::decode(const QByteArray& data, bool swap, quint16 dbType, const QList<FileTocEntry>& toc,
    const StringList& strings, TablePart part)
{
    begin(data, swap, dbType, toc, strings, TableLists());
    DeferredEntries deferred[DeferredKinds];
    for (const FileTocEntry& entry : std::as_const(m_toc)) {
        if (!entry.empty && entry.tableType != kUnmappedTable)
            dispatch(entry, entry.tableType, deferred);
    }
    if (part == TablePart::AllButConnectivity) {
        deferred[DeferredNets].clear();
        deferred[DeferredInstTerms].clear();
    }
    for (const FileTocEntry& e : deferred[DeferredBlocks])
        decodeBlockTable(e);
    for (const FileTocEntry& e : deferred[DeferredOccurrences])
        decodeOccurrenceTable(e);
    for (const FileTocEntry& e : deferred[DeferredNets])
        decodeNetTable(e);
    for (const FileTocEntry& e : deferred[DeferredTerms])
        decodeTermTable(e);
    for (const FileTocEntry& e : deferred[DeferredInstTerms])
        decodeInstTermTable(e);
    for (const FileTocEntry& e : deferred[DeferredGuides])
        decodeGuideTable(e);

    refreshTechLookups(); // application objects name layers and purposes
    for (const FileTocEntry& entry : std::as_const(m_toc))
        if (!entry.empty && (entry.dataId & kBit63))
            decodeAppObjectTable(entry);
    for (const FileTocEntry& entry : std::as_const(m_toc))
        if (!entry.empty)
            decodeAppDefs(entry);

    if (dbType == 1) {
        decodeTechUnitsFromHeader(m_toc);
        fillTechValuesFromFirstValueTable(m_toc);
        applyTechLayerConstraints();
    }
    lists.texts.releaseSlack(); // the lists outlive the decode
}

void OaTableDecoder::decodeConnectivity(const QByteArray& data, bool swap, quint16 dbType,
    const QList<FileTocEntry>& toc, const StringList& strings, TableLists& decoded)
{
    begin(data, swap, dbType, toc, strings, std::move(decoded));
    const auto giveBack = qScopeGuard([&] { decoded = std::move(lists); });
    DeferredEntries deferred[DeferredKinds];
    if (dbType == 0)
        for (const FileTocEntry& entry : std::as_const(m_toc))
            if (!entry.empty && entry.tableType != kUnmappedTable)
                deferConnectivity(entry, entry.tableType, deferred);
    try {
        for (const FileTocEntry& e : deferred[DeferredNets])
            decodeNetTable(e);
        for (const FileTocEntry& e : deferred[DeferredInstTerms])
            decodeInstTermTable(e);
    } catch (...) {
        lists.nets.clear();
        lists.instTerms.clear();
        throw;
    }
}

// Nets and instance terminals wait for the first pass (see Deferred).
void OaTableDecoder::deferConnectivity(const FileTocEntry& e, quint32 type, DeferredEntries deferred[])
{
    if (type == 20)
        deferred[DeferredInstTerms].append(e);
    else if (type == 12 && !(e.dataId & kBit62))
        deferred[DeferredNets].append(e);
}

void OaTableDecoder::dispatch(const FileTocEntry& e, quint32 type, DeferredEntries deferred[])
{
    // Types every database shares.
    switch (type) {
    case 0: decodePropTable(e); return;
    case 1: decodeGroupTable(e); return;
    case 2: decodeGroupMemTable(e); return;
    case 77: decodeGroupDefTable(e); return; // GroupDef in the design numbering, whatever the database
    default: break;
    }
    if (m_dbType == 0) {
        switch (type) {
        case 12:
        case 20: deferConnectivity(e, type, deferred); break;
        case 14: deferred[DeferredTerms].append(e); break;
        case 19:
            if (e.dataId != DataId::DataTblMapDM4FixedTbls)
                decodeVectorInstDefTable(e);
            break;
        case 21: decodeConnectDefTable(e); break;
        case 23: deferred[DeferredOccurrences].append(e); break;
        case 28: decodePinTable(e); break;
        case 30: decodeParamTable(e, 0); break;
        case 37: decodeBoundaryTable(e); break;
        case 51: decodeBlockageTable(e); break;
        case 52:
            if (!(e.dataId & kBit62))
                deferred[DeferredGuides].append(e);
            break;
        case 61: deferred[DeferredBlocks].append(e); break;
        case 62: decodeModuleTable(e); break;
        case 71: decodeGlobalMemTable(e); break;
        case 73: decodeDesignFeatureTable(e); break;
        case 74: decodeDesignFeaturePolicyTable(e); break;
        case 75: decodeFigGroupTable(e); break;
        case 76: decodeFigGroupMemTable(e); break;
        default: break;
        }
    } else if (m_dbType == 1) {
        switch (type) {
        case 4: decodeTechValueTable(e); break;
        case 7:
        case 9:
        case 26:
        case 28: decodeStringNameRows(e, type, 512, true); break;
        case 8: decodeTechConstraintTable(e); break;
        case 10: decodeTechConstraintGroupMemTable(e); break;
        case 12: decodeTechLayerTable(e); break;
        case 13: decodeNameNumberTable(e, lists.techPurposes); break;
        case 15: decodeTechViaDefTable(e); break;
        case 18: decodeTechViaSpecTable(e); break;
        case 19: decodeTechFeatureTable(e); break;
        case 20: decodeTechFeaturePolicyTable(e); break;
        case 21: decodeTechHeaderTable(e); break;
        case 27: decodeGroupDefTable(e); break;
        case 29: decodeParamTable(e, 1); break;
        default: break;
        }
    }
}

// ---- tables and columns ----------------------------------------------------

bool OaTableDecoder::openTable(const FileTocEntry& entry, RowCount rule, OaTable& out) const
{
    out = OaTable();
    out.dataId = entry.dataId;
    out.start = toPos(entry.offset);
    out.end = toPos(saturatingEnd(entry.offset, entry.size));
    if (out.start < 0 || out.end < out.start)
        return false;
    ParsedToc& parsed = parsedToc(out.start, out.end);
    if (!parsed.found)
        return false;
    out.m_toc = &parsed.toc;

    quint64 rows = parsed.toc.memberCount;
    if (rule == RowCount::NumUsed) {
        rows = m_tables.readTableNumUsed(out.start, parsed.toc);
    } else if (out.has(Member::NumUsedAlt)) {
        // Read unguarded, as the format's own readers do: a count word
        // outside the data is a damaged file and ends the decode.
        ByteReader reader = m_tables.byteReader();
        reader.pos = out.column(Member::NumUsedAlt);
        rows = reader.readU4();
    }
    // A count is plausible when every row can own at least one byte of the
    // table: real tables of any size pass, a damaged count fails at once.
    const qint64 held = qMin(out.end, m_tables.byteReader().size()) - out.start;
    if (rows < 1 || qint64(rows) > held)
        return false;
    out.rows = quint32(rows);
    // Tables opened again (the instance tables, once per instance-terminal
    // table) keep the flags read the first time for the same rows.
    auto flags = std::find_if(parsed.flags.begin(), parsed.flags.end(),
        [&](const auto& read) { return read.first == out.rows; });
    if (flags == parsed.flags.end()) {
        parsed.flags.emplace_front(out.rows, m_tables.readFlagsColumn(out.start, out.end, parsed.toc, out.rows, &m_flagLists));
        flags = parsed.flags.begin();
    }
    out.m_flags = &flags->second;
    return true;
}

OaTableDecoder::ParsedToc& OaTableDecoder::parsedToc(qint64 start, qint64 end) const
{
    const auto [it, added] = m_tocs.try_emplace({start, end});
    ParsedToc& parsed = it->second;
    if (added)
        parsed.found = m_tables.parseNestedToc(start, end, parsed.toc, &m_tocLists);
    return parsed;
}

const NestedToc* OaTableDecoder::tableToc(qint64 start, qint64 end) const
{
    const ParsedToc& parsed = parsedToc(start, end);
    return parsed.found ? &parsed.toc : nullptr;
}

// Column readers stop at the column's end: a degenerate column (a bare
// marker word) would otherwise be read on into the next column's entries.
QList<quint32> OaTableDecoder::readRefs(const OaTable& table, quint64 member) const
{
    QList<quint32> list;
    const qint64 start = table.column(member);
    if (start >= 0)
        m_tables.readOaIndexTbl(start, table.columnEnd(member), list, &m_columnLists);
    return list;
}

QList<quint32> OaTableDecoder::readStored(const OaTable& table, quint64 member) const
{
    QList<quint32> list;
    m_tables.readStoredColumn(table.start, table.columnEnd(member), table.toc(), member, list, &m_columnLists);
    return list;
}

QList<quint32> OaTableDecoder::readStringRefs(const OaTable& table, quint64 member) const
{
    QList<quint32> list;
    m_tables.readStringRefColumn(table.start, table.columnEnd(member), table.toc(), member, list, &m_columnLists);
    return list;
}

// ---- names -----------------------------------------------------------------

void OaTableDecoder::parseNameTbl()
{
    for (const FileTocEntry& entry : std::as_const(m_toc)) {
        if (entry.empty || (entry.dataId & 0xFF) != DataId::NameTbl)
            continue;
        const qint64 start = toPos(entry.offset);
        const qint64 end = toPos(saturatingEnd(entry.offset, entry.size));
        NestedToc toc;
        if (start < 0 || !m_tables.parseNestedToc(start, end, toc))
            return;
        const auto column = toc.columnOffsets.constFind(kNameTableMember);
        if (column != toc.columnOffsets.cend())
            m_tables.readOaUInt16Tbl(posAdd(start, *column), end, m_nameTable);
        m_textOfSlot.assign(size_t(m_nameTable.size()), kSlotUnread);
        m_nameKinds.read(m_tables.byteReader(), start, end, toc, m_nameTable.size());
        return;
    }
}

QString OaTableDecoder::lookupNameRef(quint32 key) const
{
    return key == kNoRef ? QString() : m_texts.exactly(key);
}

QString OaTableDecoder::lookupStringFlexible(quint32 key) const
{
    if (key == 0 || key == kNoRef)
        return QString();
    // The keys key, key - 1, key / 2 and (key - 1) / 2 in turn: the last two
    // are one key when `key` is odd, and adjacent ones when it is even.
    qsizetype row = m_texts.rowWithTextAtOrBefore(key);
    if (row < 0)
        row = key & 1 ? m_texts.rowWithText(key / 2) : m_texts.rowWithTextAtOrBefore(key / 2);
    return row >= 0 ? m_texts.textOfRow(row) : QString();
}

quint32 OaTableDecoder::textOfSlot(quint32 slot)
{
    const quint32 entry = m_nameTable[slot];
    if (m_nameKinds.isPlain(slot) && entry != 0 && !(entry & 1)) {
        const qsizetype row = m_strings.rowOf((entry - 1) / 2);
        if (row >= 0)
            return m_texts.positionOfRow(row);
    }
    QString name = nameOfSlot(slot);
    return name.isNull() ? 0 : lists.texts.add(std::move(name)).at;
}

QString OaTableDecoder::nameOfSlot(quint32 slot) const
{
    // Bus and bus-bit names are composed from their packed records; their
    // entries name no string ((entry - 1) / 2 would pick an unrelated text).
    // Other kinds are left unnamed. A plain name's entry is 2 x its string
    // key + 2; odd entries are no plain names.
    const quint32 entry = m_nameTable[slot];
    if (const std::optional<QString> name = m_nameKinds.nonPlainName(slot, entry, m_strings))
        return *name;
    return entry == 0 || (entry & 1) ? QString() : m_texts.exactly((entry - 1) / 2);
}

QString OaTableDecoder::lookupNameValue(quint32 value) const
{
    // A name stored as a value of its own: odd values name the string at
    // (value - 1) / 2, as plain names in the name table do. Even values name
    // no string (objects without a name of their own keep a number there).
    return value == kNoRef || !(value & 1) ? QString() : m_texts.exactly((value - 1) / 2);
}

QString OaTableDecoder::moduleNameForIndex(quint32 ref) const
{
    if (ref == kNoRef)
        return QString();
    const quint32 module = m_moduleByIndex.find(ref + 1);
    if (module != IdMap::kAbsent)
        return lists.modules[module].name;
    return QStringLiteral("M__") + QString::number(quint64(ref) + 1);
}

} // namespace oa
