// Connectivity tables of a design: nets (12), terminals (14), instance
// terminals (20) and pins (28).

#include "oaindexcolumns.h"
#include "oarecordroom.h"
#include "oatabledecoder.h"
#include "oatextindex.h"

#include <algorithm>
#include <map>
#include <memory>
#include <memory_resource>
#include <vector>

namespace oa {

namespace {

QString nameOf(quint8 code, std::initializer_list<const char*> names, const char* other)
{
    return QString::fromLatin1(code < names.size() ? names.begin()[code] : other);
}

// The signal type a net's connect definitions give it: the first definition,
// in list order, whose default name begins the net's name and whose lookup
// name starts with power_, ground_ or clock_. Indexed by default name so a
// net costs at most one lookup per distinct default-name length. Reads the
// definitions' names where they are: `defs` outlives it unchanged.
class ConnectDefSigTypes {
public:
    explicit ConnectDefSigTypes(const QList<ConnectDefRecord>& defs)
        : m_types(size_t(defs.size()), 0), m_byDefault(size_t(defs.size()), DefaultNameAt{defs.constData()})
    {
        // Definitions mostly share their lookup name: its type is worked out
        // again only where the name changes.
        const QString* lastLookup = nullptr;
        quint8 type = 0;
        for (qsizetype i = 0; i < defs.size(); ++i) {
            if (!lastLookup || defs[i].lookupName != *lastLookup) {
                lastLookup = &defs[i].lookupName;
                type = typeOf(*lastLookup);
            }
            const QString& name = defs[i].defaultName;
            if (name.isEmpty() || type == 0
                || m_byDefault.insert(quint32(i), name, TextHash::of(name)) != m_byDefault.kAbsent)
                continue;
            m_types[size_t(i)] = type;
            const auto at = std::lower_bound(m_screens.begin(), m_screens.end(), name.size(),
                [](const LengthScreen& screen, qsizetype length) { return screen.length < length; });
            LengthScreen& screen = at != m_screens.end() && at->length == name.size()
                ? *at
                : *m_screens.insert(at, LengthScreen{name.size(), {0, 0}});
            const char16_t last = name.back().unicode();
            screen.lastUnits[(last >> 6) & 1] |= quint64(1) << (last & 63);
        }
        m_longest = m_screens.empty() ? 0 : m_screens.back().length;
        m_screensUpTo.resize(size_t(m_longest) + 1);
        size_t screens = 0;
        for (qsizetype length = 0; length <= m_longest; ++length) {
            if (screens < m_screens.size() && m_screens[screens].length == length)
                ++screens;
            m_screensUpTo[size_t(length)] = screens;
        }
    }

    // `hash` walks `netName`, and is left where a later, longer prefix may
    // go on from.
    quint8 sigTypeFor(QStringView netName, TextHash& hash) const
    {
        quint32 best = m_byDefault.kAbsent;
        quint8 type = 0;
        const char16_t* units = reinterpret_cast<const char16_t*>(netName.utf16());
        const size_t screens = m_screensUpTo[size_t(qMin(netName.size(), m_longest))];
        for (size_t k = 0; k < screens; ++k) {
            const LengthScreen& screen = m_screens[k];
            const char16_t last = units[screen.length - 1];
            if (!((screen.lastUnits[(last >> 6) & 1] >> (last & 63)) & 1))
                continue;
            const quint32 found = m_byDefault.find(netName.left(screen.length), hash.ofPrefix(screen.length));
            if (found < best) {
                best = found;
                type = m_types[found];
            }
        }
        return type;
    }

private:
    static quint8 typeOf(const QString& lookupName)
    {
        const QString lower = lookupName.toLower();
        if (lower.startsWith(QLatin1String("power_")))
            return 1;
        if (lower.startsWith(QLatin1String("ground_")))
            return 2;
        if (lower.startsWith(QLatin1String("clock_")))
            return 3;
        return 0;
    }

