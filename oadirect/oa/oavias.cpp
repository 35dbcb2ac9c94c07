// Vias: the Via table (one row per placed via), the ViaHeader table (one row
// per via master: a standard via definition or a library/cell/view) and the
// design's via parameter sets.

#include "oadesigndecoder.h"

#include <QtEndian>

#include <cstdlib>

namespace oa {

namespace {

constexpr quint64 kFlagsWord = 259;
constexpr quint64 kHeaderIndex = 768;
constexpr quint64 kOrigins = 769;
constexpr quint64 kNameRefs = 1031;
constexpr quint64 kLibName = 1024;
constexpr quint64 kDefName = 1027;
constexpr quint64 kHeaderXref = 1028;
constexpr quint64 kParamRecords = 768;
constexpr quint32 kMaxParamSets = 100000;
constexpr quint32 kMaxRows = 2000000;
constexpr qint32 kMaxCoordinate = 100000000;
constexpr qint64 kParamBytes = 88;
constexpr quint32 kMarker = 0xC0000000u;

// Where rows start in a column, and how wide they are.
constexpr qint64 kFlagsColumnHeader = 20; // bytes before the first flags word
constexpr qint64 kFlagsWordSize = 2;
constexpr qint64 kOriginColumnHeader = 8; // bytes before the first origin
constexpr qint64 kOriginSize = 8;         // x and y, 32 bits each
// The header byte column: at one of these offsets from the column start, a
// word 1 and then one byte per row.
constexpr qint64 kHeaderByteStarts[] = {0, 4, 8, 12};
constexpr qint64 kHeaderBytesMarker = 4; // from the start: the word 1
constexpr qint64 kHeaderBytesFirst = 8;  // from the start: the first row's byte

bool isAutomaticName(const QString& name)
{
    return name.startsWith(QLatin1String("I__")) || name.startsWith(QLatin1String("V__"));
}

bool plausible(qint32 x, qint32 y)
{
    return std::abs(qint64(x)) <= kMaxCoordinate && std::abs(qint64(y)) <= kMaxCoordinate;
}

// Where the rows of a DesignViaParam record column are: an optional row map
// (row -> record number) and the record header, found once per column.
struct ViaParamColumn {
    struct MapCandidate {
        qint64 at = -1;     // a marked word where a map may be
        bool direct = false; // a width-4 map right there
        qint64 scanned = -1; // else the first width-4 map found after it
        qint64 scanEnd = 0;
    };
    qint64 start = 0;
    qint64 end = 0;
    MapCandidate maps[3];
    QList<qint64> recordHeaders; // positions of marked "88" words

    ViaParamColumn(const ByteReader& reader, qint64 q, qint64 qe)
        : start(q), end(qe)
    {
        auto le = [&](qint64 at) { return reader.has(at, 4) ? reader.peekLeU4(at) : 0u; };
        int i = 0;
        for (qint64 h : {q + 4, q, q + 8}) {
            MapCandidate& c = maps[i++];
            if (h + 12 > qe || le(h) < kMarker)
                continue;
            c.at = h;
            c.direct = le(h + 4) == 4;
            c.scanEnd = qMin(h + 4096, qe);
            for (qint64 m = h; m + 12 <= c.scanEnd; m += 4)
                if (le(m) >= kMarker && le(m + 4) == 4) {
                    c.scanned = m;
                    break;
                }
        }
        for (qint64 d = 0; d + 12 <= qMin<qint64>(qe - q, 256); d += 4)
            if (le(q + d) >= kMarker && le(q + d + 4) == kParamBytes)
                recordHeaders.append(q + d);
    }

    // The record number of row i: the row map's entry, else i.
    quint32 recordOf(const ByteReader& reader, quint32 i) const
    {
        quint32 k = i;
        for (const MapCandidate& c : maps) {
            if (c.at < 0)
                continue;
            if (c.direct && c.at + 12 + 4 * qint64(i) <= end)
                return reader.peekLeU4(c.at + 8 + 4 * qint64(i));
            // A later map overrides what an earlier scan found.
            if (c.scanned >= 0 && qint64(i) < (c.scanEnd - (c.scanned + 8)) / 4)
                k = reader.peekLeU4(c.scanned + 8 + 4 * qint64(i));
        }
        return k;
    }

