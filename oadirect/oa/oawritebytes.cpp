/*
 * Builds binary table data in a growing byte buffer: fixed-width and packed integers, point lists
 * and padded columns. The free functions write through a ByteWriter, and index arrays take the
 * narrowest entry width that holds their largest value.
 */
#include "oawritebytes.h"

#include <algorithm>
#include <cstring>

namespace oa {

void ByteWriter::f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put(bits);
}

void ByteWriter::uN(quint32 v, int width)
{
    switch (width) {
    case 1:
        u8(quint8(v));
        break;
    case 2:
        u16(quint16(v));
        break;
    default:
        u32(v);
        break;
    }
}

void ByteWriter::box(const ObjBox& b)
{
    i32(b.x1);
    i32(b.y1);
    i32(b.x2);
    i32(b.y2);
}

void ByteWriter::point(const ObjPoint& p)
{
    i32(p.x);
    i32(p.y);
}

void ByteWriter::zeros(qint64 n)
{
    if (n > 0)
        m_bytes.append(n, '\0');
}

// The mask needs a to be a power of two. Padding counts from the start of the buffer: at 10 bytes,
// align(4) adds 2 zeros.
void ByteWriter::align(int a)
{
    const qint64 rest = m_bytes.size() & (a - 1);
    if (rest)
        zeros(a - rest);
}

// The lead byte holds the low 3 bits of the magnitude, the sign, the count of extra bytes and the
// hundreds flag; the remaining bits follow, low byte first. 1500 becomes 15 with the flag set and
// goes out as E3 01; -5 is the single byte B0. Negating as unsigned keeps the lowest qint32 from
// overflowing.
void ByteWriter::packedInt(qint32 v)
{
    const bool negative = v < 0;
    quint32 m = negative ? 0u - quint32(v) : quint32(v);
    quint8 scaled = 0;
    if (m % 100 == 0) {
        scaled = 1;
        m /= 100;
    }
    int extra = 4;
    if (m < 8)
        extra = 0;
    else if (m < 0x800)
        extra = 1;
    else if (m < 0x80000)
        extra = 2;
    else if (m < 0x8000000)
        extra = 3;
    u8(quint8(((m & 7) << 5) | (negative ? 0x10 : 0) | (extra << 1) | scaled));
    quint32 rest = m >> 3;
    for (int i = 0; i < extra; ++i, rest >>= 8)
        u8(quint8(rest));
}

// In orthogonal mode only one coordinate per step is written, so steps must alternate direction,
// starting as firstStepVertical says: (0,0), (10,0), (10,5) with a horizontal start goes out as 0,
// 0, 10, 5.
qint64 ByteWriter::packedPointArray(const QList<ObjPoint>& points, bool orthogonal, bool firstStepVertical)
{
    const qint64 start = size();
    if (points.isEmpty())
        return 0;
    packedInt(points.first().x);
    packedInt(points.first().y);
    bool vertical = firstStepVertical;
    for (qsizetype i = 1; i < points.size(); ++i) {
        // Deltas wrap in 32 bits, as the reader adds them.
        const qint32 dx = qint32(quint32(points[i].x) - quint32(points[i - 1].x));
        const qint32 dy = qint32(quint32(points[i].y) - quint32(points[i - 1].y));
        if (!orthogonal) {
            packedInt(dx);
            packedInt(dy);
        } else {
            packedInt(vertical ? dy : dx);
            vertical = !vertical;
        }
    }
    return size() - start;
}

int widthCodeOf(quint32 maxValue)
{
    return maxValue <= 0xFF ? 1 : maxValue <= 0xFFFF ? 2 : 4;
}

int widthCode(const QList<quint32>& values)
{
    return values.isEmpty() ? 1 : widthCodeOf(*std::max_element(values.begin(), values.end()));
}

void writeIndexArray(ByteWriter& w, const QList<quint32>& values)
{
    const int width = widthCode(values);
    w.u32(kListMarker);
    w.u32(quint32(width));
    for (quint32 v : values)
        w.uN(v, width);
    w.align(4);
}

QList<quint32> bias1QVec(const QList<quint32>& values)
{
    QList<quint32> out;
    out.reserve(values.size());
    for (quint32 v : values)
        out.append(v + 1);
    return out;
}

void writeFlagsDataTbl(ByteWriter& w, const QList<quint16>& values)
{
    w.u32(0);
    // The 1 counts the words from the width up to the entries, and the 2 is the entry width in
    // bytes, as readFlagsColumn expects.
    w.u32(1);
    w.u32(2);
    for (quint16 v : values)
        w.u16(v);
    w.align(4);
}

// 9 rows give 16, 513 give 1024 and 1025 give 2048.
quint32 allocatedRowsFor(quint32 rows)
{
    if (rows > 512)
        return quint32((quint64(rows) + 1023) / 1024 * 1024);
    quint32 allocated = 8;
    while (allocated < rows)
        allocated *= 2;
    return allocated;
}

} // namespace oa
