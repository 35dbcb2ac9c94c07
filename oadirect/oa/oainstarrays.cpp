// Arrayed, vector and vector-bit instances: their attributes live in
// sub-tables of the Inst table, indexed by the instance's sub-data index.

#include "oadesigndecoder.h"

#include <QtMath>

namespace oa {

namespace {

constexpr quint64 kSubDataIndex = 260;
constexpr quint64 kVectorAttrs = 1034;
constexpr quint64 kVectorBitAttrs = 1035;
constexpr quint64 kArrayAttrs = 1036;
constexpr quint32 kMaxDimension = 32767;
// A reference column holds dimensions of any size Korvane can place (a signed
// 32-bit count); arrays of 32,768 and more are real.
constexpr quint32 kMaxReferenceDimension = 0x7FFFFFFFu;

} // namespace

quint32 OaDesignDecoder::readInstSubDataIndex(const NestedToc& toc, qint64 tableStart, qint64 row) const
{
    if (row < 0)
        return 0;
    const qint64 offset = tocColumnOffset(toc, kSubDataIndex);
    if (offset < 0)
        return quint32(row + 1);
    const qint64 g = tableStart + offset;
    const qint64 length = qMax<qint64>(row + 13, qint64(tocColumnSize(toc, kSubDataIndex, 32)));
    const qint64 limit = g + length;
    struct Try {
        qint64 header, data;
        bool allowed;
    };
    for (const Try& t : {Try{g + 4, g + 12, true}, Try{g, g + 8, true}, Try{g + 8, g + 16, length >= 16}}) {
        // Header words read without a bounds test.
        if (!t.allowed || reader.peekLeU4(t.header) < 0xC0000000u)
            continue;
        const quint32 w = reader.peekLeU4(t.header + 4);
        if ((w != 1 && w != 2 && w != 4) || t.data + qint64(w) * (row + 1) > limit)
            continue;
        const qint64 at = t.data + qint64(w) * row;
        return w == 1 ? reader.peekU1(at) : w == 2 ? reader.peekLeU2(at) : reader.peekLeU4(at);
    }
    // The fall-back reads the column once per doubling of its end, not once
    // per row: a longer end only adds entries after the ones already read.
    const qint64 rounded = qMax(limit, qMin(g + qint64(qNextPowerOfTwo(quint64(length))), reader.size()));
    const QList<quint32>* list = cachedColumn(ColumnReading::IndexMem, g, rounded);
    return list && row < list->size() ? (*list)[row] : quint32(row + 1);
}

qint64 OaDesignDecoder::subTableRow(const NestedToc& toc, qint64 tableStart, qint64 row) const
{
    const quint32 d = readInstSubDataIndex(toc, tableStart, row);
    return d != 0 ? qint64(d) - 1 : row;
}

// The sub-table held in `member`: [start, end) and its nested table of
// contents. The last column of the table runs to the table's end: a sub-table
// keeps a row per instance, and files keep the sub-tables last.
bool OaDesignDecoder::parseSubTable(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, quint64 member,
    qint64& start, qint64& end, NestedToc& sub) const
{
    const qint64 offset = tocColumnOffset(toc, member);
    if (offset < 0)
        return false;
    start = tableStart + offset;
    end = qMin(tableEnd, endAfter(start, tocColumnSize(toc, member, bytesBetween(start, tableEnd))));
    return parseNestedToc(start, end, sub);
}

bool OaDesignDecoder::readArrayDimU4(qint64 start, qint64 end, qint64 row, quint32& out) const
{
    out = 0;
    const QList<quint32>* list = row < 0 ? nullptr : cachedColumn(ColumnReading::OaIndex, start, end);
    if (!list || row >= list->size() || (*list)[row] < 1 || (*list)[row] > kMaxReferenceDimension)
        return false;
    out = (*list)[row];
    return true;
}

// The first eight sub-table rows may keep their dimensions in the first bytes
// of a column marked at byte 8: row c's rows at byte c, its columns at c ^ 1,
// each stored + 1.
bool OaDesignDecoder::readArrayInterleavedDims(qint64 start, qint64 end, qint64 row, quint32& rows,
    quint32& cols) const
{
    rows = 0;
    cols = 0;
    if (row < 0 || row > 7 || end < start + 16 || reader.peekLeU4(start + 8) < 0xC0000000u)
        return false;
    const quint8 b1 = reader.peekU1(start + row);
    const quint8 b2 = reader.peekU1(start + (row ^ 1));
    if (b1 == 0 || b2 == 0)
        return false;
    rows = b1 - 1u;
    cols = b2 - 1u;
    return rows >= 1 && rows <= kMaxDimension && cols != 0;
}

bool OaDesignDecoder::readVarMemTblI4(qint64 start, qint64 end, qint64 row, qint32& out) const
{
    out = 0;
    const qint64 at = start + 4 * row + 12;
    if (row < 0 || at + 4 > end || !reader.has(at, 4))
        return false;
    out = qint32(reader.peekLeU4(at));
    return true;
}

bool OaDesignDecoder::readSubTblU32(const NestedToc& subToc, qint64 subStart, qint64 end, quint64 member, qint64 row,
    quint32& out) const
{
    const qint64 offset = tocColumnOffset(subToc, member);
    if (offset < 0) {
        out = 0xFFFFFFFFu;
        return false;
    }
    const qint64 column = subStart + offset;
    return readIndexMemTblValue(column, qMax(end, endAfter(column, tocColumnSize(subToc, member, 64))), row, out);
}

void OaDesignDecoder::decodeArrayInstAttrs(InstanceDetails& record, const NestedToc& toc, qint64 tableStart,
    qint64 tableEnd, qint64 row) const
{
    qint64 a = 0;
    qint64 z = 0;
    NestedToc sub;
    if (!parseSubTable(toc, tableStart, tableEnd, kArrayAttrs, a, z, sub))
        return;
    const qint64 c = subTableRow(toc, tableStart, row);
    auto columnOf = [&](quint64 member) {
        const qint64 offset = tocColumnOffset(sub, member);
        return offset < 0 ? qint64(-1) : a + offset;
    };
    auto columnEnd = [&](quint64 member) { return qMax(z, endAfter(columnOf(member), tocColumnSize(sub, member, 64))); };
    // An array whose spacing or counts cannot be read is not placed once in silence.
    auto unreadable = [&] { record.decodeError = QStringLiteral("array instance without readable spacing and counts"); };
    qint32 spacing[2] = {};
    for (int i = 0; i < 2; ++i) {
        const quint64 member = 768 + i; // dx, dy
        if (columnOf(member) < 0 || !readVarMemTblI4(columnOf(member), columnEnd(member), c, spacing[i]))
            return unreadable();
    }
    // The counts as index tables, as the writer keeps them, else interleaved.
    quint32 rows = 0;
    quint32 cols = 0;
    bool counted = true;
    for (auto [member, value] : {std::pair{quint64(770), &rows}, std::pair{quint64(771), &cols}})
        counted = counted && columnOf(member) >= 0 && readArrayDimU4(columnOf(member), columnEnd(member), c, *value);
    const qint64 dimensions = columnOf(771) >= 0 ? columnOf(771) : columnOf(770);
    if (!counted && (dimensions < 0 || !readArrayInterleavedDims(dimensions, reader.size(), c, rows, cols)))
        return unreadable();
    if (rows == 0 || cols == 0)
        return unreadable();
    record.isArray = true;
    record.dx = spacing[0];
    record.dy = spacing[1];
    record.rows = rows;
    record.cols = cols;
}

// A vector or vector-bit sub-table row: the definition index (sub-member
// 768, required) and `count` values after it (0 when unreadable, all ones
// when absent).
bool OaDesignDecoder::readVectorSubTable(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 row,
    quint64 member, quint32* values, int count) const
{
    qint64 a = 0;
    qint64 z = 0;
    NestedToc sub;
    if (!parseSubTable(toc, tableStart, tableEnd, member, a, z, sub))
        return false;
    const qint64 c = subTableRow(toc, tableStart, row);
    if (!readSubTblU32(sub, a, z, 768, c, values[0]))
        return false;
    for (int i = 1; i <= count; ++i)
        readSubTblU32(sub, a, z, 768 + i, c, values[i]);
    return true;
}

void OaDesignDecoder::decodeVectorInstAttrs(InstanceDetails& record, const NestedToc& toc, qint64 tableStart,
    qint64 tableEnd, qint64 row) const
{
    quint32 v[3] = {};
    if (!readVectorSubTable(toc, tableStart, tableEnd, row, kVectorAttrs, v, 2))
        return;
    // Bits are stored plus one, as the instances' bus names show (I5<19:0>
    // keeps 20 and 1).
    record.vectorDefIndex = qint32(v[0]);
    record.vectorStart = qint32(v[1]) - 1;
    record.vectorStop = qint32(v[2]) - 1;
}

void OaDesignDecoder::decodeVectorInstBitAttrs(InstanceDetails& record, const NestedToc& toc, qint64 tableStart,
    qint64 tableEnd, qint64 row) const
{
    quint32 v[2] = {};
    if (!readVectorSubTable(toc, tableStart, tableEnd, row, kVectorBitAttrs, v, 1))
        return;
    record.vectorDefIndex = qint32(v[0]);
    record.vectorBit = qint32(v[1]) - 1;
}

} // namespace oa
