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

// A marked index table (marker and width code 1-8 required) whose header is
// tried at `start` + each of `headerOffsets` in turn. 1 to maxTableRows entries;
// widths 3, 5, 6 and 7 give entries of 0 (before the reference mapping). The
// first header that yields entries wins.
bool readMarkedIndexTable(const ByteReader& reader, qint64 start, qint64 end,
    std::initializer_list<int> headerOffsets, IndexEntries mode, QList<quint32>& out);

// An index member table: header at start + 0, 4, 8 or 12; the marker is only
// required at 0 and 4. Entries as stored, all ones for widths 3, 5, 6 and 7;
// no entry limit besides the end and the buffer.
bool readIndexMemTable(const ByteReader& reader, qint64 start, qint64 end, QList<quint32>& out);

// The unsigned entry of `width` bytes (1, 2, 4; 8 gives its low word) at `at`,
// little-endian. The caller has checked the bounds.
quint32 indexEntryAt(const ByteReader& reader, qint64 at, qint64 width);

} // namespace oa
