/*
 * Encodes lists of numbers as a marker, a width code and the values: bare, padded to 4, or chained
 * so that each column opens with the previous list's last group. Helpers place sub-tables by their
 * column position and write header flags and sentinel words.
 */
#include "oawriteshapecolumns.h"

namespace oa {

void writeSpillIndexCol(ByteWriter& w, const quint32* values, qsizetype count, bool leadingZero)
{
    if (leadingZero)
        w.u32(0);
    const int width = widthCode(values, count);
    w.u32(kListMarker);
    w.u32(quint32(width));
    w.values(values, width, count);
}

void writePaddedSpillIndexCol(ByteWriter& w, const quint32* values, qsizetype count, bool leadingZero)
{
    writeSpillIndexCol(w, values, count, leadingZero);
    w.align(4);
}

quint64 spillListSize(const QList<quint32>& values)
{
    // Five values of width 2 take 10 bytes, padded to 12, so 20 in all; a leading zero word is not
    // counted.
    return 8 + (quint64(widthCode(values)) * quint64(values.size()) + 3) / 4 * 4;
}

void openShapeSubTable(ByteWriter& w)
{
    w.align(4);
    w.u32(0);
}

QByteArray bytesAtPosition(quint32 position, const std::function<void(ByteWriter&)>& write)
{
    ByteWriter w;
    w.zeros(position % 8);
    write(w);
    return w.take().mid(position % 8);
}

CarrySplit carrySplit(const quint32* values, qsizetype n)
{
    return carrySplitOf(widthCode(values, n), n, [values](qsizetype i) { return values[i]; });
}

quint32 writeCarryChain(QList<QByteArray>& columns, const QList<QList<quint32>>& lists)
{
    quint32 carry = 0;
    for (const QList<quint32>& list : lists) {
        // Six one-byte values keep four; the other two become the carry, values[4] | values[5] <<
        // 8. An empty list carries 0.
        const CarrySplit split = carrySplit(list);
        ByteWriter w;
        w.u32(carry);
        w.u32(kListMarker);
        w.u32(quint32(split.width));
        w.values(list, split.width, split.kept);
        columns.append(w.take());
        carry = split.carry;
    }
    return carry;
}

void writeHeaderFlagArrays(ByteWriter& w, quint32 count, const QByteArray& templateBytes, int offset, int length,
    quint32 override)
{
    const quint32 a = count;
    w.u32(override ? override : a + 3);
    // Count 1 gives 16, though only 12 zeros follow below; count 6 gives 24 and 24 zeros.
    const quint32 e = ((2 * (a < 5 ? a + 1 : a) + 2) & ~3u) + 12;
    w.u32(e);
    w.u32(1);
    w.u32(2);
    w.zeros(a < 5 ? 4 * qint64(a) + 8 : qint64(e));
    if (length < 0) {
        const qsizetype zero = templateBytes.indexOf('\0', offset);
        length = int((zero < 0 ? templateBytes.size() : zero) - offset);
    }
    w.append(templateBytes.mid(offset, length));
}

void writeSentinelWords(ByteWriter& w, quint32 count)
{
    for (quint32 i = 0; i < count; ++i)
        w.u32(i & 2 ? 0x80000000u : 0x7FFFFFFFu);
}


} // namespace oa
