// Instances: the Inst table (position, orientation, sub type, status and a
// header reference per row) and the InstHeader table naming each master.

#include "oadesigndecoder.h"
#include "oaidmap.h"
#include "oaindexcolumns.h"

#include <cstdio>
#include <iterator>
#include <optional>

namespace oa {

namespace {

constexpr quint64 kFlagsWord = 259;
constexpr quint64 kHeaderIndex = 768;
constexpr quint64 kOrigins = 769;
constexpr quint64 kStatus = 1024;
constexpr quint64 kNameRefs = 1031;
constexpr quint64 kLibName = 1024;
constexpr quint64 kCellName = 1025;
constexpr quint64 kViewName = 1026;

// A column's data lies a word after its stored offset.
constexpr qint64 kColumnData = 4;
// Where rows start in a column, and how wide they are: a column's rows follow
// a header of its own. From the column's data: the flags after four words
// (a word, the number of words up to the entries (2), the entry width (2)
// and one more), the origins after the list marker.
constexpr qint64 kFlagsColumnHeader = kColumnData + 16;
constexpr qint64 kFlagsWordSize = 2;
constexpr qint64 kOriginColumnHeader = kColumnData + 4;
constexpr qint64 kOriginSize = 8;         // x and y, 32 bits each
constexpr qint64 kIndexSize = 4;
constexpr qint64 kU2Size = 2;
// What a column may hold beyond its rows (its header and padding).
constexpr qint64 kColumnSlack = 40;

// The header table's base: the first of these columns found within
// kMaxHeaderBaseOffset of the table start, else kDefaultHeaderBase.
constexpr qint64 kMaxHeaderBaseOffset = 128;
constexpr qint64 kDefaultHeaderBase = 4;
// Where header tables without library, cell and view members keep those
// names, from the header base.
constexpr qint64 kFixedLibNameColumn = 860;
constexpr qint64 kFixedCellNameColumn = 872;
constexpr qint64 kFixedViewNameColumn = 892;
// The smallest index column a header name is read from.
constexpr qint64 kMinNameColumnBytes = 12;
// A header without a master, in the map of the masters the headers name.
constexpr quint32 kNoMaster = 0xFFFFFFFEu;

// The masters of the headers looked up last, by the low bits of the header
// id: a header id is never 0, so a fresh entry matches none.
class RecentMasters {
public:
    struct Entry {
        quint32 header = 0;
        quint32 master = kNoMaster;
    };
    Entry& at(quint32 header) { return m_entries[header % std::size(m_entries)]; }

private:
    Entry m_entries[16];
};

// "lib/cell/view" into its three names, at its first two slashes: a view
// name takes whatever follows the second one.
QStringList splitMaster(const QString& master)
{
    const qsizetype i = master.indexOf(QLatin1Char('/'));
    const qsizetype j = i < 0 ? -1 : master.indexOf(QLatin1Char('/'), i + 1);
    if (i > 0 && j >= 0)
        return {master.left(i), master.mid(i + 1, j - i - 1), master.mid(j + 1)};
    return {master.section(QLatin1Char('/'), 0, 0), master.section(QLatin1Char('/'), 1, 1),
        master.section(QLatin1Char('/'), 2, 2)};
}

// The names a master keeps: as found, unless the library or cell name holds
// a slash, where they are taken apart as the path "lib/cell/view" splits.
InstanceMaster masterNames(const QString& lib, const QString& cell, const QString& view)
{
    if (!lib.contains(QLatin1Char('/')) && !cell.contains(QLatin1Char('/')))
        return {lib, cell, view};
    const QStringList parts = splitMaster(lib + QLatin1Char('/') + cell + QLatin1Char('/') + view);
    return {parts[0], parts[1], parts[2]};
}

} // namespace

QString orientDumpName(quint8 code)
{
    static const char* const names[] = {"", "R270", "R180", "R90", "R180M", "R270M", "M", "R90M"};
    return code < 8 ? QString::fromLatin1(names[code]) : QString();
}

QString instSubTypeName(quint8 code)
{
    static const char* const names[] = {"array", "scalar", "vector", "vectorBit"};
    return code < 4 ? QString::fromLatin1(names[code]) : QStringLiteral("inst");
}

// The flags words of the rows: bits 0-1 sub type, 4-7 orientation, 15
// deleted. Checked against the table end only: past the buffer it is a
// format error.
namespace {

class FlagsColumn {
public:
    FlagsColumn(const NestedToc& toc, qint64 tableStart, qint64 tableEnd)
    {
        const qint64 offset = OaDesignDecoder::tocColumnOffset(toc, kFlagsWord);
        m_first = offset < 0 ? -1 : tableStart + offset + kFlagsColumnHeader;
        m_rows = m_first < 0 || tableEnd < m_first ? 0 : (tableEnd - m_first) / kFlagsWordSize;
    }
    // How many rows, from the first, have their word within the table.
    qint64 rows() const { return m_rows; }
    // The word of `row`, 0 <= row < rows().
    quint16 word(const ByteReader& reader, qint64 row) const
    {
        return reader.peekLeU2(m_first + kFlagsWordSize * row);
    }

private:
    qint64 m_first;
    qint64 m_rows;
};

} // namespace

// The status words as the row-by-row reading finds them: member 1024 read
// over its column.
const QList<quint32>* OaDesignDecoder::statusColumn(const NestedToc& toc, qint64 tableStart, qint64 tableEnd) const
{
    const qint64 offset = tocColumnOffset(toc, kStatus);
    if (offset < 0)
        return nullptr;
    const qint64 column = tableStart + offset;
    return cachedColumn(ColumnReading::IndexMem, column,
        qMin(tableEnd, endAfter(column, tocColumnSize(toc, kStatus, 64))));
}

qint64 OaDesignDecoder::headerBase(const NestedToc& headerToc, qint64 headerStart) const
{
    for (quint64 member : {kLibName, Member::NumUsed}) {
        const qint64 o = tocColumnOffset(headerToc, member);
        if (o >= 0 && o <= kMaxHeaderBaseOffset)
            return headerStart + o;
    }
    return headerStart + kDefaultHeaderBase;
}

// The name a header column gives for header row `headerRow`.
QString OaDesignDecoder::headerName(qint64 at, qint64 headerStart, qint64 headerEnd, quint32 headerRow) const
{
    if (at < headerStart || at + kMinNameColumnBytes > headerEnd)
        return QString();
    const QList<quint32>* list = cachedColumn(ColumnReading::OaIndex, at, headerEnd);
    if (!list || headerRow >= quint32(list->size()))
        return QString();
    const quint32 v = (*list)[headerRow];
    if (v == 0 || v == 0xFFFFFFFFu)
        return QString();
    const QString direct = lookupString(v);
    return direct.isEmpty() ? lookupInternalNameRef(v) : direct;
}

OaDesignDecoder::InstHeaderTable::InstHeaderTable(const OaDesignDecoder& decoder, const NestedToc& headerToc,
    qint64 headerStart, qint64 headerEnd)
    : toc(headerToc)
    , start(headerStart)
    , end(headerEnd)
{
    const quint64 members[] = {kLibName, kCellName, kViewName};
    for (int i = 0; i < 3; ++i)
        if (const qint64 offset = toc.columnOffsets.value(members[i], -1); offset >= 0)
            decoder.findInstIndexTbl(start + offset, end, nameColumns[i]);
}

std::optional<InstanceMaster> OaDesignDecoder::resolveMasterForHeader(InstHeaderTable& headers,
    quint32 headerIndex) const
{
    if (headerIndex == 0 || headerIndex == 0xFFFFFFFFu)
        return std::nullopt;
    const quint32 row = headerIndex - 1;
    if (std::optional<InstanceMaster> byColumns = masterFromNameColumns(headers, row))
        return byColumns;
    const qint64 base = headerBase(headers.toc, headers.start);
    auto nameAt = [&](qint64 at, QString& name) {
        const QString found = headerName(at, headers.start, headers.end, row);
        if (!found.isEmpty())
            name = found;
    };
    QString lib;
    QString cell;
    QString view;
    nameAt(base + kFixedLibNameColumn, lib);
    splitCombinedLcv(lib, cell, view);
    if (cell.isEmpty())
        nameAt(base + kFixedCellNameColumn, cell);
    if (view.isEmpty())
        nameAt(base + kFixedViewNameColumn, view);
    auto fromMember = [&](quint64 member, QString& name) {
        const qint64 offset = tocColumnOffset(headers.toc, member);
        if (name.isEmpty() && offset >= 0)
            nameAt(headers.start + offset, name);
    };
    fromMember(kLibName, lib);
    fromMember(kCellName, cell);
    fromMember(kViewName, view);
    splitCombinedLcv(lib, cell, view);
    if (lib.isEmpty() || cell.isEmpty() || view.isEmpty())
        return std::nullopt;
    return masterNames(lib, cell, view);
}

// The kit keeps an index table a word after the column's offset. Files our
// writer wrote before it placed these two tables' columns as the kit does
// keep it at the offset.
bool OaDesignDecoder::findInstIndexTbl(qint64 at, qint64 end, IndexColumn& out) const
{
    return findMarkedIndexTable(reader, at, end, {int(kColumnData)}, IndexEntries::AsReferences, out)
        || findMarkedIndexTable(reader, at, end, {0}, IndexEntries::AsReferences, out);
}

// The library, cell and view columns of a header hold 1-based rows of the
// design name table (the references these columns give, read as references,
// are its 0-based rows). A library name may combine all three.
std::optional<InstanceMaster> OaDesignDecoder::masterFromNameColumns(InstHeaderTable& headers,
    quint32 row) const
{
    QString names[3];
    for (int i = 0; i < 3; ++i) {
        const IndexColumn& column = headers.nameColumns[i];
        if (row >= quint32(column.size()))
            return std::nullopt;
        const quint32 entry = column[row];
        InstHeaderTable::LastName& last = headers.lastNames[i];
        if (last.entry != entry)
            last = {entry, nameTableEntry(entry)};
        names[i] = last.name;
    }
    splitCombinedLcv(names[0], names[1], names[2]);
    if (names[0].isEmpty() || names[1].isEmpty() || names[2].isEmpty())
        return std::nullopt;
    return masterNames(names[0], names[1], names[2]);
}

// A row's name as the instance list keeps it: its name reference resolved
// as lookupLocalNameRef resolves it, to the row of the string table that
// holds the name. Without a name a row is named after its row. False for a
// bus or bus-bit slot, whose name is the row's own text (busInstanceName).
inline bool OaDesignDecoder::nameInstance(quint32 ref, qint64 row, InstanceRow& out) const
{
    out.nameKind = InstanceNameKind::Automatic;
    out.name = quint32(row);
    if (ref == 0 || ref == 0xFFFFFFFFu)
        return true;
    if (ref & 1) {
        out.name = ref >> 1;
        return true;
    }
    const quint32 slot = ref >> 1;
    if (slot >= quint32(nameTable.size()) || nameTable[slot] == 0)
        return true;
    if (!nameKinds.isPlain(slot))
        return false;
    const qsizetype stored = strings.rowAtOrBefore((nameTable[slot] - 1) >> 1);
    if (stored >= 0 && stringList.hasText(stored)) {
        out.nameKind = InstanceNameKind::Stored;
        out.name = quint32(stored);
    }
    return true;
}

// The name a bus or bus-bit slot gives the row of name reference `ref`;
// empty for any other reference.
QString OaDesignDecoder::busInstanceName(quint32 ref) const
{
    if (ref == 0 || ref == 0xFFFFFFFFu || (ref & 1))
        return QString();
    const quint32 slot = ref >> 1;
    if (slot >= quint32(nameTable.size()) || nameTable[slot] == 0)
        return QString();
    return nameKinds.nonPlainName(slot, nameTable[slot], stringList).value_or(QString());
}

// The details of `row`, the row appended last, if it has any: its own name
// (a bus or bus-bit slot's) and the attributes of an array or vector
// instance. A scalar instance whose bus slot names nothing keeps its
// automatic name and has none.
void OaDesignDecoder::addInstanceDetails(InstanceRow& row, quint32 nameRef, const NestedToc& toc, qint64 tableStart,
    qint64 tableEnd, qint64 r)
{
    InstanceDetails details;
    details.name = busInstanceName(nameRef);
    if (!details.name.isEmpty())
        row.nameKind = InstanceNameKind::Own;
    else if (row.subType == 1)
        return;
    switch (row.subType) {
    case 0: decodeArrayInstAttrs(details, toc, tableStart, tableEnd, r); break;
    case 2: decodeVectorInstAttrs(details, toc, tableStart, tableEnd, r); break;
    case 3: decodeVectorInstBitAttrs(details, toc, tableStart, tableEnd, r); break;
    default: break;
    }
    instances.setLastRowDetails(std::move(details));
}

// The header id a row without a header reference names: its byte in the
// header column (read as bytes on first use), else the first header.
quint32 OaDesignDecoder::headerFromBytes(std::optional<QList<quint32>>& bytes, qint64 column, qint64 columnEnd,
    qint64 row) const
{
    if (!bytes)
        readU1MemTbl(column, columnEnd, bytes.emplace());
    return row < bytes->size() && (*bytes)[row] != 0 ? (*bytes)[row] : 1;
}

// The row of the list's masters that header `headerId` names, kNoMaster for
// none; each header is resolved once and kept in `masters`.
quint32 OaDesignDecoder::masterOfHeader(IdMap& masters, InstHeaderTable& headers, quint32 headerId)
{
    quint32 found = masters.find(headerId);
    if (found == IdMap::kAbsent) {
        const std::optional<InstanceMaster> names = resolveMasterForHeader(headers, headerId);
        found = names ? instances.addMaster(*names, qint32(headerId)) : kNoMaster;
        masters.insert(headerId, found);
    }
    return found;
}

void OaDesignDecoder::debugTableListing(const NestedToc& instToc, const NestedToc& headerToc) const
{
    auto list = [](const char* title, const NestedToc& toc) {
        std::fprintf(stderr, "%s numUsed=%u colOff/colSize:\n", title, toc.memberCount);
        // Member order as stored: the listing is the same on every run.
        for (quint64 id : toc.memberIds) {
            const auto offset = toc.columnOffsets.constFind(id);
            if (offset == toc.columnOffsets.cend())
                continue;
            std::fprintf(stderr, "  id=0x%llx off=%lld size=%llu\n", static_cast<unsigned long long>(id),
                static_cast<long long>(*offset), static_cast<unsigned long long>(toc.columnSizes.value(id, ~0ull)));
        }
    };
    list("instToc", instToc);
    list("ihToc", headerToc);
}

// The status word of a row (its low 16 bits): from the status list, else
// read row by row from the status column, else InstStatus::kUnknown.
static quint32 rowStatusWord(const IndexColumn& statusWords, const QList<quint32>* statusColumn, qint64 row)
{
    if (row < statusWords.size())
        return statusWords[row] & 0xFFFF;
    if (statusColumn && row < statusColumn->size())
        return (*statusColumn)[row] & 0xFFFF;
    return InstStatus::kUnknown;
}

// The columns of an Inst table's rows, found once for its row loop.
struct OaDesignDecoder::InstRows {
    qint64 count;
    const NestedToc& toc;
    qint64 start;
    qint64 end;
    InstHeaderTable& headers;
    qint64 headerColumn;
    qint64 headerColumnEnd;
    IndexColumn headerRefs;
    IndexColumn nameRefs;
    IndexColumn statusWords; // 16 bits of each entry
    const QList<quint32>* fallbackStatus;
    qint64 firstOrigin;
};

void OaDesignDecoder::decodeInstTable(const FileTocEntry& inst, const FileTocEntry& header)
{
    const qint64 instStart = toPos(inst.offset);
    const qint64 instEnd = toPos(saturatingEnd(inst.offset, inst.size));
    const qint64 headerStart = toPos(header.offset);
    const qint64 headerEnd = toPos(saturatingEnd(header.offset, header.size));
    NestedToc toc;
    if (!parseNestedToc(instStart, instEnd, toc))
        return;
    NestedToc headerToc;
    parseNestedToc(headerStart, headerEnd, headerToc); // an unparsed header table names no master
    if (listInstanceColumns)
        debugTableListing(toc, headerToc);
    const qint64 headerColumnOffset = tocColumnOffset(toc, kHeaderIndex);
    const qint64 originColumnOffset = tocColumnOffset(toc, kOrigins);
    if (headerColumnOffset < 0 || originColumnOffset < 0)
        return;
    const qint64 headerColumn = instStart + headerColumnOffset;
    const qint64 originColumn = instStart + originColumnOffset;

    qint64 n = readTableNumUsed(instStart, toc);
    if (n < 1 || n > maxTableRows(reader.size())) {
        const QList<quint32>* list = cachedColumn(ColumnReading::IndexMem, headerColumn, instEnd);
        n = list ? list->size() : 0;
    }
    // Every row keeps its origin in the origin column: a count beyond what the
    // table can hold (or, with a damaged size, the data) must not turn a
    // small damaged file into millions of rows.
    const qint64 firstOrigin = originColumn + kOriginColumnHeader;
    n = qMin<qint64>(n, (qMin(instEnd, reader.size()) - firstOrigin) / kOriginSize);
    if (n < 1 || n > maxTableRows(reader.size()))
        return;

    const qint64 headerColumnEnd = qMin(instEnd, headerColumn + kIndexSize * n + kColumnSlack);
    // The columns are read in place: each entry is read once.
    IndexColumn headerRefs;
    findInstIndexTbl(headerColumn, headerColumnEnd, headerRefs);
    IndexColumn nameRefs;
    if (const qint64 offset = tocColumnOffset(toc, kNameRefs); offset >= 0)
        findInstIndexTbl(instStart + offset,
            qMin(instEnd, endAfter(instStart + offset + kColumnData,
                              tocColumnSize(toc, kNameRefs, quint64(kIndexSize * n + kColumnSlack)))),
            nameRefs);
    IndexColumn statusWords; // 16 bits of each entry
    if (const qint64 offset = tocColumnOffset(toc, kStatus); offset >= 0)
        findIndexMemTable(reader, instStart + offset,
            qMin(instEnd,
                endAfter(instStart + offset, tocColumnSize(toc, kStatus, quint64(kU2Size * n + kColumnSlack)))),
            statusWords);

    // Rows beyond the status list read the status column row by row (found once here).
    const QList<quint32>* fallbackStatus = statusWords.size() < n ? statusColumn(toc, instStart, instEnd) : nullptr;
    InstHeaderTable headers(*this, headerToc, headerStart, headerEnd);
    instances.setStrings(stringList);
    instances.reserve(n);
    decodeInstRows({n, toc, instStart, instEnd, headers, headerColumn, headerColumnEnd, headerRefs, nameRefs,
        statusWords, fallbackStatus, firstOrigin});
}

void OaDesignDecoder::decodeInstRows(const InstRows& rows)
{
    const bool debugRows = listInstanceRows; // a local, kept in a register over the loop
    // A row without a header reference names its header in the column read
    // as bytes, read only then.
    std::optional<QList<quint32>> headerBytes;
    IdMap masters(8); // header -> row of the list's masters, kNoMaster for none
    // Rows name a few masters, in runs or in turns: the masters of the last
    // headers are kept by the header's low bits and tried first.
    RecentMasters recent;
    const FlagsColumn flagsColumn(rows.toc, rows.start, rows.end);
    const qint64 flaggedRows = flagsColumn.rows();
    const IndexColumn& headerRefs = rows.headerRefs;
    const IndexColumn& nameRefs = rows.nameRefs;
    const IndexColumn& statusWords = rows.statusWords;
    const qint64 headedRows = headerRefs.size();
    const qint64 namedRows = nameRefs.size();

    for (qint64 r = 0; r < rows.count; ++r) {
        const quint32 status = rowStatusWord(statusWords, rows.fallbackStatus, r);
        const bool hasFlags = r < flaggedRows;
        const quint16 flags = hasFlags ? flagsColumn.word(reader, r) : 0;
        const quint8 subType = hasFlags ? quint8(flags & 3) : 1;
        const bool deleted = flags & 0x8000;
        if (Q_UNLIKELY(debugRows))
            std::fprintf(stderr, "row %2u status=0x%04x flags=0x%04x nameRef=%u hdrIdx=%u implicit=%d inBlock=%d\n",
                unsigned(r), r < statusWords.size() ? unsigned(statusWords[r] & 0xFFFF) : 0u, unsigned(flags),
                r < nameRefs.size() ? unsigned(nameRefs[r]) : 0u, r < headerRefs.size() ? unsigned(headerRefs[r]) : 0u,
                int(bool(status & InstStatus::kImplicit)), int(bool(status & InstStatus::kInBlock)));

        // Vector and vector-bit rows are kept whatever their block bit says.
        if ((status & (InstStatus::kImplicit | InstStatus::kExcluded)) || deleted
            || (!(status & InstStatus::kInBlock) && subType <= 1))
            continue;
        // The header id (1-based) a row names: from its header reference (a
        // 0-based row), else from the header bytes, else the first header.
        const quint32 headerRef = r < headedRows ? headerRefs[r] : 0xFFFFFFFFu;
        const quint32 headerId = headerRef != 0xFFFFFFFFu
            ? headerRef + 1
            : headerFromBytes(headerBytes, rows.headerColumn, rows.headerColumnEnd, r);
        RecentMasters::Entry& known = recent.at(headerId);
        if (known.header != headerId)
            known = {headerId, masterOfHeader(masters, rows.headers, headerId)};
        const quint32 master = known.master;
        if (master == kNoMaster)
            continue;
        InstanceRow& row = instances.appendRow();
        row.row = qint32(r);
        row.orientation = quint8((flags >> 4) & 15);
        row.subType = subType;
        row.master = master;
        // The row count is bounded by the origin column: every row's origin
        // lies in the table and the data.
        const qint64 origin = rows.firstOrigin + kOriginSize * r;
        row.origin = {qint32(reader.peekLeU4(origin)), qint32(reader.peekLeU4(origin + 4))};
        const quint32 nameRef = r < namedRows ? nameRefs[r] : 0;
        // Scalar instances named from the string table or automatically, most rows, have no details.
        if (nameInstance(nameRef, r, row) && subType == 1)
            continue;
        addInstanceDetails(row, nameRef, rows.toc, rows.start, rows.end, r);
    }
}

} // namespace oa
