// Point data of lines, paths and polygons. Each shape's vertices are a packed
// point array in its kind's point-data column. The direct route goes through
// the column's member table (array offsets and status words) and a base
// correction established once per member; when that fails, bounded searches
// look for an array that spans the shape's stored box, which the file keeps
// apart from the points, so every accepted candidate is checked against it.

#include "oaindexcolumns.h"
#include "oashapedecoder.h"

#include <QVarLengthArray>

#include <algorithm>

namespace oa {

namespace {

constexpr int kMaxSearchedPoints = 16;
constexpr qint64 kMaxSamples = 32;
constexpr qint64 kConstantScanBytes = 65536;
constexpr qint64 kEntryScanBytes = 8192;
constexpr qint64 kColumnScanBytes = 512;
constexpr qint64 kStatusMarkerWindow = 256;
constexpr qint64 kHeaderWindow = 64;
constexpr quint32 kMaxStatusValue = 800005;

// The point count a row's kind most often has, for the column search.
qint32 preferredPointCount(quint8 kind, qint64 ordinal)
{
    static const qint32 kLine[] = {4, 3, 2};
    if (kind == 5)
        return 3;
    if (kind == 4 && ordinal >= 0 && ordinal < 3)
        return kLine[ordinal];
    return 4;
}

// Whether some array of a member table is present and every one present
// has a plausible status word, from the `count` stored words at `words`
// (status + 1; 0 and 1 for none). Every word is tested, without a branch
// per word, so that the loop over a column's arrays runs in vector steps.
template <typename Word>
bool storedStatusesPlausible(const uchar* words, quint32 count)
{
    quint32 present = 0;
    quint32 implausible = 0;
    for (qsizetype i = 0; i < qsizetype(count); ++i) {
        const quint32 stored = qFromLittleEndian<Word>(words + sizeof(Word) * i);
        const bool stated = stored > 1;
        const bool usable = OaShapeDecoder::PointStatus::plausible(stored - 1) && stored < kMaxStatusValue;
        present |= quint32(stated);
        implausible |= quint32(stated && !usable);
    }
    return present && !implausible;
}

// The first position from `p` to `last` whose word's top byte as stored is
// 0xC0 or more, as a marker's is, else last + 1; `bytes` must reach
// last + 3. Eight positions are tested at a time: such a byte has both its
// top bits set.
qint64 nextMarkerTop(const uchar* bytes, qint64 p, qint64 last)
{
    constexpr quint64 kTopBits = 0x8080808080808080u;
    for (; p + 7 <= last; p += 8) {
        const quint64 tops = qFromLittleEndian<quint64>(bytes + p + 3);
        if (const quint64 marked = tops & (tops << 1) & kTopBits)
            return p + qCountTrailingZeroBits(marked) / 8;
    }
    while (p <= last && bytes[p + 3] < 0xC0)
        ++p;
    return p;
}

quint32 roundUp4(quint64 v)
{
    return quint32((v + 3) & ~quint64(3));
}

} // namespace

bool OaShapeDecoder::tryDecodePointsAt(qint64 at, qint64 end, const PointStatus& status, const ObjBox& expected,
    bool lenient, PointBuffer& points) const
{
    if (at < 0 || at >= end || status.count < 2 || status.count > kMaxSearchedPoints)
        return false;
    for (int flags = 0; flags < 4; ++flags) {
        const PointStatus tried{status.count, flags >= 2, (flags & 1) != 0};
        if (decodeFittingPoints(at, tried, expected, lenient, points))
            return true;
    }
    return false;
}

bool OaShapeDecoder::tryDecodePointsBrute(qint64 at, qint64 end, const ObjBox& expected, bool lenient,
    int largestCount, PointBuffer& points) const
{
    for (int n = 2; n <= qMin(largestCount, kMaxSearchedPoints); ++n)
        if (tryDecodePointsAt(at, end, {n, false, false}, expected, lenient, points))
            return true;
    return false;
}

// The one-byte index table of status bytes near the start of a column.
qint64 OaShapeDecoder::findStatusTable(qint64 columnStart, qint64 columnEnd) const
{
    if (columnStart + 20 >= columnEnd)
        return -1;
    for (qint64 p = columnStart + 4; p + 17 < columnEnd && p < columnStart + kStatusMarkerWindow; ++p)
        if (reader.has(p, 8) && reader.peekLeU4(p) == kIndexMarker && reader.peekLeU4(p + 4) == 1)
            return p;
    return -1;
}

bool OaShapeDecoder::readStatusForEntry(qint64 statusTable, qint64 columnEnd, qint64 ordinal,
    PointStatus& out) const
{
    if (statusTable < 0 || ordinal < 0 || statusTable + 8 + ordinal >= columnEnd
        || !reader.has(statusTable + 8 + ordinal, 1))
        return false;
    const quint8 b = reader.peekU1(statusTable + 8 + ordinal);
    if ((b & 0xF8) == 0)
        return false;
    out = PointStatus::fromWord(b);
    return true;
}

quint32 OaShapeDecoder::columnInnerOff(qint64 columnStart, qint64 columnEnd) const
{
    const qint64 span = columnEnd - columnStart;
    for (qint64 at : {12, 8, 16, 20}) {
        if (span < at + 4 || !reader.has(columnStart + at, 4))
            continue;
        const quint32 v = reader.peekLeU4(columnStart + at);
        if (v != 0 && qint64(v) < span)
            return v;
    }
    return 0;
}

bool OaShapeDecoder::readPointDataIndices(qint64 columnStart, qint64 columnEnd, qint64 innerOffset,
    QList<quint32>& out) const
{
    out.clear();
    const qint64 span = columnEnd - columnStart;
    auto add = [&](quint32 v) {
        if (v != 0 && v != 0xFFFFFFFFu && qint64(v) < span && !out.contains(v))
            out.append(v);
    };
    for (qint64 at : {columnStart + innerOffset, columnStart + 4, columnStart + 16, columnStart + 12}) {
        QList<quint32> list;
        if (at >= columnStart && columnEnd >= at + 16 && readIndexMemTbl(at, columnEnd, list))
            for (quint32 v : list)
                add(v);
    }
    if (innerOffset > 0)
        for (qint64 j = 0; j <= 12 && columnEnd >= columnStart + innerOffset + 20 + 4 * j; ++j)
            if (reader.has(columnStart + innerOffset + 16 + 4 * j, 4))
                add(reader.peekLeU4(columnStart + innerOffset + 16 + 4 * j));
    if (columnStart + 20 < columnEnd) {
        for (qint64 p = columnStart + 4; p < columnStart + 512 && p + 17 < columnEnd; ++p) {
            if (!reader.has(p, 8) || reader.peekLeU4(p) != kIndexMarker)
                continue;
            const quint32 w = reader.peekLeU4(p + 4);
            if (w != 1 && w != 2 && w != 4)
                continue;
            const qint64 k = qMin<qint64>((columnEnd - p - 8) / w, 32);
            for (qint64 i = 0; i < k && reader.has(p + 8 + i * w, w); ++i)
                add(indexEntryAt(reader, p + 8 + i * w, w));
        }
    }
    return !out.isEmpty();
}

const OaShapeDecoder::PointColumnScan& OaShapeDecoder::pointColumnScan(qint64 columnStart, qint64 columnEnd)
{
    auto it = pointColumnScans.find(columnStart);
    if (it == pointColumnScans.end()) {
        PointColumnScan scan;
        scan.innerOffset = columnInnerOff(columnStart, columnEnd);
        readPointDataIndices(columnStart, columnEnd, scan.innerOffset, scan.candidates);
        // Largest offsets first, compared as signed 32-bit values.
        std::sort(scan.candidates.begin(), scan.candidates.end(),
            [](quint32 a, quint32 b) { return qint32(a) > qint32(b); });
        if (scan.innerOffset > 0)
            scan.statusTable = findStatusTable(columnStart, columnEnd);
        it = pointColumnScans.insert(columnStart, scan);
    }
    return *it;
}

// ---- the member table ------------------------------------------------------

// The member table of a point-data column (start s, end z), built on the
// column's first row and cached for the rest of the decode.
PointArrayInfo& OaShapeDecoder::addPointArrayInfo(qint64 s, qint64 z, const NestedToc& toc, qint64 tableStart,
    quint8 kind)
{
    PointArrayInfo info;
    NestedToc sub;
    if (parseSubTable(s, z, sub)) {
        // The array count is the sub-table's member 4, else its member 3; read
        // without a bounds test.
        quint32 count = 0;
        for (quint64 countMember : {4, 3}) {
            const qint64 at = tocColumnOffset(sub, countMember);
            if (at >= 0 && (count = reader.peekU4(posAdd(s, at))) != 0)
                break;
        }
        // The member table is looked for in member 768, then in the others
        // in file order. A member named twice fails twice: its bytes are
        // the same.
        auto found = [&](quint64 id) {
            const qint64 at = tocColumnOffset(sub, id);
            if (at < 0 || count == 0)
                return false;
            const qint64 k = posAdd(s, at);
            const auto size = sub.columnSizes.constFind(id);
            const qint64 h = qMax(z, size != sub.columnSizes.cend() ? endAfter(k, *size) : z);
            if (!readPointArrayMemTblHeader(k, h, count, info))
                return false;
            info.columnStart = k;
            info.end = h;
            resolvePointArrayConstant(info, toc, tableStart, kind);
            return true;
        };
        if (!found(768))
            for (quint64 id : sub.memberIds)
                if (id != 768 && found(id))
                    break;
    }
    PointArrayInfo& added = pointArrays.emplace_back(std::move(info));
    pointArrayColumns.emplace_back(s, &added);
    return added;
}

bool OaShapeDecoder::readPointArrayMemTblHeader(qint64 start, qint64 end, quint32 count, PointArrayInfo& out) const
{
    if (count < 1 || count > maxTableRows(reader.size()) || end < start + 8)
        return false;
    // The header's first two words lie inside the window, the end and the
    // buffer. A marker word's last byte as stored, its top one, is 0xC0 or
    // more: the scan goes from one such byte to the next.
    static_assert(kIndexMarker == 0xC0000000u, "a marker is told by its top byte");
    const uchar* const bytes = reinterpret_cast<const uchar*>(reader.bytes.constData());
    const qint64 last = std::min({start + kHeaderWindow - 1, end - 8, reader.size() - 8});
    for (qint64 p = nextMarkerTop(bytes, qMax<qint64>(start, 0), last); p <= last;
         p = nextMarkerTop(bytes, p + 1, last)) {
        const quint32 w1 = reader.peekLeU4(p + 4);
        if (w1 != 1 && w1 != 2 && w1 != 4)
            continue;
        const qint64 q = p + 8 + roundUp4(quint64(w1) * count);
        if (end < q + 4 || !reader.has(q, 4))
            continue;
        const quint32 w2 = reader.peekLeU4(q);
        if (w2 != 1 && w2 != 2 && w2 != 4)
            continue;
        const qint64 statusBytes = roundUp4(quint64(w2) * count);
        if (end < q + 4 + statusBytes || !reader.has(p + 8, q + 4 + statusBytes - (p + 8)))
            continue;
        // Both lists are read where they lie: the bytes were checked above.
        const bool plausible = w2 == 1 ? storedStatusesPlausible<quint8>(bytes + q + 4, count)
            : w2 == 2                  ? storedStatusesPlausible<quint16>(bytes + q + 4, count)
                                       : storedStatusesPlausible<quint32>(bytes + q + 4, count);
        if (!plausible)
            continue;
        const IndexColumn statuses(bytes + q + 4, count, w2, 0, IndexEntries::AsClampedReferences);
        out = PointArrayInfo();
        out.valid = true;
        out.offsets = IndexColumn(bytes + p + 8, count, w1, 0, IndexEntries::AsStored);
        out.statuses = statuses;
        out.dataStart = q + 4 + statusBytes;
        return true;
    }
    return false;
}

void OaShapeDecoder::resolvePointArrayConstant(PointArrayInfo& info, const NestedToc& toc, qint64 tableStart,
    quint8 kind)
{
    const quint32 n = readTableNumUsed(tableStart, toc);
    if (n < 1 || n > maxTableRows(reader.size()))
        return;
    struct Sample {
        qint32 offset;
        PointStatus status;
        ObjBox bbox;
    };
    // Kept on the stack: a decode resolves a constant per point-data column.
    QVarLengthArray<Sample, kMaxSamples> samples;
    const QList<quint8> subTypes = shapeSubTypes(toc, tableStart, n);
    const TocMember subDataIndices = rowMember(toc, tableStart, kSubDataIndex);
    // The rows' sub-data indices and boxes are read in place, as the row walk reads them.
    SubDataEntries subDataEntries;
    const RowBoxes boxes = rowBoxes(rowMember(toc, tableStart, kRowBox), tableStart);
    // The rows of other kinds are passed over by a search of their own, and
    // an entry's words are read once.
    const quint8* const types = subTypes.constData();
    for (quint32 r = 0; samples.size() < kMaxSamples; ++r) {
        r = quint32(std::find(types + r, types + n, kind) - types);
        if (r == n)
            break;
        const quint32 d = rowSubDataIndex(subDataIndices, tableStart, r, subDataEntries);
        if (d == 0 || d - 1 >= quint32(info.offsets.size()))
            continue;
        const quint32 e = d - 1;
        const quint32 offset = info.offsets[e];
        const quint32 statusWord = info.statuses[e];
        if (offset == 0 || !PointStatus::plausible(statusWord))
            continue;
        ObjBox box;
        boxes.read(r, box);
        if (box.x2 < box.x1 || box.y2 < box.y1)
            continue;
        samples.append({qint32(offset), PointStatus::fromWord(statusWord), box});
    }
    if (samples.isEmpty())
        return;

    // A constant is confirmed when enough samples decode to their boxes with
    // it, and given up once too few samples are left to get there. A sample
    // decoded leniently tells both answers: its points span its box exactly
    // or only lie inside it.
    enum class Fit : quint8 { Unknown, None, Inside, Exact };
    PointBuffer points;
    auto fitAt = [&](const Sample& s, qint64 at) {
        points.clear();
        if (at < info.dataStart || at >= info.end || !decodeFittingPoints(at, s.status, s.bbox, true, points))
            return Fit::None;
        return boundsOf(points.data(), points.size()) == s.bbox ? Fit::Exact : Fit::Inside;
    };
    auto accepted = [](Fit fit, bool lenient) { return fit == Fit::Exact || (lenient && fit == Fit::Inside); };
    const qsizetype needed = samples.size() > 3 ? samples.size() / 2 : 1;
    auto confirmed = [&](bool lenient, auto&& fitOfSample) {
        qsizetype good = 0;
        for (qsizetype i = 0; i < samples.size() && good + (samples.size() - i) >= needed; ++i)
            if (accepted(fitOfSample(i), lenient) && ++good >= needed)
                return true;
        return false;
    };
    auto confirmedAt = [&](qint64 constant, bool lenient) {
        return confirmed(lenient, [&](qsizetype i) {
            return fitAt(samples[i], info.columnStart + samples[i].offset + constant);
        });
    };
    auto accept = [&](qint64 constant) {
        info.constant = constant;
        info.constantValid = true;
    };

    // The strict pass and the lenient one ask about the same positions: each
    // is decoded once. The data block's own candidates go before the bare
    // offsets: every candidate tried before the right one costs half the
    // samples' decodes.
    QVarLengthArray<qint64, 3> candidates;
    for (qint64 c : headerConstantCandidates(info))
        candidates.append(c);
    candidates.append(0);
    // A fit per sample and candidate, room for the usual three candidates on the stack.
    QVarLengthArray<Fit, 3 * kMaxSamples> fits(samples.size() * candidates.size(), Fit::Unknown);
    for (bool lenient : {false, true})
        for (qsizetype k = 0; k < candidates.size(); ++k)
            if (confirmed(lenient, [&](qsizetype i) {
                    Fit& fit = fits[i * candidates.size() + k];
                    if (fit == Fit::Unknown)
                        fit = fitAt(samples[i], info.columnStart + samples[i].offset + candidates[k]);
                    return fit;
                }))
                return accept(candidates[k]);

    const Sample& first = samples.first();
    const qint64 limit = qMin(info.end, info.dataStart + kConstantScanBytes);
    for (bool lenient : {false, true})
        for (qint64 p = info.dataStart; p + 2 <= limit; ++p)
            if (accepted(fitAt(first, p), lenient)) {
                const qint64 c = p - first.offset - info.columnStart;
                if (confirmedAt(c, lenient))
                    return accept(c);
            }
}

OaShapeDecoder::ConstantCandidates OaShapeDecoder::headerConstantCandidates(const PointArrayInfo& info) const
{
    // The data block opens with its capacity and its size, then a word and a
    // byte per 128 KiB page; the arrays follow, each offset stored plus one.
    if (info.end < info.dataStart + 12 || !reader.has(info.dataStart, 8))
        return {};
    const quint32 o = reader.peekLeU4(info.dataStart);
    const quint32 t = reader.peekLeU4(info.dataStart + 4);
    if (o == 0 || t == 0 || o < t)
        return {};
    const qint64 u = (info.dataStart + 5 * qint64(o / 131072) + 20) & ~qint64(3);
    if (u + t > qMin(info.end, reader.size()))
        return {};
    return {u - info.columnStart - 1, u - info.columnStart};
}

bool OaShapeDecoder::resolvePointArrayEntry(PointArrayInfo& info, qint64 entry, const ObjBox& expected, bool lenient,
    PointsFound& how, PointBuffer& points) const
{
    how = PointsFound::None;
    if (entry < 0 || entry >= info.offsets.size())
        return false;
    const qint64 a = info.offsets[entry];
    const quint32 statusWord = info.statuses[entry];
    if (a == 0 || !PointStatus::plausible(statusWord))
        return false;
    const PointStatus status = PointStatus::fromWord(statusWord);
    auto goodAt = [&](qint64 at) {
        return at >= info.dataStart && at < info.end && decodeFittingPoints(at, status, expected, lenient, points);
    };
    for (const qint64 at : {info.columnStart + a, info.dataStart + a}) {
        if (!goodAt(at))
            continue;
        how = PointsFound::Searched;
        if (!info.constantValid) {
            info.constant = at - a - info.columnStart;
            info.constantValid = true;
            how = PointsFound::Direct;
        }
        return true;
    }
    if (!scanPointArrayEntry(info, a, status, expected, lenient, points))
        return false;
    how = PointsFound::Searched;
    return true;
}

// The first position of the data block where the entry's points fit gives
// them; the base correction is learnt from it only when no other position
// fits. Out of line, as few entries come to it.
bool OaShapeDecoder::scanPointArrayEntry(PointArrayInfo& info, qint64 offset, const PointStatus& status,
    const ObjBox& expected, bool lenient, PointBuffer& points) const
{
    qint64 foundAt = -1;
    PointBuffer another;
    const qint64 limit = qMin(info.end, info.dataStart + kEntryScanBytes);
    // Once the budget is spent nothing more can fit: the scan stops there
    // instead of trying every position in vain.
    for (qint64 p = info.dataStart; p + 2 <= limit && pointBudget > 0; ++p) {
        if (!decodeFittingPoints(p, status, expected, lenient, foundAt == -1 ? points : another))
            continue;
        if (foundAt >= 0) {
            foundAt = -2;
            break;
        }
        foundAt = p;
    }
    if (foundAt == -1)
        return false;
    if (foundAt >= 0 && !info.constantValid) {
        info.constant = foundAt - offset - info.columnStart;
        info.constantValid = true;
    }
    return true;
}

// ---- one row ---------------------------------------------------------------

PointSource OaShapeDecoder::findGeomShapePoints(PointArrayInfo& info, qint64 s, qint64 e, quint8 kind,
    quint32 subData, qint64 ordinal, const ObjBox& rowBox, PointBuffer& points)
{
    const bool lenient = kind == 5;
    if (info.valid && subData != 0) {
        PointsFound how = PointsFound::None;
        if (resolvePointArrayEntry(info, qint64(subData) - 1, rowBox, lenient, how, points))
            return how == PointsFound::Direct ? PointSource::Stored : PointSource::Searched;
    }

    const PointColumnScan& scan = pointColumnScan(s, e);
    PointStatus status{preferredPointCount(kind, ordinal), false, false};
    PointStatus stored;
    if (scan.innerOffset > 0 && readStatusForEntry(scan.statusTable, e, ordinal, stored))
        status = stored;
    const qint64 base = scan.innerOffset > 0 ? s + scan.innerOffset : s;

    // As in the entry scan, a spent budget ends the searches.
    for (quint32 candidate : scan.candidates) {
        if (pointBudget <= 0)
            break;
        const qint64 o = qint32(candidate);
        if (o <= 0 || base + o <= s + 12 || base + o >= e)
            continue;
        if (tryDecodePointsBrute(base + o, e, rowBox, lenient, kMaxSearchedPoints, points)
            || (status.count >= 2 && tryDecodePointsAt(base + o, e, status, rowBox, lenient, points)))
            return PointSource::Searched;
    }
    for (qint64 p = base; p < qMin(e, base + kColumnScanBytes) && pointBudget > 0; p += 4)
        if (tryDecodePointsBrute(p, e, rowBox, lenient, 8, points))
            return PointSource::Searched;
    return kind == 4 ? lineFromBox(rowBox, points) : PointSource::None;
}

QList<ObjPoint> OaShapeDecoder::decodePointArrayRow(qint64 tableStart, const NestedToc& toc, quint64 member,
    qint64 row, const ObjBox& rowBox)
{
    if (rowBox.x2 < rowBox.x1 || rowBox.y2 < rowBox.y1)
        return {};
    // A table of outlines has no shape rows to learn the array's base from:
    // entry `row` is read where the data block puts it, and taken only when
    // it spans the row's box exactly. Otherwise the shapes' searches follow.
    const qint64 offset = tocColumnOffset(toc, member);
    if (offset >= 0) {
        const qint64 s = posAdd(tableStart, offset);
        PointArrayInfo& info = getPointArrayInfo(s, endAfter(s, tocColumnSize(toc, member, 64)), toc, tableStart, 5);
        if (info.valid && row < info.offsets.size() && info.offsets[row] != 0
            && PointStatus::plausible(info.statuses[row])) {
            const PointStatus status = PointStatus::fromWord(info.statuses[row]);
            for (qint64 constant : headerConstantCandidates(info)) {
                const qint64 at = info.columnStart + info.offsets[row] + constant;
                if (at < info.dataStart || at >= info.end)
                    continue;
                PointBuffer points;
                if (decodeFittingPoints(at, status, rowBox, false, points))
                    return points.toList();
            }
        }
    }
    PointBuffer points;
    // Without the column there are no points to find through the index.
    const quint32 subData
        = offset >= 0 ? readShapeSubDataIndex(rowMember(toc, tableStart, kSubDataIndex), tableStart, row) : 0;
    PointColumn column = pointColumn(rowMember(toc, tableStart, member), tableStart);
    decodeGeomShape(column, tableStart, toc, 5, subData, row, rowBox, points);
    return points.toList();
}

// Points stay as found, in the order the array stores them (a polygon found
// by a search too, whatever corner comes first); a line without any gets its
// box's diagonal, and says so.
PointSource OaShapeDecoder::lineFromBox(const ObjBox& b, PointBuffer& points)
{
    if (b.x2 < b.x1 || b.y2 < b.y1)
        return PointSource::None;
    ObjPoint* const to = points.grow(2);
    if (b.x2 > b.x1 && b.y2 > b.y1) {
        to[0] = {b.x1, b.y2};
        to[1] = {b.x2, b.y1};
    } else if (b.y1 == b.y2) {
        to[0] = {b.x1, b.y1};
        to[1] = {b.x2, b.y1};
    } else {
        to[0] = {b.x1, b.y1};
        to[1] = {b.x1, b.y2};
    }
    return PointSource::FromBox;
}

} // namespace oa
