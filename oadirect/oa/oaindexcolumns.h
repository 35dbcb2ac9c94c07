#pragma once

// Index-table readers shared by the shape and design decoders. An index table
// is a marker word (>= 0xC0000000), a width code and one entry per row; its
// header sits a few words into a column, so the readers try several header
// positions. The entry count is not stored: it is what fits between the data
// start and the end the caller gives. Entries must lie inside the buffer, so
// no end, however large, can make a reader allocate more than the file holds.
// The readers never throw.

#include "bytereader.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <initializer_list>

namespace oa {

// How entries are handed out.
enum class IndexEntries {
    AsStored,
    AsReferences,        // stored - 1, wrapping: stored 0 becomes 0xFFFFFFFF (none)
    AsClampedReferences, // stored - 1, but stored 0 stays 0
};

constexpr quint32 kIndexMarker = 0xC0000000u;

// The most rows a table is taken to have in a buffer of `bufferBytes`: two
// million, or as many as could keep a two-byte word each in the buffer. A row
// count or an index table beyond it is read as damage; a fixed cap alone would
// cut large layouts short without a word.
inline qint64 maxTableRows(qint64 bufferBytes)
{
    return std::max<qint64>(2000000, bufferBytes / 2);
}

// An index table's entries where they lie in the buffer, read one at a time:
// what the readers below copy into a list, for a decoder that reads each
// entry once. Valid while the buffer is.
class IndexColumn {
public:
    IndexColumn() = default;
    IndexColumn(const uchar* data, qsizetype count, quint32 code, quint32 noValue, IndexEntries mode)
        : m_data(data)
        , m_count(count)
        , m_code(code)
        , m_noValue(noValue)
        , m_mode(mode)
        , m_firstLowered(firstLowered(mode))
    {
    }

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The same entries handed out another way.
    IndexColumn withMode(IndexEntries mode) const { return {m_data, m_count, m_code, m_noValue, mode}; }
    // Entry `i`, 0 <= i < size(). The mode is a bound worked out at
    // construction, so that a read lowers without a second switch.
    quint32 operator[](qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < m_count);
        // Tests in the order of how common the widths are, not a jump table;
        // the value for none is loaded only where it is handed out.
        quint32 v;
        if (m_code == 1)
            v = m_data[i];
        else if (m_code == 2)
            v = qFromLittleEndian<quint16>(m_data + 2 * i);
        else if (m_code == 4 || m_code == 8)
            v = qFromLittleEndian<quint32>(m_data + qsizetype(m_code) * i); // 8: the low word
        else
            v = m_noValue;
        return v - quint32(quint64(v) >= m_firstLowered);
    }
    QList<quint32> toList() const;
    // The entries as bytes where each is one byte handed out as stored, else
    // null: a reader of many rows then takes them without the width tests.
    const uchar* storedBytes() const
    {
        return m_code == 1 && m_mode == IndexEntries::AsStored ? m_data : nullptr;
    }

private:
    // The least entry handed out one lower: none as stored, every one as
    // references (0 wraps to none), all but 0 as clamped references.
    static constexpr quint64 firstLowered(IndexEntries mode)
    {
        switch (mode) {
        case IndexEntries::AsStored: break;
        case IndexEntries::AsReferences: return 0;
        case IndexEntries::AsClampedReferences: return 1;
        }
        return quint64(1) << 32;
    }

    const uchar* m_data = nullptr;
    qsizetype m_count = 0;
    quint32 m_code = 0;
    quint32 m_noValue = 0;
    IndexEntries m_mode = IndexEntries::AsStored;
    quint64 m_firstLowered = firstLowered(IndexEntries::AsStored);
};

// A marked index table (marker and width code 1-8 required) whose header is
// tried at `start` + each of `headerOffsets` in turn. 1 to maxTableRows entries;
// widths 3, 5, 6 and 7 give entries of 0 (before the reference mapping). The
// first header that yields entries wins.
bool readMarkedIndexTable(const ByteReader& reader, qint64 start, qint64 end,
    std::initializer_list<int> headerOffsets, IndexEntries mode, QList<quint32>& out);
bool findMarkedIndexTable(const ByteReader& reader, qint64 start, qint64 end,
    std::initializer_list<int> headerOffsets, IndexEntries mode, IndexColumn& out);

// An index member table: header at start + 0, 4, 8 or 12; the marker is only
// required at 0 and 4. Entries as stored, all ones for widths 3, 5, 6 and 7;
// no entry limit besides the end and the buffer.
bool readIndexMemTable(const ByteReader& reader, qint64 start, qint64 end, QList<quint32>& out);
bool findIndexMemTable(const ByteReader& reader, qint64 start, qint64 end, IndexColumn& out);

// The unsigned entry of `width` bytes (1, 2, 4; 8 gives its low word) at `at`,
// little-endian. The caller has checked the bounds. Inline: the shape row
// walk reads a row's sub-data index through it.
inline quint32 indexEntryAt(const ByteReader& reader, qint64 at, qint64 width)
{
    switch (width) {
    case 1: return reader.peekU1(at);
    case 2: return reader.peekLeU2(at);
    default: return reader.peekLeU4(at); // 4, and the low word of 8
    }
}

} // namespace oa
