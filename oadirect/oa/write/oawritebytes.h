#pragma once

// The writer's byte buffer and the column encodings most object tables share.
// Every byte the writer produces passes through ByteWriter.

#include "oageometry.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace oa {

// A growable little-endian byte buffer; its length is the write position.
// Appends go through one raw pointer into spare capacity (tables of a million
// rows are written four bytes at a time).
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(const QByteArray& initial) { append(initial); }

    qint64 size() const { return m_size; }
    QByteArrayView view() const { return QByteArrayView(m_bytes.constData(), m_size); }
    // The bytes written; the writer is empty afterwards.
    QByteArray take();
    void reserve(qint64 n);
    // Room for up to n bytes at the end, to be written in place and kept with
    // commitTail (the bytes actually written).
    char* reserveTail(qint64 n)
    {
        if (m_size + n > m_capacity)
            grow(n);
        return m_data + m_size;
    }
    void commitTail(qint64 n) { m_size += n; }
    // Continues in `buffer`, whose `length` bytes from `at` are the next ones
    // (at >= size(), at + length <= its size): what was written is copied in
    // front of them and the bytes before dropped. A large column gathered
    // with room around it is so built around, not copied.
    void continueIn(QByteArray buffer, qint64 at, qint64 length);
    // Takes the last four bytes back off the end and returns them as a word:
    // in the carry layout of the shape tables a list's last word opens the
    // next column instead of ending its own.
    quint32 dropLastWord()
    {
        m_size -= 4;
        return qFromLittleEndian<quint32>(m_data + m_size);
    }

    void u8(quint8 v) { *room(1) = char(v); }
    void u16(quint16 v) { put(v); }
    void u32(quint32 v) { put(v); }
    void u64(quint64 v) { put(v); }
    void i32(qint32 v) { put(quint32(v)); }
    void f64(double v);
    // The first `count` values (all for -1), each as its low `width` bytes
    // (1, 2 or 4).
    void values(const QList<quint32>& v, int width, qsizetype count = -1)
    {
        values(v.constData(), width, count < 0 ? v.size() : count);
    }
    void values(const quint32* v, int width, qsizetype count);
    // `count` values, `valueOf(i)` each, the same way, filled in place: a
    // list of them made first would be written and read once more.
    template <typename ValueOf>
    void valuesOf(qsizetype count, int width, ValueOf valueOf)
    {
        char* p = room(count * width);
        switch (width) {
        case 1:
            for (qsizetype i = 0; i < count; ++i)
                p[i] = char(valueOf(i));
            break;
        case 2:
            for (qsizetype i = 0; i < count; ++i)
                qToLittleEndian(quint16(valueOf(i)), p + 2 * i);
            break;
        default:
            for (qsizetype i = 0; i < count; ++i)
                qToLittleEndian(quint32(valueOf(i)), p + 4 * i);
            break;
        }
    }
    void append(QByteArrayView b);
    void box(const ObjBox& b);
    // Every box of the list, one after another.
    void boxes(const ObjBox* list, qsizetype count);
    void point(const ObjPoint& p);
    // One byte per element of `list`, `byteOf(element)`, filled in place: a
    // call per byte costs more than the byte.
    template <typename List, typename ByteOf>
    void bytesOf(const List& list, ByteOf byteOf)
    {
        char* p = room(list.size());
        for (const auto& element : list)
            *p++ = char(byteOf(element));
    }
    // Every point of the list the same way, `pointOf(element)` each.
    template <typename List, typename PointOf>
    void pointsOf(const List& list, PointOf pointOf)
    {
        char* p = room(8 * list.size());
        for (const auto& element : list) {
            const ObjPoint& point = pointOf(element);
            qToLittleEndian(point.x, p);
            qToLittleEndian(point.y, p + 4);
            p += 8;
        }
    }

    // n zero bytes; nothing for n <= 0.
    void zeros(qint64 n);
    // Zero bytes up to the next multiple of `a` (a power of two) of the length.
    void align(int a);

    // The packed form of one signed 32-bit value: a head byte (bits 5-7 the low
    // three bits of the magnitude, bit 4 the sign, bits 1-3 the number of
    // further bytes, bit 0 "magnitude divided by 100"), then magnitude >> 3.
    void packedInt(qint32 v);
    // Packed points: the first absolute, then deltas; in the orthogonal form one
    // delta per point, alternating axes from `firstStepVertical`. Returns the
    // number of bytes appended (0 for an empty list).
    qint64 packedPointArray(const QList<ObjPoint>& points, bool orthogonal, bool firstStepVertical);
    // The most bytes packedPointArray appends for `points` points.
    static qint64 packedPointBytesAtMost(qsizetype points) { return 2 * kMaxPackedBytes * qint64(points); }
    // The longest packed value: the head byte and four bytes of magnitude.
    static constexpr qint64 kMaxPackedBytes = 5;

    void patch32(qint64 offset, quint32 v) { qToLittleEndian(v, m_data + offset); }
    void patch64(qint64 offset, quint64 v) { qToLittleEndian(v, m_data + offset); }

private:
    // n bytes at the end, to be written by the caller.
    char* room(qint64 n)
    {
        if (m_size + n > m_capacity)
            grow(n);
        char* p = m_data + m_size;
        m_size += n;
        return p;
    }
    void grow(qint64 n);
    template <typename T>
    void put(T v)
    {
        qToLittleEndian(v, room(sizeof v));
    }

    QByteArray m_bytes; // sized to the capacity
    char* m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_capacity = 0;
};

// Little-endian u32 words as bytes.
QByteArray u32Bytes(std::initializer_list<quint32> words);

// The array marker that opens most value lists.
constexpr quint32 kListMarker = 0xC8000000u;

// Bytes per value for a list whose largest value is `maxValue` (unsigned):
// 1 up to 0xFF, 2 up to 0xFFFF, else 4.
int widthCodeOf(quint32 maxValue);
// The same for a list (an empty list has width 1).
int widthCode(const quint32* values, qsizetype count);
inline int widthCode(const QList<quint32>& values)
{
    return widthCode(values.constData(), values.size());
}

// The index array: marker, width, the values at that width, padding to 4.
void writeIndexArray(ByteWriter& w, const QList<quint32>& values);
// The same of `count` values, `valueOf(i)` each: a pass for their width,
// then one that writes them.
template <typename ValueOf>
void writeIndexArrayOf(ByteWriter& w, qsizetype count, ValueOf valueOf)
{
    quint32 largest = 0;
    for (qsizetype i = 0; i < count; ++i)
        largest = std::max<quint32>(largest, valueOf(i));
    const int width = widthCodeOf(largest);
    w.u32(kListMarker);
    w.u32(quint32(width));
    w.valuesOf(count, width, valueOf);
    w.align(4);
}
// Stored references are 1-based: each value plus one (0xFFFFFFFF becomes 0).
QList<quint32> bias1QVec(const QList<quint32>& values);
// The 16-bit flags table: words 0, 1, 2, the values, padding to 4.
void writeFlagsDataTbl(ByteWriter& w, const QList<quint16>& values);

// The allocated-rows rule of the larger tables: the smallest power of two that
// is at least 8 and at least `rows` up to 512 rows, `rows` rounded up to a
// multiple of 1024 above that.
quint32 allocatedRowsFor(quint32 rows);

} // namespace oa
