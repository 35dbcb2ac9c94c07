// The arc and donut sub-tables. The arcs sit one word into their column, as
// the other sub-tables do; the donuts are appended to their column as they
// are, at the column's own alignment.

#include "oawritenested.h"
#include "oawriteshapecolumns.h"
#include "oawritesubtables.h"

namespace oa {

namespace {

// A radius column as the other index columns are stored: a leading word, then
// the index array of the radii plus one. (Plain radii from the column start,
// as once specified, read back as the following column's values.)
void writeRadii(ByteWriter& w, const QList<quint32>& radii)
{
    w.u32(0);
    writeIndexArray(w, bias1QVec(radii));
}

} // namespace

void writeArcSubTable(ByteWriter& w, const QList<ObjBox>& ellipses, const QList<double>& startAngles,
    const QList<double>& stopAngles)
{
    // As the kit writes them: the ellipses' boxes and both angle lists each
    // behind the list marker, in its layout with room for eight members.
    constexpr quint32 kArcTocCapacity = 8;
    PendingCol boxes{0x300, [&ellipses](ByteWriter& w) {
                         w.u32(kListMarker);
                         w.boxes(ellipses);
                     }};
    auto angles = [](quint64 id, const QList<double>& values) {
        return PendingCol{id, [&values](ByteWriter& w) {
                              w.u32(kListMarker);
                              for (double v : values)
                                  w.f64(v);
                          }};
    };
    openShapeSubTable(w);
    writeNestedObjTable(w, quint32(startAngles.size()), {boxes, angles(0x301, startAngles), angles(0x302, stopAngles)},
        kArcTocCapacity, 0, true);
}

void writeDonutSubTable(ByteWriter& w, const QList<ObjPoint>& centres, const QList<quint32>& holeRadii,
    const QList<quint32>& outerRadii)
{
    PendingCol centre{0x300, [&centres](ByteWriter& w) {
                          w.zeros(12);
                          for (const ObjPoint& p : centres)
                              w.point(p);
                      }};
    PendingCol hole{0x301, [&holeRadii](ByteWriter& w) { writeRadii(w, holeRadii); }};
    PendingCol outer{0x302, [&outerRadii](ByteWriter& w) { writeRadii(w, outerRadii); }};
    writeNestedObjTable(w, quint32(centres.size()), {centre, hole, outer});
}

QByteArray buildArcSubTable(const QList<ObjBox>& ellipses, const QList<double>& startAngles,
    const QList<double>& stopAngles, quint32 position)
{
    return bytesAtPosition(position, [&](ByteWriter& w) { writeArcSubTable(w, ellipses, startAngles, stopAngles); });
}

QByteArray buildDonutSubTable(const QList<ObjPoint>& centres, const QList<quint32>& holeRadii,
    const QList<quint32>& outerRadii, quint32 position)
{
    return bytesAtPosition(position, [&](ByteWriter& w) { writeDonutSubTable(w, centres, holeRadii, outerRadii); });
}

} // namespace oa