    // The last units of the typed default names of one length (a bit per
    // unit's low seven bits): most prefixes of a net's name end in none of
    // them, and are turned away before they are hashed or looked up.
    struct LengthScreen {
        qsizetype length;
        quint64 lastUnits[2];
    };

    struct DefaultNameAt {
        const ConnectDefRecord* defs;
        QStringView operator()(quint32 def) const { return defs[def].defaultName; }
    };

    std::vector<quint8> m_types;          // the type of each definition m_byDefault holds
    TextIndex<DefaultNameAt> m_byDefault; // default name -> first typed definition
    std::vector<LengthScreen> m_screens;  // a length of the typed default names each, ascending
    // By length up to the longest: how many screens are no longer, those a
    // name of that length takes (a longer name takes all).
    std::vector<size_t> m_screensUpTo;
    qsizetype m_longest = 0;
};

// A column list held for a row walk: its data and size in locals, where the
// walk's byte-wide stores into records cannot reach them. Read through the
// list itself, both would be loaded again at every row, as a byte store may
// alias anything.
template <typename Value>
class RowValues {
public:
    explicit RowValues(const QList<Value>& list) : m_values(list.constData()), m_rows(quint32(list.size())) {}
    // As refAt: entry `row`, or `absent` when the list is shorter.
    Value at(quint32 row, Value absent = Value(kNoRef)) const { return row < m_rows ? m_values[row] : absent; }
    quint32 rows() const { return m_rows; }
    const Value& operator[](quint32 row) const { return m_values[row]; }

private:
    const Value* m_values;
    quint32 m_rows;
};

constexpr quint32 kMaxSigType = 9;
constexpr quint64 kRowSignalTypes = 772; // Net table: each net's signal type

// An index column's values as stored, from the references read from it.
QList<quint32> storedValues(QList<quint32> refs)
{
    for (quint32& ref : refs)
        ++ref; // all ones, for a stored 0, wraps back to 0
    return refs;
}

constexpr qint64 kWordBeforeColumn = 4;
constexpr quint32 kInstHeaderTableType = 16;
constexpr quint64 kHeaderTermCountMember = 3840; // InstHeader table: how many terminal names
constexpr quint64 kHeaderTermNamesMember = 1287; // InstHeader table: the terminal names
constexpr quint32 kInstTableType = 18;
constexpr quint64 kInstHeaderMember = 768;     // Inst table: the instance's header row
constexpr quint64 kFirstInstTermMember = 1025; // Inst table: the instance's first instance terminal
constexpr quint64 kInstanceMember = 771;       // InstTerm table: the instance, in files we write
constexpr quint64 kNextInInstanceMember = 772; // InstTerm table: next of the same instance, relative

} // namespace

QString netSubTypeName(quint8 code)
{
    return nameOf(code, {"bundle", "bus", "busBit", "scalar"}, "net");
}

QString termSubTypeName(quint8 code)
{
    return nameOf(code, {"bundle", "bus", "busBit", "scalar"}, "term");
}

QString sigTypeName(quint8 code)
{
    return nameOf(code, {"signal", "power", "ground", "clock", "tieoff", "tieHi", "tieLo", "analog", "scan", "reset"},
        "sigType");
}

QString termTypeName(quint8 code)
{
    return nameOf(code, {"input", "output", "inputOutput", "switch", "jumper", "unused", "tristate"}, "termType");
}

QString instTermSubTypeName(quint8 code)
{
    return nameOf(code, {"ref", "pos", "multiBitRef", "multiBitPos"}, "instTerm");
}

// Reads the signal type of net rows. Files of the kit and ours keep member
// 772 as a plain index list: a signal type per row (the kit's files hold only
// signal nets, and no entries there). Files our writer wrote before, and the
// sub-type tables this reader was first made for, keep one nested pool per
// net sub type (members 769 to 772) whose member 768 holds a signal-type byte
// per row; each is located once per net table. The nodes of its look-up come
// from `nodes`, which outlives it.
class OaNetSigTypeReader {
public:
    OaNetSigTypeReader(const OaNestedTableReader& tables, const OaTable& table, QList<quint32> subTypeRows,
        std::pmr::memory_resource* nodes)
        : m_tables(tables), m_table(table), m_subTypeRows(std::move(subTypeRows)), m_columns(nodes),
          m_hasColumns(table.has(kRowSignalTypes) || table.has(769) || table.has(770) || table.has(771))
    {
    }

