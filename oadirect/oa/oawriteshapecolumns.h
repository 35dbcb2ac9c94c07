#pragma once

// Column encodings of the shape tables and their sub-tables.

#include "oawritebytes.h"

#include <QByteArray>
#include <QList>

namespace oa {

// All ones, the marker; one value alone as u32; else width, values, padding to 4.
void writeSdkIndexMemTbl(ByteWriter& w, const QList<quint32>& values);
// [u32 0,] marker, width, values; no padding.
void writeSpillIndexCol(ByteWriter& w, const QList<quint32>& values, bool leadingZero);
// The same padded to 4, so that members carved from the end of the column
// (their sizes from spillListSize) stay on the lists they describe.
void writePaddedSpillIndexCol(ByteWriter& w, const QList<quint32>& values, bool leadingZero);
// Marker, width and the values padded to 4.
quint64 spillListSize(const QList<quint32>& values);
// Puts `table` on an 8-byte boundary of a column at `position`.
QByteArray wrapShapeSubTable(quint32 position, const QByteArray& table);
// A list of at most four small values packed into one word, then the marker
// and `trailer` (12 bytes). Writes nothing and returns false when it does not fit.
bool writeLppPackedIndexCol(ByteWriter& w, const QList<quint32>& values, quint32 trailer);
// The flag arrays of a layer-purpose or layer header table, followed by
// `length` bytes of `templateBytes` from `offset` (negative: up to the first zero).
void writeHeaderFlagArrays(ByteWriter& w, quint32 count, const QByteArray& templateBytes, int offset, int length,
    quint32 override);
// Empty boxes: four presence bytes (or `value`), the marker, 4 * count - 1
// sentinel words.
void writeSentinelBboxCol(ByteWriter& w, quint32 count, quint32 value, bool flagBytes);
// `count` words cycling 0x7FFFFFFF, 0x7FFFFFFF, 0x80000000, 0x80000000.
void writeSentinelWords(ByteWriter& w, quint32 count);

} // namespace oa