    bool readRow(const ByteReader& reader, quint32 i, bool swap, ViaParamRecord& out) const
    {
        if (start < 0 || end < start + 16 || i == 0xFFFFFFFFu)
            return false;
        const quint32 k = recordOf(reader, i);
        for (qint64 header : recordHeaders)
            if (parseViaParamDataAt(reader, header + 8 + kParamBytes * qint64(k), swap, out))
                return true;
        const qint64 r = start + kParamBytes * qint64(i);
        const qint64 m = start + kParamBytes * qint64(k);
        const QList<qint64> fallbacks = k == i
            ? QList<qint64>{r + 12, r + 8, r + 16, r + 20, r + 24}
            : QList<qint64>{r + 12, m + 12, r + 8, m + 8, r + 16, m + 16, r + 20, m + 20, r + 24, m + 24};
        for (qint64 at : fallbacks)
            if (parseViaParamDataAt(reader, at, swap, out))
                return true;
        return false;
    }
};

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

bool readViaParamVarMemRow(const ByteReader& reader, qint64 start, qint64 end, quint32 row, bool swap,
    ViaParamRecord& out)
{
    return ViaParamColumn(reader, start, end).readRow(reader, row, swap, out);
}

void OaDesignDecoder::decodeDesignViaParamTable(const FileTocEntry& entry)
{
    const qint64 t = toPos(entry.offset);
    const qint64 e = toPos(saturatingEnd(entry.offset, entry.size));
    NestedToc toc;
    if (!parseNestedToc(t, e, toc))
        return;
    quint32 count = toc.memberCount;
    const qint64 countColumn = tocColumnOffset(toc, Member::NumUsedAlt);
    if (countColumn >= 0 && t + countColumn + 4 <= e)
        count = reader.peekLeU4(t + countColumn);
    const qint64 records = tocColumnOffset(toc, kParamRecords);
    if (count < 1 || count > kMaxParamSets || records < 0)
        return;
    const qint64 q = t + records;
    const ViaParamColumn column(reader, q, qMin(e, endAfter(q, tocColumnSize(toc, kParamRecords, 8192))));
    viaParams = QList<ViaParamRecord>(count);
    for (quint32 i = 0; i < count; ++i) {
        ViaParamRecord record;
        if (column.readRow(reader, i, reader.swap, record))
            viaParams[i] = record;
    }
}

QString OaDesignDecoder::resolveHeaderLibName(const NestedToc& headerToc, qint64 headerStart, qint64 headerEnd,
    quint32 header) const
{
    if (header == 0 || header == 0xFFFFFFFFu)
        return QString();
    const quint32 row = header - 1;
    QString lib = headerName(headerBase(headerToc, headerStart) + 860, headerStart, headerEnd, row);
    const qint64 libColumn = tocColumnOffset(headerToc, kLibName);
    if (lib.isEmpty() && libColumn >= 0)
        lib = headerName(headerStart + libColumn, headerStart, headerEnd, row);
    if (lib.isEmpty() && libColumn >= 0) {
        const QList<quint32>* list = cachedColumn(ColumnReading::IndexMem, headerStart + libColumn, headerEnd);
        if (list && row < quint32(list->size()))
            lib = lookupInternalNameRef((*list)[row]);
    }
    QString cell;
    QString view;
    splitCombinedLcv(lib, cell, view);
    return lib;
}

QString OaDesignDecoder::resolveViaHeaderDefName(const NestedToc& headerToc, qint64 headerStart, qint64 headerEnd,
    quint32 header) const
{
    if (header == 0 || header == 0xFFFFFFFFu)
        return QString();
    QString name;
    for (quint64 member : {1027, 1025, 1026, 1028, 1029, 1030, 1024})
        if (readNameRefColumnRow(headerToc, headerStart, headerEnd, member, header - 1, name))
            return name;
    return resolveHeaderLibName(headerToc, headerStart, headerEnd, header);
}

void OaDesignDecoder::buildViaDefByHeaderTable(const NestedToc& headerToc, qint64 headerStart, qint64 headerEnd,
    QList<QString>& out) const
{
    // Rows past the table's bytes could name nothing: no column entry lies there.
    const qint64 n = qMin<qint64>(readTableNumUsed(headerStart, headerToc), qMax<qint64>(headerEnd - headerStart, 0));
    out = QList<QString>(n + 1);
    auto firstList = [&](qint64 start, qint64 end, std::initializer_list<ColumnReading> order) {
        for (ColumnReading how : order)
            if (const QList<quint32>* list = cachedColumn(how, start, end))
                return *list;
        return QList<quint32>();
    };
    QList<quint32> names;
    const qint64 defColumn = tocColumnOffset(headerToc, kDefName);
    if (defColumn >= 0) {
        const qint64 k = headerStart + defColumn;
        const auto order = {ColumnReading::OaUInt16, ColumnReading::IndexMem, ColumnReading::OaIndex};
        names = firstList(k, qMin(headerEnd, endAfter(k, tocColumnSize(headerToc, kDefName, 2048))), order);
        if (names.isEmpty() && k + 872 <= headerEnd)
            names = firstList(k + 860, headerEnd, order);
    }
    QList<quint32> xrefs;
    const qint64 xrefColumn = tocColumnOffset(headerToc, kHeaderXref);
    if (xrefColumn >= 0)
        xrefs = firstList(headerStart + xrefColumn, headerEnd, {ColumnReading::IndexMem, ColumnReading::OaIndex});
    auto nameAt = [&](qint64 i) {
        const QString name = i < names.size() ? resolveNameRef(names[i]) : QString();
        return isAutomaticName(name) ? QString() : name;
    };
    for (qint64 k = 1; k <= n; ++k) {
        const qint64 h = k - 1;
        QString name = nameAt(h);
        if (name.isEmpty())
            readNameRefColumnRow(headerToc, headerStart, headerEnd, kDefName, h, name);
        if (name.isEmpty() && h < xrefs.size() && xrefs[h] != 0) {
            // A header without its own name refers to another that has one.
            const qint64 r = xrefs[h];
            const qint64 g = r <= n ? r - 1 : r;
            name = nameAt(g);
            if (name.isEmpty() && g < n)
                name = out[g + 1];
        }
        out[k] = name;
    }
}

bool OaDesignDecoder::readViaHeaderFirstParam(const NestedToc& headerToc, qint64 headerStart, qint64 headerEnd,
    quint32 header, quint32& out) const
{
    out = 0xFFFFFFFFu;
    if (header == 0 || header == 0xFFFFFFFFu)
        return false;
    for (quint64 member : {1031, 1280, 1282}) {
        const qint64 offset = tocColumnOffset(headerToc, member);
        if (offset < 0)
            continue;
        const qint64 k = headerStart + offset;
        const qint64 l = qMin(k + 4096, headerEnd);
        const QList<quint32>* list = nullptr;
        for (ColumnReading how : {ColumnReading::OaIndex, ColumnReading::IndexMem, ColumnReading::OaUInt16})
            if ((list = cachedColumn(how, k, l)))
                break;
        if (!list || header - 1 >= quint32(list->size()))
            continue;
        const quint32 v = (*list)[header - 1];
        if (v != 0 && v != 0xFFFFFFFFu) {
            out = v;
            return true;
        }
    }
    return false;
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

// The header byte of each of `rows` rows, where the column holds them as
// bytes after a word 1 (the first byte not 0); empty when it does not.
static QList<quint32> headerBytesAfterMarker(const ByteReader& reader, qint64 column, qint64 columnEnd, qint64 rows)
{
    QList<quint32> bytes;
    for (qint64 start : kHeaderByteStarts) {
        const qint64 at = column + start;
        if (at + rows + kHeaderBytesFirst > columnEnd || !reader.has(at + kHeaderBytesMarker, 4)
            || reader.peekLeU4(at + kHeaderBytesMarker) != 1 || !reader.has(at + kHeaderBytesFirst, rows))
            continue;
        if (reader.peekU1(at + kHeaderBytesFirst) == 0)
            continue;
        bytes.reserve(rows);
        for (qint64 i = 0; i < rows; ++i)
            bytes.append(reader.peekU1(at + kHeaderBytesFirst + i));
        break;
    }
    return bytes;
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
    const qint64 originColumnOffset = tocColumnOffset(toc, kOrigins);
    if (originColumnOffset < 0)
        return;
    const qint64 firstOrigin = viaStart + originColumnOffset + kOriginColumnHeader;
    // The origin column holds one pair per row: the table's row count bounds
    // it (its member count would cap a layout at a handful of vias).
    const quint32 numUsed = readTableNumUsed(viaStart, toc);
    const qint64 rowBound = numUsed >= 1 && numUsed <= kMaxRows ? numUsed : toc.memberCount;
    const qint64 originsEnd = qMin(viaEnd, firstOrigin + kOriginSize * rowBound);
    const qint64 n = countPlausibleOrigins(reader, firstOrigin, originsEnd);
    if (n == 0)
        return;

    QList<quint32> headerBytes;
    const qint64 headerColumnOffset = tocColumnOffset(toc, kHeaderIndex);
    const qint64 headerColumn = headerColumnOffset >= 0 ? viaStart + headerColumnOffset : -1;
    const qint64 headerColumnEnd = headerColumnOffset >= 0
        ? qMin(viaEnd, endAfter(headerColumn, tocColumnSize(toc, kHeaderIndex, 64)))
        : -1;
    if (headerColumnOffset >= 0) {
        headerBytes = headerBytesAfterMarker(reader, headerColumn, headerColumnEnd, n);
        if (headerBytes.isEmpty())
            readU1MemTbl(headerColumn, headerColumnEnd, headerBytes);
    }
    const bool pairedHeaders = headerBytes.size() >= 2 && headerBytes[0] == 2 && headerBytes[1] == 4;
    // The header row (1-based as the header table counts) a via row names.
    const auto headerIdOf = [&](qint64 row) -> quint32 {
        if (headerColumnOffset < 0)
            return 1;
        quint32 id = 1;
        if (row < headerBytes.size() && headerBytes[row] != 0) {
            id = headerBytes[row] - 1;
        } else if (pairedHeaders) {
            id = quint32(2 * row + 1);
        } else {
            const QList<quint32>* list = cachedColumn(ColumnReading::IndexMem, headerColumn, headerColumnEnd);
            if (!list)
                list = cachedColumn(ColumnReading::OaIndex, headerColumn, headerColumnEnd);
            if (list && row < list->size() && (*list)[row] != 0xFFFFFFFFu)
                id = (*list)[row] == 0 ? 1 : (*list)[row] - 1;
        }
        return id == 0 ? 1 : id;
    };
    const qint64 originLimit = qMin(viaEnd, firstOrigin + kOriginSize * n);
    QList<QString> defNames;
    buildViaDefByHeaderTable(headerToc, headerStart, headerEnd, defNames);
    const qint64 nameColumn = tocColumnOffset(toc, kNameRefs);
    const QList<quint32>* nameRefs = nameColumn < 0 ? nullptr
        : cachedColumn(ColumnReading::OaIndex, viaStart + nameColumn,
            qMin(viaEnd, endAfter(viaStart + nameColumn, tocColumnSize(toc, kNameRefs, 64))));
    const qint64 flagsColumn = tocColumnOffset(toc, kFlagsWord);
    const QList<quint32>* status = statusColumn(toc, viaStart, viaEnd);
    vias.reserve(n);

    for (qint64 j = 0; j < n; ++j) {
        InstStatus rowStatus; // vias ignore the block bit
        if (status && j < status->size())
            rowStatus.set((*status)[j]);
        const qint64 flagsAt = viaStart + flagsColumn + kFlagsColumnHeader + kFlagsWordSize * j;
        const bool hasFlags = flagsColumn >= 0 && flagsAt + kFlagsWordSize <= viaEnd;
        const quint16 flags = hasFlags ? reader.peekLeU2(flagsAt) : 0;
        if (rowStatus.implicit || rowStatus.excluded || (flags & 0x8000))
            continue;
        ViaRecord record;
        record.orientation = hasFlags ? quint8((flags >> 4) & 15) : 0;
        record.subType = hasFlags ? quint8(flags & 3) : 1;
        record.name = autoViaName(j);
        if (nameRefs && j < nameRefs->size() && (*nameRefs)[j] != 0 && (*nameRefs)[j] != 0xFFFFFFFFu) {
            const QString name = lookupLocalNameRef((*nameRefs)[j]);
            if (!name.isEmpty())
                record.name = name;
        }
        const qint64 origin = firstOrigin + kOriginSize * j;
        if (origin + kOriginSize <= originLimit && reader.has(origin, kOriginSize))
            record.origin = {qint32(reader.peekU4(origin)), qint32(reader.peekU4(origin + 4))};
        if (!plausible(record.origin.x, record.origin.y))
            continue;

        const quint32 headerId = headerIdOf(j);
        if (record.subType != 0) {
            const QString master = cachedMasterPath(headerToc, headerStart, headerEnd, headerId);
            if (master.isEmpty())
                continue;
            // The definition a custom via's header names, for the caller to show.
            if (headerId < quint32(defNames.size()))
                record.viaDefName = defNames[headerId];
            record.libName = master.section(QLatin1Char('/'), 0, 0);
            record.cellName = master.section(QLatin1Char('/'), 1, 1);
            record.viewName = master.section(QLatin1Char('/'), 2, 2);
        } else {
            record.viaDefName = headerId < quint32(defNames.size()) && !defNames[headerId].isEmpty()
                ? defNames[headerId]
                : resolveViaHeaderDefName(headerToc, headerStart, headerEnd, headerId);
            if (record.viaDefName.isEmpty())
                continue;
            quint32 set = 0;
            if (readViaHeaderFirstParam(headerToc, headerStart, headerEnd, headerId, set)
                && set <= quint32(viaParams.size())) {
                record.paramIndex = qint32(set);
                record.params = viaParams[set - 1];
                record.hasParams = true;
            }
        }
        vias.append(std::move(record));
    }
}

} // namespace oa
