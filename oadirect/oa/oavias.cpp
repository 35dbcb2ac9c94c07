// Vias: the Via table (one row per placed via), the ViaHeader table (one row
// per via master: a standard via definition or a library/cell/view) and the
// design's via parameter sets.

#include "oadesigndecoder.h"
#include "oaidmap.h"
#include "oaindexcolumns.h"

#include <QtEndian>

#include <cstdlib>

namespace oa {

namespace {

// Via table members.
constexpr quint64 kFlagsWord = 259;
constexpr quint64 kHeaderRefs = 768;
constexpr quint64 kOrigins = 769;
constexpr quint64 kStatus = 1024;
constexpr quint64 kNameRefs = 1031;
// Via header table members.
constexpr quint64 kLibName = 1024;
constexpr quint64 kCellName = 1025;
constexpr quint64 kViewName = 1026;
constexpr quint64 kDefName = 1027;
constexpr quint64 kParamSet = 1031;
// DesignViaParam table member.
constexpr quint64 kParamRecords = 768;

constexpr quint32 kMaxParamSets = 100000;
constexpr qint32 kMaxCoordinate = 100000000;
constexpr qint64 kParamBytes = 88;
constexpr quint16 kDeleted = 0x8000;

// A column's data lies 4 bytes after its stored offset; index tables and the
// parameter records begin there with a marker word.
constexpr qint64 kColumnData = 4;
constexpr qint64 kMarkerSize = 4;
constexpr qint64 kOriginColumnHeader = 8; // bytes before the first origin
constexpr qint64 kOriginSize = 8;         // x and y, 32 bits each
constexpr quint32 kMaxFlagsWords = 64;

bool plausible(qint32 x, qint32 y)
{
    return std::abs(qint64(x)) <= kMaxCoordinate && std::abs(qint64(y)) <= kMaxCoordinate;
}

// The stored offset of a member that the table really has (no fall-back to
// other members), or -1.
qint64 exactColumn(const NestedToc& toc, quint64 member)
{
    return toc.columnOffsets.value(member, -1);
}

// Where the data of a member's column ends: where the next column's data
// begins, or at the table end for the last one.
qint64 columnEnd(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, quint64 member)
{
    const qint64 data = tableStart + exactColumn(toc, member) + kColumnData;
    return qMin(tableEnd, endAfter(data, OaDesignDecoder::tocColumnSize(toc, member, bytesBetween(data, tableEnd))));
}

} // namespace

bool parseViaParamDataAt(const ByteReader& reader, qint64 at, bool swap, ViaParamRecord& out)
{
    if (at < 0 || !reader.has(at, kParamBytes))
        return false;
    quint32 w[22];
    for (int i = 0; i < 22; ++i) {
        const quint32 raw = reader.peekRawU4(at + 4 * i);
        w[i] = swap ? qbswap(raw) : raw;
    }
    auto point = [&](int i) { return ObjPoint{qint32(w[i]), qint32(w[i + 1])}; };
    out.layer1Enc = point(0);
    out.layer2Enc = point(2);
    out.implant1Enc = point(4);
    out.implant2Enc = point(6);
    out.layer1Offset = point(8);
    out.layer2Offset = point(10);
    out.cutSpacing = point(12);
    out.originOffset = point(14);
    out.cutWidth = w[16];
    out.cutHeight = w[17];
    out.cutLayer = w[18];
    out.cutColumns = w[19];
    out.cutRows = w[20];
    out.setMask = w[21];
    return true;
}

QList<quint32> OaDesignDecoder::readExactIndexColumn(const NestedToc& toc, qint64 tableStart, qint64 tableEnd,
    quint64 member) const
{
    QList<quint32> entries;
    const qint64 offset = exactColumn(toc, member);
    if (offset < 0)
        return entries;
    readMarkedIndexTable(reader, tableStart + offset, columnEnd(toc, tableStart, tableEnd, member), {int(kColumnData)},
        IndexEntries::AsStored, entries);
    return entries;
}

QList<quint16> OaDesignDecoder::readFlagsColumn(const NestedToc& toc, qint64 tableStart, qint64 tableEnd,
    qint64 rows) const
{
    // A word, the number of words up to the entries, the entry width (1 or
    // 2), then one entry per row.
    QList<quint16> flags;
    const qint64 offset = exactColumn(toc, kFlagsWord);
    if (offset < 0)
        return flags;
    const qint64 column = tableStart + offset + kColumnData;
    if (column + 12 > tableEnd || !reader.has(column, 12))
        return flags;
    const quint32 words = reader.peekLeU4(column + 4);
    const quint32 width = reader.peekLeU4(column + 8);
    if (words < 1 || words > kMaxFlagsWords || (width != 1 && width != 2))
        return flags;
    const qint64 first = column + 8 + 4 * qint64(words);
    const qint64 fit = (qMin(tableEnd, reader.size()) - first) / qint64(width);
    flags.reserve(qBound<qint64>(0, qMin(rows, fit), maxTableRows(reader.size())));
    for (qint64 row = 0; row < rows && row < fit; ++row)
        flags.append(width == 1 ? reader.peekU1(first + row) : reader.peekLeU2(first + 2 * row));
    return flags;
}

void OaDesignDecoder::decodeDesignViaParamTable(const FileTocEntry& entry)
{
    const qint64 t = toPos(entry.offset);
    const qint64 e = toPos(saturatingEnd(entry.offset, entry.size));
    NestedToc toc;
    if (!parseNestedToc(t, e, toc))
        return;
    const qint64 records = exactColumn(toc, kParamRecords);
    const quint32 count = readTableNumUsed(t, toc);
    if (records < 0 || count < 1 || count > kMaxParamSets)
        return;
    // A marker word, then the sets of 88 bytes one after the other.
    const qint64 first = t + records + kColumnData + kMarkerSize;
    const qint64 end = columnEnd(toc, t, e, kParamRecords);
    if (first + kParamBytes * qint64(count) > end)
        return;
    viaParams = QList<ViaParamRecord>(count);
    for (quint32 i = 0; i < count; ++i)
        parseViaParamDataAt(reader, first + kParamBytes * qint64(i), reader.swap, viaParams[i]);
}

OaDesignDecoder::ViaHeaders OaDesignDecoder::readViaHeaders(const NestedToc& toc, qint64 start, qint64 end) const
{
    ViaHeaders headers;
    const qint64 rows = qMin<qint64>(readTableNumUsed(start, toc), qMax<qint64>(end - start, 0));
    headers.flags = readFlagsColumn(toc, start, end, rows);
    headers.libs = readExactIndexColumn(toc, start, end, kLibName);
    headers.cells = readExactIndexColumn(toc, start, end, kCellName);
    headers.views = readExactIndexColumn(toc, start, end, kViewName);
    headers.defNames = readExactIndexColumn(toc, start, end, kDefName);
    headers.paramSets = readExactIndexColumn(toc, start, end, kParamSet);
    headers.rows = rows;
    return headers;
}

// What header `header` (1-based) makes of a via: a custom via's master or a
// standard via's definition and parameter set; otherwise why it cannot say.
void OaDesignDecoder::applyViaHeader(const ViaHeaders& headers, quint32 header, ViaRecord& via) const
{
    via.headerIndex = qint32(header);
    if (header == 0 || header > headers.rows) {
        via.decodeError = QStringLiteral("via names header %1 of %2").arg(header).arg(headers.rows);
        return;
    }
    const qsizetype row = qsizetype(header) - 1;
    auto at = [row](const QList<quint32>& column) { return row < column.size() ? column[row] : 0u; };
    if (row < headers.flags.size() && (headers.flags[row] & kDeleted)) {
        via.decodeError = QStringLiteral("via names deleted header %1").arg(header);
        return;
    }
    // Names of the master are name-table references, stored plus one.
    auto masterName = [&](const QList<quint32>& column) {
        const quint32 stored = at(column);
        return stored == 0 ? QString() : nameTableEntry(stored - 1);
    };
    QString lib = masterName(headers.libs);
    QString cell = masterName(headers.cells);
    QString view = masterName(headers.views);
    if (!lib.isEmpty() || !cell.isEmpty() || !view.isEmpty()) {
        splitCombinedLcv(lib, cell, view);
        if (lib.isEmpty() || cell.isEmpty() || view.isEmpty()) {
            via.decodeError = QStringLiteral("via header %1 names an incomplete master %2/%3/%4").arg(header).arg(lib, cell, view);
            return;
        }
        via.subType = 1;
        via.libName = lib;
        via.cellName = cell;
        via.viewName = view;
        return;
    }
    // A definition name is a string key, stored plus one.
    const quint32 defKey = at(headers.defNames);
    via.viaDefName = defKey == 0 ? QString() : strings.exactly(defKey - 1);
    if (via.viaDefName.isEmpty()) {
        via.decodeError = QStringLiteral("via header %1 names neither a definition nor a master").arg(header);
        return;
    }
    via.subType = 0;
    // The via's own parameter set, counted from 1; 0: none.
    const quint32 set = at(headers.paramSets);
    if (set == 0)
        return;
    if (set > quint32(viaParams.size())) {
        via.decodeError = QStringLiteral("via header %1 names parameter set %2 of %3").arg(header).arg(set).arg(viaParams.size());
        return;
    }
    via.paramIndex = qint32(set);
    via.params = viaParams[set - 1];
    via.hasParams = true;
}

// The rows of the via table: origins that follow each other from the first
// one, as long as each is a plausible point and lies before `limit`.
static qint64 countPlausibleOrigins(const ByteReader& reader, qint64 firstOrigin, qint64 limit)
{
    qint64 rows = 0;
    for (qint64 at = firstOrigin; at + kOriginSize <= limit && reader.has(at, kOriginSize); at += kOriginSize) {
        if (!plausible(qint32(reader.peekLeU4(at)), qint32(reader.peekLeU4(at + 4))))
            break;
        ++rows;
    }
    return rows;
}

void OaDesignDecoder::decodeViaTable(const FileTocEntry& via, const FileTocEntry& header)
{
    const qint64 viaStart = toPos(via.offset);
    const qint64 viaEnd = toPos(saturatingEnd(via.offset, via.size));
    const qint64 headerStart = toPos(header.offset);
    const qint64 headerEnd = toPos(saturatingEnd(header.offset, header.size));
    NestedToc toc;
    NestedToc headerToc;
    if (!parseNestedToc(viaStart, viaEnd, toc) || !parseNestedToc(headerStart, headerEnd, headerToc))
        return;
    const qint64 originColumnOffset = exactColumn(toc, kOrigins);
    if (originColumnOffset < 0)
        return;
    const qint64 firstOrigin = viaStart + originColumnOffset + kOriginColumnHeader;
    // The origin column holds one pair per row: the table's row count bounds
    // it (its member count would cap a layout at a handful of vias).
    const quint32 numUsed = readTableNumUsed(viaStart, toc);
    const qint64 rowBound = numUsed >= 1 && numUsed <= maxTableRows(reader.size()) ? numUsed : toc.memberCount;
    const qint64 originsEnd = qMin(viaEnd, firstOrigin + kOriginSize * rowBound);
    const qint64 n = countPlausibleOrigins(reader, firstOrigin, originsEnd);
    if (n == 0)
        return;

    const ViaHeaders headers = readViaHeaders(headerToc, headerStart, headerEnd);
    const QList<quint32> headerRefs = readExactIndexColumn(toc, viaStart, viaEnd, kHeaderRefs);
    const QList<quint32> nameRefs = readExactIndexColumn(toc, viaStart, viaEnd, kNameRefs);
    const QList<quint32> status = readExactIndexColumn(toc, viaStart, viaEnd, kStatus);
    const QList<quint16> flags = readFlagsColumn(toc, viaStart, viaEnd, n);
    vias.reserve(n);
    // What a header makes of a via is the same for every via naming it:
    // each header is applied once, and its vias share the texts.
    QList<ViaRecord> fromHeaders;
    IdMap appliedHeaders(8); // header -> its record in fromHeaders

    for (qint64 j = 0; j < n; ++j) {
        InstStatus rowStatus; // vias ignore the block bit
        if (j < status.size())
            rowStatus.set(status[j]);
        const quint16 rowFlags = j < flags.size() ? flags[j] : 0;
        if (rowStatus.implicit || rowStatus.excluded || (rowFlags & kDeleted))
            continue;
        const qint64 origin = firstOrigin + kOriginSize * j;
        const ObjPoint at{qint32(reader.peekU4(origin)), qint32(reader.peekU4(origin + 4))};
        if (!plausible(at.x, at.y))
            continue;
        // The header a via names, counted from 1 as stored.
        const quint32 header = j < headerRefs.size() ? headerRefs[j] : 0;
        quint32 applied = appliedHeaders.find(header);
        if (applied == IdMap::kAbsent) {
            applied = quint32(fromHeaders.size());
            applyViaHeader(headers, header, fromHeaders.emplace_back());
            appliedHeaders.insert(header, applied);
        }
        ViaRecord& record = vias.emplace_back(fromHeaders[applied]);
        record.orientation = quint8((rowFlags >> 4) & 15);
        record.origin = at;
        record.name = autoViaName(j);
        // Name references are stored plus one.
        if (j < nameRefs.size() && nameRefs[j] > 1) {
            const QString name = lookupLocalNameRef(nameRefs[j] - 1);
            if (!name.isEmpty())
                record.name = name;
        }
    }
}

} // namespace oa
