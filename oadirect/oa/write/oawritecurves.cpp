// The arc and donut sub-tables. The arcs sit one word into their column, as
// the other sub-tables do; the donuts are appended to their column as they
// are, at the column's own alignment.

#include "oawritenested.h"
#include "oawriteshapecolumns.h"
#include "oawritesubtables.h"

#include <algorithm>
#include <cmath>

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

ObjBox arcExtent(const ObjBox& ellipse, double start, double stop)
{
    constexpr double kQuarter = 1.5707963267948966;
    if (!std::isfinite(start) || !std::isfinite(stop))
        return ellipse;
    const double cx = (double(ellipse.x1) + ellipse.x2) / 2;
    const double cy = (double(ellipse.y1) + ellipse.y2) / 2;
    const double rx = (double(ellipse.x2) - ellipse.x1) / 2;
    const double ry = (double(ellipse.y2) - ellipse.y1) / 2;
    const double sweep = arcSweep(start, stop);
    // Within one turn of zero, so that the quarter turns below are a few
    // steps apart whatever angle the arc was stored with.
    start = std::remainder(start, 4 * kQuarter);
    double x1 = cx + rx * std::cos(start);
    double y1 = cy + ry * std::sin(start);
    double x2 = x1;
    double y2 = y1;
    auto cover = [&](double angle) {
        const double x = cx + rx * std::cos(angle);
        const double y = cy + ry * std::sin(angle);
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    };
    cover(start + sweep);
    // The quarter turns (where the ellipse is widest or highest) the arc passes.
    for (int k = int(std::ceil(start / kQuarter)); k * kQuarter < start + sweep; ++k)
        cover(k * kQuarter);
    auto round = [](double v) { return qint32(std::clamp(std::round(v), -2147483648.0, 2147483647.0)); };
    return {round(x1), round(y1), round(x2), round(y2)};
}

void writeArcSubTable(ByteWriter& w, const QList<ObjBox>& ellipses, const QList<double>& startAngles,
    const QList<double>& stopAngles)
{
    // As the kit writes them: the ellipses' boxes and both angle lists each
    // behind the list marker, in its layout with room for eight members.
    constexpr quint32 kArcTocCapacity = 8;
    PendingCol boxes{0x300, [&ellipses](ByteWriter& w) {
                         w.u32(kListMarker);
                         w.boxes(ellipses.constData(), ellipses.size());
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
                          w.pointsOf(centres, [](const ObjPoint& p) -> const ObjPoint& { return p; });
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