    // Inline for a table without any of the members, whose rows are all
    // signal nets.
    quint8 sigType(quint32 row, quint8 subType) { return m_hasColumns ? readSigType(row, subType) : 0; }

private:
    quint8 readSigType(quint32 row, quint8 subType)
    {
        if (const QList<quint32>* perRow = rowList()) {
            const quint32 v = refAt(*perRow, row);
            return v <= kMaxSigType ? quint8(v) : 0;
        }
        const Column& column = signalColumn(769 + qMin<quint8>(subType, 3));
        if (!column.found)
            return 0;
        const quint32 moved = refAt(m_subTypeRows, row);
        const quint32 r = moved != kNoRef ? moved : row;
        const ByteReader& reader = m_tables.byteReader();
        // A byte table (marker, width word 1, one byte per row) sits at one
        // of a few places near the column start.
        static const std::pair<qint64, qint64> kCandidates[] = {{8, 16}, {4, 12}, {0, 8}, {12, 20}, {16, 24}};
        for (const auto& [header, data] : kCandidates) {
            const qint64 h = column.start + header;
            const qint64 at = column.start + data + r;
            if (column.end < column.start + data || at >= column.end || !reader.has(h, 8) || !reader.has(at, 1))
                continue;
            const quint32 marker = qFromLittleEndian(reader.peekRawU4(h));
            const quint32 width = qFromLittleEndian(reader.peekRawU4(h + 4));
            const quint8 value = reader.peekU1(at);
            if (marker >= 0xC0000000u && width == 1 && value <= kMaxSigType)
                return value;
        }
        const quint32 v = refAt(column.indexFallback, r);
        if (v == kNoRef)
            return 0;
        return v <= kMaxSigType ? quint8(v) : v == kMaxSigType + 1 ? quint8(kMaxSigType) : 0;
    }

    // Member 772 read as a plain list of signal types, or null when it is a
    // pool or absent. A list with no entries reads as signal nets.
    const QList<quint32>* rowList()
    {
        if (!m_rowListRead) {
            m_rowListRead = true;
            const qint64 s = m_table.column(kRowSignalTypes);
            m_isRowList = s >= 0 && !signalColumn(kRowSignalTypes).found;
            if (m_isRowList)
                readMarkedIndexTable(m_tables.byteReader(), s, m_table.columnEnd(kRowSignalTypes), {0, 4},
                    IndexEntries::AsStored, m_rowTypes);
        }
        return m_isRowList ? &m_rowTypes : nullptr;
    }

    struct Column {
        bool found = false;
        qint64 start = 0; // K
        qint64 end = 0;   // B
        QList<quint32> indexFallback;
    };

    const Column& signalColumn(quint64 member)
    {
        // Nets mostly have their neighbour's sub type: the column of the
        // last row answers without a search.
        if (m_lastColumn && m_lastMember == member)
            return *m_lastColumn;
        const auto [it, added] = m_columns.try_emplace(member);
        Column& column = it->second;
        m_lastMember = member;
        m_lastColumn = &column; // map nodes stay where they are
        if (!added)
            return column;
        const qint64 s = m_table.column(member);
        if (s < 0)
            return column;
        const qint64 subEnd = OaNestedTableReader::columnEndWithin(m_table.toc(), member, s, m_table.end);
        NestedToc sub;
        if (!m_tables.parseNestedToc(s, subEnd, sub))
            return column;
        const auto k = sub.columnOffsets.constFind(768);
        if (k == sub.columnOffsets.cend())
            return column;
        column.found = true;
        column.start = posAdd(s, *k);
        column.end = OaNestedTableReader::columnEndWithin(sub, 768, column.start, subEnd);
        m_tables.readOaIndexTbl(column.start, column.end, column.indexFallback);
        return column;
    }

