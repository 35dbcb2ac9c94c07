// The path sub-table: widths, extensions, styles and centre lines, in the carry
// layout; and the outline box of a path.

#include "oawritenested.h"
#include "oawriteshapecolumns.h"
#include "oawritesubtables.h"

#include <algorithm>

namespace oa {

namespace {

// Stored lengths are biased by one; a negative input counts as 0.
quint32 storedLength(qint32 v)
{
    return quint32(std::max(v, 0)) + 1;
}

} // namespace

void writePathSubTable(ByteWriter& w, const std::vector<PathRow>& rows, const PackedPointLists& centreLines)
{
    // The stored lengths are taken from the rows as they are written.
    const PathRow* row = rows.data();
    const qsizetype n = qsizetype(rows.size());
    auto width = [row](qsizetype i) { return storedLength(row[i].width); };
    auto begin = [row](qsizetype i) { return storedLength(row[i].beginExt); };
    auto end = [row](qsizetype i) { return storedLength(row[i].endExt); };

    // One carry chain for any number of rows: the widths (opened by an all-ones
    // word), the begin and end extensions, the styles, then the centre lines.
    quint32 carry = 0;
    const QList<PendingCol> columns{
        {0x300,
            [&](ByteWriter& w) {
                w.u32(0xFFFFFFFFu);
                writeIndexArrayOf(w, n, width);
                carry = w.dropLastWord();
            }},
        {0x301, [&](ByteWriter& w) { carry = writeSdkPathExtIndexMemTblOf(w, n, begin, carry); }},
        {0x302, [&](ByteWriter& w) { carry = writeSdkPathExtIndexMemTblOf(w, n, end, carry); }},
        {0x303,
            [&](ByteWriter& w) {
                w.u32(carry);
                w.u32(kListMarker);
                w.bytesOf(rows, [](const PathRow& r) { return r.style < 4 ? r.style : 0; });
                w.align(4);
                carry = w.dropLastWord();
            }},
        {0x304, [&](ByteWriter& w) { centreLines.write(w, carry); }},
    };
    openShapeSubTable(w);
    writeNestedObjTable(w, quint32(n), columns, 10, allocatedRowsFor(quint32(n)));
}

QByteArray buildPathSubTable(
    const QList<PathRow>& rows, const QList<QList<ObjPoint>>& centreLines, quint32 position)
{
    const PackedPointLists packed(centreLines);
    const std::vector<PathRow> rowList(rows.begin(), rows.end());
    return bytesAtPosition(position, [&](ByteWriter& w) { writePathSubTable(w, rowList, packed); });
}

} // namespace oa
