// Place-and-route boundaries: their extents, given boxes and outlines.

#include "oawritedesigntables.h"
#include "oawritenested.h"
#include "oawritesubtables.h"

#include <algorithm>

namespace oa {

namespace {

constexpr quint16 kPrBoundaryFlags = 1;

// A given box only when it is well formed; zeros otherwise.
ObjBox givenBox(const QList<ObjBox>& boxes, qsizetype i)
{
    if (i >= boxes.size())
        return {};
    const ObjBox& b = boxes[i];
    return b.x1 <= b.x2 && b.y1 <= b.y2 ? b : ObjBox{};
}

} // namespace

QByteArray buildBoundaryTable(const QList<QList<ObjPoint>>& boundaries, const QList<ObjBox>& boundaryBoxes)
{
    const qsizetype n = boundaries.size();
    const QList<PendingCol> columns{
        {0x300, [n](ByteWriter& w) { writeIndexArray(w, QList<quint32>(n, 0)); }},
        {0x301,
            [&](ByteWriter& w) {
                w.u32(kListMarker);
                for (const QList<ObjPoint>& b : boundaries)
                    w.box(boundsOf(b));
            }},
        {0x305,
            [&](ByteWriter& w) {
                w.zeros(12);
                for (qsizetype i = 0; i < n; ++i)
                    w.box(givenBox(boundaryBoxes, i));
            }},
        // The table's offsets are stored a word early: that word is the one
        // the geometry sub-table keeps in front of it in shape columns.
        {0x308, [&](ByteWriter& w) { writeGeomTable(w, PackedPointLists(boundaries)); }},
        {0x103, [n](ByteWriter& w) { writeFlagsDataTbl(w, QList<quint16>(n, kPrBoundaryFlags)); }},
    };
    return writeNestedObjTable(quint32(n), columns, 0, quint32(n), 0, true);
}

} // namespace oa