    const OaNestedTableReader& m_tables;
    const OaTable& m_table;
    QList<quint32> m_subTypeRows; // member 260: the net's row in its sub-type table
    std::pmr::map<quint64, Column> m_columns; // a few, looked up per row
    quint64 m_lastMember = 0;
    Column* m_lastColumn = nullptr; // the column signalColumn found last
    bool m_hasColumns; // whether the table holds any of members 769 to 772
    bool m_rowListRead = false;
    bool m_isRowList = false;
    QList<quint32> m_rowTypes;
};

void OaTableDecoder::decodeNetTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> nameRefs = readRefs(table, 777);
    const QList<quint32> firstTerms = readRefs(table, 770);
    OaNetSigTypeReader sigTypes(m_tables, table, readRefs(table, Member::RowIndex), &m_nodes);
    const ConnectDefSigTypes connectDefTypes(lists.connectDefs);
    QList<bool> globalNets(table.rows, false);
    for (const GlobalMemRecord& mem : lists.globalMems)
        if (mem.object < table.rows)
            globalNets[mem.object] = true;

    const RowValues<quint32> nameRefOf(nameRefs), firstTermOf(firstTerms);
    const RowValues<quint16> flagsOf(table.flags());
    const bool* const isGlobal = globalNets.constData();

    // Each live row's net first, with the hash of its name, so that the
    // look-up of repeated names can start loading its slots some rows ahead:
    // in a large table every look-up is a cache miss. The walk over the name
    // that hashes it also finds its connect definitions' type.
    RecordRoom<NetRecord> room(lists.nets, table.rows);
    // Each net's name and its TextHash::of, in the order added: the look-up
    // of repeated names reads them from here, not through the nets and their
    // texts again. Left uninitialised, as each is written before it is read.
    struct HashedName {
        const QChar* units;
        qsizetype size;
        size_t hash;
        QStringView text() const { return {units, size}; }
    };
    const std::unique_ptr<HashedName[]> names(new HashedName[table.rows]);
    size_t added = 0;
    for (quint32 i : liveRows(table)) {
        NetRecord& net = room.add();
        net.index = i + 1;
        net.name = localNameText(nameRefOf.at(i));
        const QString* name = &lists.text(net.name);
        if (name->isEmpty()) {
            net.name = lists.texts.add(QStringLiteral("N__") + QString::number(i + 1));
            name = &lists.text(net.name);
        }
        const quint16 flags = flagsOf.at(i, 0);
        net.subType = flags != 0 ? quint8(flags & 3) : 3;
        net.inBlock = flags & 4;
        net.inModule = flags & 8;
        net.sigType = sigTypes.sigType(i, net.subType);
        net.isGlobal = isGlobal[i];
        net.firstTerm = firstTermOf.at(i);
        TextHash hash(*name);
        if (net.sigType == 0)
            net.sigType = connectDefTypes.sigTypeFor(*name, hash);
        names[added++] = {name->constData(), name->size(), hash.ofPrefix(name->size())};
    }

    // A repeated name within one table is the same net stored again: the
    // nets behind it move up over it, and their names with them. The index
    // holds the positions the nets kept have moved to.
    constexpr size_t kAhead = 16;
    NetRecord* const nets = room.added();
    HashedName* const hashed = names.get();
    const auto nameAt = [hashed](quint32 net) { return hashed[net].text(); };
    TextIndex<decltype(nameAt)> keptNames(added, nameAt);
    size_t kept = 0;
    for (size_t k = 0; k < added; ++k) {
        if (k + kAhead < added)
            keptNames.prefetch(hashed[k + kAhead].hash);
        if (keptNames.insert(quint32(kept), hashed[k].text(), hashed[k].hash) != keptNames.kAbsent)
            continue;
        if (kept != k) {
            nets[kept] = std::move(nets[k]);
            hashed[kept] = hashed[k];
        }
        ++kept;
    }
    room.keepFirst(qsizetype(kept));
}

