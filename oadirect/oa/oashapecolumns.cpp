// The shape decoder's column readers. Unlike the table decoder's they search
// for the nested table of contents a few words about (NestedTocSearch::
// shapeTables), keep column offsets and sizes as stored, and read index
// tables at other header positions.

#include "oaindexcolumns.h"
#include "oashapedecoder.h"

namespace oa {

bool OaShapeDecoder::parseNestedToc(qint64 tableStart, qint64 tableEnd, NestedToc& out) const
{
    return OaNestedTableReader::findNestedToc(reader, tableStart, tableEnd, NestedTocSearch::shapeTables(), out);
}

// Older writers put one more word before a sub-table's leading length word;
// the column offsets still count from the column.
bool OaShapeDecoder::parseSubTable(qint64 start, qint64 end, NestedToc& out) const
{
    return parseNestedToc(start, end, out) || (reader.has(start + 4, 4) && parseNestedToc(start + 4, end, out));
}

qint64 OaShapeDecoder::tocColumnOffset(const NestedToc& toc, quint64 member)
{
    return toc.columnOffsets.value(member, -1);
}

quint64 OaShapeDecoder::tocColumnSize(const NestedToc& toc, quint64 member, quint64 defaultSize)
{
    return toc.columnSizes.value(member, defaultSize);
}

qint64 OaShapeDecoder::boundedColumnEnd(const NestedToc& toc, quint64 member, qint64 columnStart,
    qint64 fallbackEnd)
{
    const qint64 e = endAfter(columnStart, tocColumnSize(toc, member, 64));
    return toc.columnSizes.contains(member) ? e : qMax(fallbackEnd, e);
}

qint64 OaShapeDecoder::widenedColumnEnd(const NestedToc& toc, quint64 member, qint64 columnStart)
{
    const qint64 e = endAfter(columnStart, tocColumnSize(toc, member, 64));
    const qint64 own = tocColumnOffset(toc, member);
    if (own < 0)
        return e;
    qint64 last = own;
    for (qint64 offset : toc.columnOffsets)
        last = qMax(last, offset);
    // The column may reach up to where the table's last column starts.
    return last > own ? qMax(e, posAdd(columnStart, last - own)) : e;
}

quint32 OaShapeDecoder::readTableNumUsed(qint64 tableStart, const NestedToc& toc) const
{
    const qint64 at3 = tocColumnOffset(toc, Member::NumUsed);
    if (at3 >= 0 && reader.has(posAdd(tableStart, at3), 4)) {
        const quint32 v = reader.peekLeU4(tableStart + at3);
        if (v >= 1 && v <= maxTableRows(reader.size()))
            return v;
    }
    const qint64 at2 = tocColumnOffset(toc, Member::NumUsedAlt);
    if (at2 >= 0) {
        // Read without a bounds test: beyond the data it is a format error.
        const quint32 v = reader.peekU4(posAdd(tableStart, at2));
        if (v >= 1 && v <= maxTableRows(reader.size()))
            return v;
    }
    return toc.memberCount;
}

bool OaShapeDecoder::findOaIndexTbl(qint64 start, qint64 end, IndexColumn& out) const
{
    out = IndexColumn();
    return start >= 0 && end >= start + 16
        && findMarkedIndexTable(reader, start, end, {8, 4, 12, 16, 20}, IndexEntries::AsClampedReferences, out);
}

bool OaShapeDecoder::readOaIndexTbl(qint64 start, qint64 end, QList<quint32>& out) const
{
    IndexColumn column;
    const bool found = findOaIndexTbl(start, end, column);
    out = found ? column.toList() : QList<quint32>();
    return found;
}

bool OaShapeDecoder::readIndexMemTbl(qint64 start, qint64 end, QList<quint32>& out) const
{
    return readIndexMemTable(reader, start, end, out);
}

QString OaShapeDecoder::lookupString(quint64 key) const
{
    return strings.atOrBefore(key);
}

// A sub-table column's start and its two candidate ends: the end of its list
// (or the sub-table end), and up to where the sub-table's last column starts.
// A list's stored size is that of its image (marker, width, entries), which
// real files place two words past the stored offset, so the list ends two
// words past the stored size: its last entries stand in the next column's
// first two words.
bool OaShapeDecoder::subColumnRange(qint64 subStart, qint64 subEnd, const NestedToc& subToc, quint64 member,
    qint64& start, qint64& bounded, qint64& widened) const
{
    const qint64 offset = tocColumnOffset(subToc, member);
    if (offset < 0)
        return false;
    start = posAdd(subStart, offset);
    bounded = boundedColumnEnd(subToc, member, start, subEnd);
    if (subToc.columnSizes.contains(member))
        bounded = posAdd(bounded, 8);
    widened = widenedColumnEnd(subToc, member, start);
    return true;
}

bool OaShapeDecoder::findClampedIndexTable(qint64 start, qint64 end, IndexColumn& out) const
{
    if (findOaIndexTbl(start, end, out))
        return true;
    if (!findIndexMemTable(reader, start, end, out))
        return false;
    out = out.withMode(IndexEntries::AsClampedReferences);
    return true;
}

// Text variant: the reading over the bounded end, unless the widened end
// yields more entries; as clamped references either way (the columns store
// string key + 1 and height + 1). Read in place: the widened reading may
// span the columns after it.
IndexColumn OaShapeDecoder::readTextColumn(qint64 subStart, qint64 subEnd, const NestedToc& subToc,
    quint64 member) const
{
    qint64 s = 0, e1 = 0, e2 = 0;
    if (!subColumnRange(subStart, subEnd, subToc, member, s, e1, e2))
        return {};
    IndexColumn first;
    const bool ok1 = findClampedIndexTable(s, e1, first);
    if (e2 > e1) {
        IndexColumn second;
        const bool ok2 = findClampedIndexTable(s, e2, second);
        if (ok1 && (!ok2 || second.size() <= first.size()))
            return first;
        return ok2 ? second : IndexColumn();
    }
    return ok1 ? first : IndexColumn();
}

// Path variant: the first reading that succeeds, always as clamped
// references; read in place.
IndexColumn OaShapeDecoder::readPathColumn(qint64 subStart, qint64 subEnd, const NestedToc& subToc,
    quint64 member) const
{
    qint64 s = 0, e1 = 0, e2 = 0;
    if (!subColumnRange(subStart, subEnd, subToc, member, s, e1, e2))
        return {};
    IndexColumn column;
    if (findOaIndexTbl(s, e1, column) || (e1 < e2 && findOaIndexTbl(s, e2, column)))
        return column;
    if (findIndexMemTable(reader, s, e1, column) || (e1 < e2 && findIndexMemTable(reader, s, e2, column)))
        return column.withMode(IndexEntries::AsClampedReferences);
    return {};
}

QList<qint64> readShapeSubMemOffsets(const ByteReader& reader, qint64 start, qint64 end)
{
    QList<qint64> offsets;
    const qint64 span = end - start;
    if (start < 0 || span < 96)
        return offsets;
    for (qint64 i = 0; i <= 24; ++i) {
        const qint64 at = start + 80 + 4 * i;
        if (!reader.has(at, 4) || (i > 0 && 84 + 4 * i > span))
            break;
        const quint32 c = reader.peekLeU4(at);
        if (c >= 24 && qint64(c) < span)
            offsets.append(c);
    }
    return offsets;
}

} // namespace oa
