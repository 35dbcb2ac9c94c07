/*
 * Writes the index lists, header flag arrays and empty boxes that the shape table columns consist
 * of. widthCode picks one byte width for a whole list, so a single large value widens every entry.
 * spillListSize computes the length of a padded list without writing it and must change together
 * with writeSpillIndexCol.
 */
#include "oawriteshapecolumns.h"

namespace oa {

void writeSdkIndexMemTbl(ByteWriter& w, const QList<quint32>& values)
{
    w.u32(0xFFFFFFFFu);
    w.u32(kListMarker);
    if (values.size() == 1) {
        w.u32(values.first());
        return;
    }
    const int width = widthCode(values);
    w.u32(quint32(width));
    w.values(values, width);
    w.align(4);
}

void writeSpillIndexCol(ByteWriter& w, const QList<quint32>& values, bool leadingZero)
{
    if (leadingZero)
        w.u32(0);
    const int width = widthCode(values);
    w.u32(kListMarker);
    w.u32(quint32(width));
    w.values(values, width);
}

void writePaddedSpillIndexCol(ByteWriter& w, const QList<quint32>& values, bool leadingZero)
{
    writeSpillIndexCol(w, values, leadingZero);
    w.align(4);
}

quint64 spillListSize(const QList<quint32>& values)
{
    // Five one-byte values take 8 + 8 = 16 bytes; an optional leading zero word is not counted.
    return 8 + (quint64(widthCode(values)) * quint64(values.size()) + 3) / 4 * 4;
}

QByteArray wrapShapeSubTable(quint32 position, const QByteArray& table)
{
    const quint32 r = position % 8;
    if (r == 0)
        return table;
    ByteWriter w;
    // Pads to 4 past an 8-byte boundary, and the zero word below covers the rest. Position 13 has
    // r = 5: 7 zeros reach 20, the word reaches 24.
    if (r != 4)
        w.zeros((4 - qint64(r) + 8) % 8);
    w.u32(0);
    w.append(table);
    return w.take();
}

bool writeLppPackedIndexCol(ByteWriter& w, const QList<quint32>& values, quint32 trailer)
{
    if (values.isEmpty() || values.size() > 4)
        return false;
    const int width = widthCode(values);
    // Two two-byte values just fill the word; three need 6 bytes and are refused.
    if (values.size() * width > 4)
        return false;
    w.values(values, width);
    w.zeros(4 - values.size() * width);
    w.u32(kListMarker);
    w.u32(trailer);
    return true;
}

void writeHeaderFlagArrays(ByteWriter& w, quint32 count, const QByteArray& templateBytes, int offset, int length,
    quint32 override)
{
    const quint32 a = count;
    w.u32(override ? override : a + 3);
    // A count of 3 gives 8 + 12 = 20, a count of 6 gives 12 + 12 = 24.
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

void writeSentinelBboxCol(ByteWriter& w, quint32 count, quint32 value, bool flagBytes)
{
    if (flagBytes) {
        for (quint32 i = 1; i <= 4; ++i)
            w.u8(count >= i ? 1 : 0);
    } else {
        w.u32(value);
    }
    w.u32(kListMarker);
    // The test for zero keeps 4 * count - 1 from wrapping to 0xFFFFFFFF; a count of 2 gives 7
    // words.
    writeSentinelWords(w, count ? 4 * count - 1 : 0);
}

} // namespace oa