void OaTableDecoder::decodeTermTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::Member2, table))
        return;
    const QList<quint32> nameRefs = readRefs(table, 768);
    const RowValues<quint32> nameRefOf(nameRefs);
    const RowValues<quint16> flagsOf(table.flags());
    RecordRoom<TermRecord> terms(lists.terms, table.rows);
    for (quint32 i : liveRows(table)) {
        TermRecord& term = terms.add();
        term.index = i + 1;
        term.name = localNameText(nameRefOf.at(i));
        if (lists.text(term.name).isEmpty())
            term.name = lists.texts.add(QStringLiteral("T__") + QString::number(term.index));
        const quint16 flags = flagsOf.at(i, 0);
        term.subType = flags != 0 ? quint8(flags & 3) : 3;
        term.termType = quint8((flags >> 4) & 7);
    }
    terms.finish();
}

QList<quint32> instancesOfInstTerms(const QList<quint32>& firstInstTerms, const QList<quint32>& nextInInstance,
    quint32 rows)
{
    QList<quint32> instOf(rows, kNoRef);
    // Walked through pointers: the list would test for a detach at every step.
    quint32* instanceOf = instOf.data();
    const quint32* next = nextInInstance.constData();
    const quint32 linked = quint32(nextInInstance.size());
    for (qsizetype inst = 0; inst < firstInstTerms.size(); ++inst) {
        // A damaged chain may loop or run into another instance's list:
        // each row belongs to the first instance that reaches it.
        for (quint32 row = firstInstTerms[inst]; row < rows && instanceOf[row] == kNoRef;
             row = row < linked ? relativeLinkTarget(next[row], row) : kNoRef)
            instanceOf[row] = quint32(inst);
    }
    return instOf;
}

// The first table of `type` in the file, opened; false when there is none.
bool OaTableDecoder::openFirstTable(quint32 type, OaTable& table) const
{
    for (const FileTocEntry& entry : m_toc) {
        if (!entry.empty && entry.tableType == type && openTable(entry, RowCount::Member2, table))
            return true;
    }
    return false;
}

// Each instance header's terminal names (the master's terminals as the design
// bound them), in the order its instances' instance terminals count them.
// Member 3840 holds a name count per header; member 1287 holds, for each
// header with names in row order, two arrays each behind a width word (1, 2
// or 4 bytes per entry) and padded to four bytes: per name one more than the
// instance terminals naming it, then the names' stored name-table references.
QList<QList<RecordText>> OaTableDecoder::readHeaderTermNames()
{
    QList<QList<RecordText>> names;
    OaTable headers;
    if (!openFirstTable(kInstHeaderTableType, headers))
        return names;
    const QList<quint32> counts = readRefs(headers, kHeaderTermCountMember);
    const qint64 start = headers.column(kHeaderTermNamesMember);
    if (start < 0)
        return names;
    const qint64 end = headers.columnEnd(kHeaderTermNamesMember);
    const ByteReader& reader = m_tables.byteReader();
    qint64 at = start;
    // One array of `count` entries at `at`, which moves past it; false when
    // it does not fit the column.
    auto readArray = [&](quint32 count, QList<quint32>* values) {
        if (!reader.has(at, 4) || at + 4 > end)
            return false;
        const quint32 width = reader.peekU4(at);
        at += 4;
        if ((width != 1 && width != 2 && width != 4) || qint64(count) > (end - at) / qint64(width)
            || !reader.has(at, qint64(count) * width))
            return false;
        for (quint32 k = 0; values && k < count; ++k) {
            const qint64 p = at + qint64(k) * width;
            values->append(width == 1 ? reader.peekU1(p)
                    : width == 2      ? quint32(m_swap ? qbswap(reader.peekRawU2(p)) : reader.peekRawU2(p))
                                      : reader.peekU4(p));
        }
        at = (at + qint64(count) * width + 3) & ~qint64(3);
        return true;
    };
    // Each header's list is moved in, and one list of stored references
    // serves every header: a copy or a new list per header costs more than
    // its few names.
    names.reserve(counts.size());
    QList<quint32> stored;
    for (quint32 count : counts) {
        QList<RecordText> header;
        stored.clear();
        if (count != kNoRef && count > 0) {
            if (!readArray(count, nullptr) || !readArray(count, &stored))
                break; // a damaged pool: later headers keep no names
            header.reserve(stored.size());
            for (quint32 value : stored)
                header.append(localNameText(value - 1));
        }
        names.append(std::move(header));
    }
    return names;
}

