#pragma once

// Column encodings of the shape tables and their sub-tables.

#include "oawritebytes.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace oa {

// `count` values, `valueOf(i)` each: all ones, the marker; one value alone as
// u32; else width, values, padding to 4.
template <typename ValueOf>
void writeSdkIndexMemTblOf(ByteWriter& w, qsizetype count, ValueOf valueOf)
{
    w.u32(0xFFFFFFFFu);
    if (count == 1) {
        w.u32(kListMarker);
        w.u32(valueOf(0));
        return;
    }
    writeIndexArrayOf(w, count, valueOf);
}
// [u32 0,] marker, width, values; no padding.
void writeSpillIndexCol(ByteWriter& w, const quint32* values, qsizetype count, bool leadingZero);
// The same padded to 4, so that members carved from the end of the column
// (their sizes from spillListSize) stay on the lists they describe.
void writePaddedSpillIndexCol(ByteWriter& w, const quint32* values, qsizetype count, bool leadingZero);
inline void writePaddedSpillIndexCol(ByteWriter& w, const QList<quint32>& values, bool leadingZero)
{
    writePaddedSpillIndexCol(w, values.constData(), values.size(), leadingZero);
}
// Marker, width and the values padded to 4.
quint64 spillListSize(const QList<quint32>& values);
// A sub-table in a shape-table column sits one word into the column (at a
// multiple of 4), as OpenAccess places them and as the reader expects (it
// takes the column start as the sub-table's base): the padding and that word,
// after which the sub-table is written at the writer's own alignment.
void openShapeSubTable(ByteWriter& w);
// What `write` appends to a column at `position` (only mod 8 matters, as
// tables align to 8): the sub-table builders' bytes.
QByteArray bytesAtPosition(quint32 position, const std::function<void(ByteWriter&)>& write);
// A list in the carry layout of the shape tables: its column keeps every
// value but the last group (the values of one word at the list's width), which
// opens the next column, so that a reader of the list reads on into it.
struct CarrySplit {
    int width = 1;
    qsizetype kept = 0;
    quint32 carry = 0;
};
// The split of `count` values at `width` (a width code), the values of the
// last group from `valueOf(i)` (asked for those only).
template <typename ValueOf>
CarrySplit carrySplitOf(int width, qsizetype count, ValueOf valueOf)
{
    CarrySplit split;
    split.width = width;
    split.kept = count ? (count - 1) - ((count - 1) % (4 / width)) : 0;
    const quint32 mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
    for (qsizetype i = split.kept; i < count; ++i)
        split.carry |= (valueOf(i) & mask) << (8 * width * (i - split.kept));
    return split;
}
CarrySplit carrySplit(const quint32* values, qsizetype count);
inline CarrySplit carrySplit(const QList<quint32>& values)
{
    return carrySplit(values.constData(), values.size());
}

// Columns of consecutive lists in that layout: column i holds the last group
// of list i - 1 (0 for the first), then list i's marker, width and kept
// values. Returns the last list's group, which opens the column after them.
// (Four or fewer small values keep nothing: one word, the marker and the next
// list's width.)
quint32 writeCarryChain(QList<QByteArray>& columns, const QList<QList<quint32>>& lists);
// The flag arrays of a layer-purpose or layer header table, followed by
// `length` bytes of `templateBytes` from `offset` (negative: up to the first zero).
void writeHeaderFlagArrays(ByteWriter& w, quint32 count, const QByteArray& templateBytes, int offset, int length,
    quint32 override);
// `count` words cycling 0x7FFFFFFF, 0x7FFFFFFF, 0x80000000, 0x80000000.
void writeSentinelWords(ByteWriter& w, quint32 count);

} // namespace oa
