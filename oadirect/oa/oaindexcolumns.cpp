/*
 * Finds an index table by trying header positions in order, and takes its entry count from the
 * bytes left before the caller's end. The finders yield a column pointing into the reader's
 * buffer; the list readers run the same finders and copy the column out, so both forms accept the
 * same headers. A header that fails a check only moves the search on to the next position.
 */
#include "oaindexcolumns.h"

#include <QtEndian>

#include <algorithm>

namespace oa {

namespace {

qint64 entryWidth(quint32 code)
{
    // Code 3 steps 4 bytes an entry: 40 bytes of data count as 10 entries, though fillEntries
    // gives each of them the value for none.
    return code == 3 ? 4 : qint64(code);
}

// Writes `count` entries of width code `code` from `p` through `map`; codes
// without a value give `noValue`. One loop per width: columns run to
// millions of rows.
template <typename Map>
void fillEntries(const uchar* p, qint64 count, quint32 code, quint32 noValue, Map map, quint32* out)
{
    switch (code) {
    case 1:
        for (qint64 i = 0; i < count; ++i)
            out[i] = map(p[i]);
        break;
    case 2:
        for (qint64 i = 0; i < count; ++i)
            out[i] = map(qFromLittleEndian<quint16>(p + 2 * i));
        break;
    case 4:
    case 8: // the low word
        for (qint64 i = 0; i < count; ++i)
            out[i] = map(qFromLittleEndian<quint32>(p + code * i));
        break;
    // The value for none goes through the mapping too: 0 read as references becomes 0xFFFFFFFF,
    // clamped it stays 0. An empty column, of code 0, also ends here and writes nothing.
    default: std::fill(out, out + count, map(noValue)); break;
    }
}

// The `count` entries of width code `code` at `at`; false when they do not
// all lie inside the buffer (a read past the end abandons the header).
bool locateEntries(const ByteReader& reader, qint64 at, qint64 count, quint32 code, quint32 noValue,
    IndexEntries mode, IndexColumn& out)
{
    const qint64 width = entryWidth(code);
    // Dividing the room left, rather than multiplying the count, cannot overflow. With `at` past
    // the end the quotient is zero or negative, so a count of 1 or more fails.
    if (at < 0 || count > (reader.size() - at) / width)
        return false;
    out = IndexColumn(reinterpret_cast<const uchar*>(reader.bytes.constData()) + at, count, code, noValue, mode);
    return true;
}

// A reader of a list from the finder of its column.
template <typename Find>
bool readList(QList<quint32>& out, Find find)
{
    IndexColumn column;
    if (!find(column)) {
        // A failed read empties the caller's list, so no entries of an earlier table stay in it.
        out.clear();
        return false;
    }
    out = column.toList();
    return true;
}

} // namespace

QList<quint32> IndexColumn::toList() const
{
    // Sized up front, as fillEntries writes through the raw pointer. The mode is chosen once out
    // here, which leaves the loops only the mapping itself; the results must match those of
    // operator[].
    QList<quint32> list(m_count);
    switch (m_mode) {
    case IndexEntries::AsStored:
        fillEntries(m_data, m_count, m_code, m_noValue, [](quint32 v) { return v; }, list.data());
        break;
    case IndexEntries::AsReferences:
        fillEntries(m_data, m_count, m_code, m_noValue, [](quint32 v) { return v - 1; }, list.data());
        break;
    case IndexEntries::AsClampedReferences:
        fillEntries(m_data, m_count, m_code, m_noValue, [](quint32 v) { return v == 0 ? 0 : v - 1; }, list.data());
        break;
    }
    return list;
}

bool readMarkedIndexTable(const ByteReader& reader, qint64 start, qint64 end,
    std::initializer_list<int> headerOffsets, IndexEntries mode, QList<quint32>& out)
{
    return readList(out, [&](IndexColumn& column) {
        return findMarkedIndexTable(reader, start, end, headerOffsets, mode, column);
    });
}

bool findMarkedIndexTable(const ByteReader& reader, qint64 start, qint64 end,
    std::initializer_list<int> headerOffsets, IndexEntries mode, IndexColumn& out)
{
    // Cleared first, so that every failing return leaves an empty column.
    out = IndexColumn();
    if (start < 0)
        return false;
    for (int d : headerOffsets) {
        const qint64 h = start + d;
        if (h > end - 8 || !reader.has(h, 8))
            continue;
        const quint32 marker = reader.peekLeU4(h);
        const quint32 code = reader.peekLeU4(h + 4);
        // A code of 0 has to be turned away before the division below, as its width would be 0.
        if (marker < kIndexMarker || code < 1 || code > 8)
            continue;
        // Bytes too few for a whole entry are dropped: with h = 100, end = 120 and code 8, the 12
        // bytes after the header give one entry.
        const qint64 count = (end - (h + 8)) / entryWidth(code);
        if (count < 1 || count > maxTableRows(reader.size()))
            continue;
        if (locateEntries(reader, h + 8, count, code, 0, mode, out))
            return true;
    }
    return false;
}

bool readIndexMemTable(const ByteReader& reader, qint64 start, qint64 end, QList<quint32>& out)
{
    return readList(out, [&](IndexColumn& column) { return findIndexMemTable(reader, start, end, column); });
}

bool findIndexMemTable(const ByteReader& reader, qint64 start, qint64 end, IndexColumn& out)
{
    out = IndexColumn();
    if (start < 0 || end < start + 12 || !reader.has(start, 12))
        return false;
    // Nearest position first: at 8 and 12 a word of 1 to 8 in the code's place is enough to pass
    // for a header, so the marked positions must have their turn before.
    for (int d : {0, 4, 8, 12}) {
        const qint64 h = start + d;
        const qint64 data = h + 8;
        if (data > end || !reader.has(h, 8))
            continue;
        const quint32 code = reader.peekLeU4(h + 4);
        if (code < 1 || code > 8)
            continue;
        // Deeper in the column the header may lack its marker.
        if (d <= 4 && reader.peekLeU4(h) < kIndexMarker)
            continue;
        const qint64 count = (end - data) / entryWidth(code);
        if (count == 0)
            continue;
        // The end may lie past the buffer; the entries then fail here and a later header, with
        // less data behind it, is still tried.
        if (locateEntries(reader, data, count, code, 0xFFFFFFFFu, IndexEntries::AsStored, out))
            return true;
    }
    return false;
}

} // namespace oa