InstTermLinks OaTableDecoder::readInstTermLinks()
{
    InstTermLinks links;
    OaTable insts;
    if (openFirstTable(kInstTableType, insts)) {
        links.firstInstTerm = readRefs(insts, kFirstInstTermMember);
        links.headerOfInst = readRefs(insts, kInstHeaderMember);
        // Files our writer wrote before it placed the Inst table's columns as
        // the kit does keep them where their offsets point, a word early.
        const qint64 column = insts.column(kInstHeaderMember);
        if (links.headerOfInst.isEmpty() && column >= kWordBeforeColumn)
            m_tables.readOaIndexTbl(column - kWordBeforeColumn, insts.columnEnd(kInstHeaderMember), links.headerOfInst);
    }
    links.headerTermNames = readHeaderTermNames();
    return links;
}

void OaTableDecoder::decodeInstTermTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::Member2, table))
        return;
    const QList<quint32> nets = readRefs(table, 768);
    // The kit ties an instance terminal to its instance through the
    // instance's list: the Inst table holds each instance's first one, and
    // each row the next of the same instance. Files of ours store the
    // instance per row instead.
    const InstTermLinks links = readInstTermLinks();
    const QList<quint32> insts = table.has(kInstanceMember)
        ? readRefs(table, kInstanceMember)
        : instancesOfInstTerms(links.firstInstTerm, storedValues(readRefs(table, kNextInInstanceMember)), table.rows);
    const QList<quint32> terms = readRefs(table, 773);
    const RowValues<quint32> netOf(nets), instOf(insts), termOf(terms), headerOf(links.headerOfInst);
    const RowValues<QList<RecordText>> headerTermNames(links.headerTermNames);
    const RowValues<quint16> flagsOf(table.flags());
    RecordRoom<InstTermRecord> instTerms(lists.instTerms, table.rows);
    for (quint32 i : liveRows(table)) {
        InstTermRecord& instTerm = instTerms.add();
        instTerm.index = i + 1;
        instTerm.inst = instOf.at(i);
        const quint32 net = netOf.at(i);
        instTerm.net = net == kNoRef ? kNoRef : net + 1; // the stored net id
        instTerm.term = termOf.at(i);
        // The terminal counts in its instance header's names where the header
        // keeps them: the master's own rows may since have moved.
        const quint32 header = headerOf.at(instTerm.inst);
        if (header < headerTermNames.rows()) {
            const QList<RecordText>& termNames = headerTermNames[header];
            if (instTerm.term < quint32(termNames.size()))
                instTerm.termName = termNames[instTerm.term];
        }
        const quint16 flags = flagsOf.at(i, 0);
        instTerm.subType = quint8(flags & 3);
        instTerm.implicit = flags & 0x04;
        instTerm.inBlock = flags & 0x20;
        instTerm.inModule = flags & 0x40;
    }
    instTerms.finish();
}

void OaTableDecoder::decodePinTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    // Named pins store 2 x key + 1; unnamed ones an even number (mostly twice
    // their row + 1), which string keys or name-table slots would misread as
    // the names of other objects.
    const QList<quint32> names = readStored(table, 768);
    const QList<quint32> terms = readRefs(table, 769);
    RecordRoom<PinRecord> pins(lists.pins, table.rows);
    for (quint32 i : liveRows(table)) {
        PinRecord& pin = pins.add();
        pin.index = i + 1;
        pin.name = lookupNameValue(refAt(names, i));
        pin.term = refAt(terms, i);
    }
    pins.finish();
}

} // namespace oa
