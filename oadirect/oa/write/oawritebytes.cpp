#include "oawritebytes.h"

#include "oahugepages.h"

#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

namespace oa {

QByteArray ByteWriter::take()
{
    m_bytes.truncate(m_size);
    QByteArray out = std::exchange(m_bytes, {});
    m_data = nullptr;
    m_size = m_capacity = 0;
    return out;
}

void ByteWriter::reserve(qint64 n)
{
    if (n > m_capacity) {
        m_bytes.resize(n);
        m_data = m_bytes.data();
        m_capacity = n;
        adviseHugePages(m_data, std::size_t(n));
    }
}

void ByteWriter::continueIn(QByteArray buffer, qint64 at, qint64 length)
{
    const qint64 front = at - m_size;
    std::memcpy(buffer.data() + front, m_data, size_t(m_size));
    // Dropping from the start moves the array's start only: no byte is copied.
    buffer.remove(0, front);
    m_bytes = std::move(buffer);
    m_data = m_bytes.data();
    m_size += length;
    m_capacity = m_bytes.size();
}

void ByteWriter::grow(qint64 n)
{
    reserve(std::max<qint64>({m_size + n, 2 * m_capacity, 64}));
}

void ByteWriter::append(QByteArrayView b)
{
    if (!b.isEmpty())
        std::memcpy(room(b.size()), b.data(), size_t(b.size()));
}

void ByteWriter::f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put(bits);
}

void ByteWriter::values(const quint32* in, int width, qsizetype n)
{
    if (width == 1 || width == 2) {
        valuesOf(n, width, [in](qsizetype i) { return in[i]; });
        return;
    }
    // Four bytes each: one run of words, a copy where the host is little-endian.
    qToLittleEndian<quint32>(in, n, room(n * width));
}

void ByteWriter::box(const ObjBox& b)
{
    char* p = room(16);
    qToLittleEndian(b.x1, p);
    qToLittleEndian(b.y1, p + 4);
    qToLittleEndian(b.x2, p + 8);
    qToLittleEndian(b.y2, p + 12);
}

void ByteWriter::boxes(const ObjBox* list, qsizetype count)
{
    // A box is its four coordinates, so a list of them is one run of words
    // (a copy where the host is little-endian).
    static_assert(sizeof(ObjBox) == 4 * sizeof(qint32));
    const qsizetype words = 4 * count;
    qToLittleEndian<qint32>(list, words, room(4 * words));
}

void ByteWriter::point(const ObjPoint& p)
{
    i32(p.x);
    i32(p.y);
}

void ByteWriter::zeros(qint64 n)
{
    if (n > 0)
        std::memset(room(n), 0, size_t(n));
}

void ByteWriter::align(int a)
{
    const qint64 rest = m_size & (a - 1);
    if (rest)
        zeros(a - rest);
}

namespace {

// The packed form of `v`: its head byte, the magnitude's further bytes as a
// word and how many of them are kept.
struct PackedForm {
    quint8 head;
    quint32 rest;
    int extra;
};

constexpr PackedForm packedForm(qint32 v)
{
    const bool negative = v < 0;
    quint32 m = negative ? 0u - quint32(v) : quint32(v);
    // Chosen without a branch: whether a coordinate or step is a multiple of
    // 100 follows no pattern a branch predictor learns.
    const quint32 hundreds = m / 100;
    const quint32 scaled = hundreds * 100 == m ? 1 : 0;
    m = scaled ? hundreds : m;
    // Further bytes: none below 8, then one per further 8 bits of magnitude
    // (below 0x800, 0x80000, 0x8000000), four beyond. (The lowest bit set
    // keeps 0 from the count's special case and changes no other count.)
    const int bits = 32 - int(qCountLeadingZeroBits(m | 1));
    const int extra = (bits + 4) / 8;
    return {quint8(((m & 7) << 5) | (negative ? 0x10 : 0) | (extra << 1) | scaled), m >> 3, extra};
}

// The packed forms of the values of magnitude below kSmallPacked, made once:
// most steps between neighbouring points are that short, and a lookup takes
// a third of the work of making the form. An entry holds the form's bytes
// (two at most) from its lowest and their count in its top byte.
constexpr qint32 kSmallPacked = 1024;

struct SmallPackedForms {
    quint32 entries[2 * kSmallPacked] = {};
};

constexpr SmallPackedForms makeSmallPackedForms()
{
    SmallPackedForms forms;
    for (qint32 v = -kSmallPacked; v < kSmallPacked; ++v) {
        const PackedForm form = packedForm(v);
        forms.entries[v + kSmallPacked] = form.head | (form.rest & 0xFF) << 8 | quint32(1 + form.extra) << 24;
    }
    return forms;
}

constexpr SmallPackedForms kSmallPackedForms = makeSmallPackedForms();
static_assert(packedForm(kSmallPacked - 1).extra <= 1 && packedForm(-kSmallPacked).extra <= 1,
    "a small value's form fits an entry's low bytes");

// Packs `v` at `p` from its form worked out (room for
// ByteWriter::kMaxPackedBytes); returns the end of its bytes.
Q_ALWAYS_INLINE char* putPackedForm(char* p, qint32 v)
{
    // The magnitude's further bytes are written as a whole word and only
    // those the head counts are kept (a loop per byte costs more).
    const PackedForm form = packedForm(v);
    p[0] = char(form.head);
    qToLittleEndian(form.rest, p + 1);
    return p + 1 + form.extra;
}

// The same out of line: the steps of most point lists take the lookup
// below, which is worth its place in their loop.
Q_NEVER_INLINE char* packWideInt(char* p, qint32 v)
{
    return putPackedForm(p, v);
}

// Packs `v` at `p` (room for ByteWriter::kMaxPackedBytes); returns the end of
// its bytes.
Q_ALWAYS_INLINE char* packInt(char* p, qint32 v)
{
    // Every entry is stored as a word, the count byte too: the room is there,
    // and what lies past the form's bytes is written over by the next value
    // or left past the end.
    if (quint32(v) + quint32(kSmallPacked) < quint32(2 * kSmallPacked)) {
        const quint32 entry = kSmallPackedForms.entries[v + kSmallPacked];
        qToLittleEndian(entry, p);
        return p + (entry >> 24);
    }
    return packWideInt(p, v);
}

} // namespace

void ByteWriter::packedInt(qint32 v)
{
    char* p = reserveTail(kMaxPackedBytes);
    commitTail(packInt(p, v) - p);
}

qint64 ByteWriter::packedPointArray(const QList<ObjPoint>& points, bool orthogonal, bool firstStepVertical)
{
    if (points.isEmpty())
        return 0;
    // Room for the longest form of every value, taken once for the list.
    const qsizetype n = points.size();
    char* const start = reserveTail(packedPointBytesAtMost(n));
    // Read through a pointer of its own: the list's would be loaded again
    // after every byte stored, which may alias it.
    const ObjPoint* const in = points.constData();
    // The first point is absolute, and its coordinates mostly too wide for
    // the lookup.
    char* p = putPackedForm(start, in[0].x);
    p = putPackedForm(p, in[0].y);
    bool vertical = firstStepVertical;
    for (qsizetype i = 1; i < n; ++i) {
        // Deltas wrap in 32 bits, as the reader adds them.
        const qint32 dx = qint32(quint32(in[i].x) - quint32(in[i - 1].x));
        const qint32 dy = qint32(quint32(in[i].y) - quint32(in[i - 1].y));
        if (!orthogonal) {
            p = packInt(p, dx);
            p = packInt(p, dy);
        } else {
            p = packInt(p, vertical ? dy : dx);
            vertical = !vertical;
        }
    }
    commitTail(p - start);
    return p - start;
}

QByteArray u32Bytes(std::initializer_list<quint32> words)
{
    ByteWriter w;
    for (quint32 v : words)
        w.u32(v);
    return w.take();
}

int widthCodeOf(quint32 maxValue)
{
    return maxValue <= 0xFF ? 1 : maxValue <= 0xFFFF ? 2 : 4;
}

int widthCode(const quint32* values, qsizetype count)
{
    // A width holds every value when it holds the bits of them all: their
    // union is worked out a vector of values a step, where the largest
    // value takes a compare and a branch per value.
    quint32 bits = 0;
    for (qsizetype i = 0; i < count; ++i)
        bits |= values[i];
    return widthCodeOf(bits);
}

void writeIndexArray(ByteWriter& w, const QList<quint32>& values)
{
    writeIndexArrayOf(w, values.size(), [&values](qsizetype i) { return values[i]; });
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
    w.u32(1);
    w.u32(2);
    for (quint16 v : values)
        w.u16(v);
    w.align(4);
}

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
