// Arcs, ellipses and donuts: the file keeps a box and a few numbers; every
// consumer wants an outline, so one is computed here.

#include "oashapedecoder.h"

#include <cmath>

namespace oa {

namespace {

// Members of the shape table whose columns lead to the sub-tables of arcs and donuts.
constexpr quint64 kArcAngles = 774;
constexpr quint64 kDonut = 775;
// An arc is 16 equal steps and so 17 points; an ellipse is 32 steps and a last point a full turn
// on.
constexpr int kArcPoints = 17;
constexpr int kEllipsePoints = 33;
constexpr double kTwoPi = 6.283185307179586;

// Half away from zero.
qint32 roundCoordinate(double v)
{
    // The cast below cuts toward zero, so 2.5 becomes 3.0 and then 3, and -2.5 becomes -3.0 and
    // then -3.
    const double r = v >= 0 ? v + 0.5 : v - 0.5;
    // Casting a value outside the range is undefined, so it is clamped first. The test is negated
    // so that a NaN, which fails every comparison, lands here too and gives the minimum.
    if (!(r > -2147483648.0 && r < 2147483648.0))
        return r > 0 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min();
    return qint32(r);
}

QList<ObjPoint> arcOutline(const ObjBox& b, double start, double stop)
{
    // Summed in 64 bits, since two 32-bit coordinates can overflow. The halves are whole numbers:
    // a box from 0 to 5 has centre 2 and radius 2.
    const qint64 cx = (qint64(b.x1) + b.x2) / 2;
    const qint64 cy = (qint64(b.y1) + b.y2) / 2;
    const qint64 rx = (qint64(b.x2) - b.x1) / 2;
    const qint64 ry = (qint64(b.y2) - b.y1) / 2;
    const double step = arcSweep(start, stop) / 16;
    auto at = [&](double u, double v) {
        return ObjPoint{qint32(cx + roundCoordinate(u * double(rx))), qint32(cy + roundCoordinate(v * double(ry)))};
    };
    QList<ObjPoint> points;
    points.reserve(kArcPoints);
    double u = std::cos(start);
    double v = std::sin(start);
    points.append(at(u, v));
    // Turning one unit vector keeps the points evenly spaced without a sine
    // and cosine per point.
    const double c = std::cos(step);
    const double s = std::sin(step);
    for (int i = 1; i < kArcPoints - 1; ++i) {
        // The new u is held aside because the line for v still needs the old one.
        const double nu = u * c - v * s;
        v = u * s + v * c;
        u = nu;
        points.append(at(u, v));
    }
    // Taken from the stop angle itself, so the rounding error gathered by the turns does not reach
    // the arc's end.
    points.append(at(std::cos(stop), std::sin(stop)));
    return points;
}

QList<ObjPoint> ellipseOutline(const ObjBox& b)
{
    // Halves are kept here: a box from 0 to 5 has centre 2.5 and radius 2.5, and its outline
    // reaches both 0 and 5.
    const double cx = (double(b.x1) + b.x2) * 0.5;
    const double cy = (double(b.y1) + b.y2) * 0.5;
    const double rx = (double(b.x2) - b.x1) * 0.5;
    const double ry = (double(b.y2) - b.y1) * 0.5;
    QList<ObjPoint> points;
    points.reserve(kEllipsePoints);
    for (int i = 0; i < kEllipsePoints; ++i) {
        const double angle = i * kTwoPi / 32;
        points.append({roundCoordinate(cx + std::cos(angle) * rx), roundCoordinate(cy + std::sin(angle) * ry)});
    }
    return points;
}

// 42 points: the outer ring counter-clockwise, then the inner ring clockwise,
// joined at angle 0.
QList<ObjPoint> donutOutline(const ObjPoint& c, quint32 inner, quint32 outer)
{
    // Cosine and sine of 18 degrees, a twentieth of a turn: each ring has 20 steps.
    constexpr double kCos18 = 0.9510565162951535;
    constexpr double kSin18 = 0.3090169943749474;
    QList<ObjPoint> points(42);
    auto at = [&](double u, double v, quint32 r) {
        return ObjPoint{qint32(qint64(c.x) + roundCoordinate(u * r)), qint32(qint64(c.y) + roundCoordinate(v * r))};
    };
    points[0] = at(1, 0, outer);
    points[21] = at(1, 0, inner);
    double u = 1;
    double v = 0;
    // One turning vector fills both rings. Step 1 sets outer point 1 and inner point 40, step 19
    // sets 19 and 22, so the inner ring runs the other way in index order.
    for (int i = 1; i <= 19; ++i) {
        const double nu = u * kCos18 - v * kSin18;
        v = u * kSin18 + v * kCos18;
        u = nu;
        points[i] = at(u, v, outer);
        points[41 - i] = at(u, v, inner);
    }
    // Each ring is closed with a copy of its first point rather than a twentieth turn, so the ends
    // match exactly.
    points[20] = points[0];
    points[41] = points[21];
    return points;
}

} // namespace

// Looks for the angles by member number in the arc sub-table, then by position among the column
// offsets listed in its header. False when the angles are missing, not finite or equal, and
// decodeShapeTable then skips the row. The caller reuses one ArcParams for every row, hence the
// reset at the start.
bool OaShapeDecoder::readArc(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 row, ArcParams& out)
{
    out = {};
    const qint64 offset = tocColumnOffset(toc, kArcAngles);
    if (offset < 0)
        return false;
    const qint64 e = entryOfRow(toc, tableStart, row);
    const qint64 a = posAdd(tableStart, offset);
    // One 8-byte angle or 16-byte box per arc after a 12-byte header.
    auto valueAt = [&](qint64 column, double& value) {
        // Entry 2 of a column at offset 100 lies at a + 16 + 100 + 12, which is a + 128.
        const qint64 at = a + 8 * e + column + 12;
        if (at + 8 > tableEnd || !reader.has(at, 8))
            return false;
        value = reader.peekRawF8(at);
        return std::isfinite(value);
    };
    auto boxAt = [&](qint64 column, ObjBox& box) {
        const qint64 at = a + 16 * e + column + 12;
        if (at + 16 > tableEnd || !reader.has(at, 16))
            return false;
        box = {qint32(reader.peekLeU4(at)), qint32(reader.peekLeU4(at + 4)), qint32(reader.peekLeU4(at + 8)),
            qint32(reader.peekLeU4(at + 12))};
        // A box without area, or with its corners swapped, counts as unreadable.
        return box.x1 < box.x2 && box.y1 < box.y2 && usableCoordinates(box.x1, box.y1)
            && usableCoordinates(box.x2, box.y2);
    };
    NestedToc sub;
    if (e >= 0 && parseSubTable(a, tableEnd, sub)) {
        const qint64 startColumn = tocColumnOffset(sub, 769);
        const qint64 stopColumn = tocColumnOffset(sub, 770);
        if (startColumn >= 0 && stopColumn >= 0 && valueAt(startColumn, out.start) && valueAt(stopColumn, out.stop)
            && out.stop != out.start) {
            // The shape's own box is the arc's extent; the ellipse it lies on
            // is kept beside the angles.
            const qint64 ellipseColumn = tocColumnOffset(sub, 768);
            // An ellipse column that is present but unreadable does not fail the arc: the two
            // flags let fillCurvedShapePoints report it and draw nothing.
            out.ellipseStored = ellipseColumn >= 0;
            out.ellipseRead = out.ellipseStored && boxAt(ellipseColumn, out.ellipse);
            return true;
        }
    }
    // These offsets carry no member numbers, so the last two are taken as the start and stop
    // columns.
    const QList<qint64> columns = readShapeSubMemOffsets(reader, a, tableEnd);
    if (columns.size() < 2 || e < 0)
        return false;
    // The attempt through the sub-table may have set an angle before it failed.
    out = {};
    return valueAt(columns[columns.size() - 2], out.start) && valueAt(columns.last(), out.stop)
        && out.stop != out.start;
}

// Tries the sub-table's members first and the last three listed offsets second. The outputs are
// written only after every check has passed, so a failed first attempt leaves nothing behind for
// the second.
bool OaShapeDecoder::readDonut(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 row,
    ObjPoint& centre, quint32& inner, quint32& outer)
{
    const qint64 offset = tocColumnOffset(toc, kDonut);
    if (offset < 0)
        return false;
    const qint64 e = entryOfRow(toc, tableStart, row);
    const qint64 a = posAdd(tableStart, offset);
    if (e < 0)
        return false;
    // Centre column, inner and outer radius columns, each relative to a.
    auto read = [&](qint64 centreColumn, qint64 innerColumn, qint64 outerColumn) {
        // A centre is two 4-byte words, x then y, so entries are 8 bytes apart.
        const qint64 at = a + centreColumn + 12 + 8 * e;
        if (at + 8 > tableEnd || !reader.has(at, 8))
            return false;
        const qint32 x = qint32(reader.peekLeU4(at));
        const qint32 y = qint32(reader.peekLeU4(at + 4));
        if (!usableCoordinates(x, y))
            return false;
        // The radii are index tables rather than plain arrays; the second layout is tried only
        // where the first is not found.
        auto radii = [&](qint64 column, QList<quint32>& list) {
            const qint64 k = a + column;
            return readOaIndexTbl(k, tableEnd, list) || readIndexMemTbl(k, tableEnd, list);
        };
        QList<quint32> inners;
        QList<quint32> outers;
        // The inner radius must be strictly smaller. An inner radius of 0 passes, and donutOutline
        // then puts the whole inner ring on the centre.
        if (!radii(innerColumn, inners) || !radii(outerColumn, outers) || e >= inners.size() || e >= outers.size()
            || inners[e] >= outers[e])
            return false;
        centre = {x, y};
        inner = inners[e];
        outer = outers[e];
        return true;
    };
    NestedToc sub;
    if (parseSubTable(a, tableEnd, sub)) {
        const qint64 c = tocColumnOffset(sub, 768);
        const qint64 i = tocColumnOffset(sub, 769);
        const qint64 o = tocColumnOffset(sub, 770);
        if (c >= 0 && i >= 0 && o >= 0 && read(c, i, o))
            return true;
    }
    const QList<qint64> columns = readShapeSubMemOffsets(reader, a, tableEnd);
    const qsizetype n = columns.size();
    return n >= 3 && read(columns[n - 3], columns[n - 2], columns[n - 1]);
}

// `arc` matters only for sub type 0, for which the row walk has already run readArc; a donut is
// read here. A donut that cannot be read gets no points and no error, and the record keeps its
// box.
void OaShapeDecoder::fillCurvedShapePoints(ShapeRecord& record, const NestedToc& toc, qint64 tableStart,
    qint64 tableEnd, qint64 row, const ArcParams& arc)
{
    switch (record.subType) {
    case 0:
        record.startAngle = arc.start;
        record.stopAngle = arc.stop;
        if (arc.ellipseStored && !arc.ellipseRead) {
            // The box is only the arc's extent: an outline from it would be
            // another curve.
            record.decodeError = QStringLiteral("arc ellipse box unreadable");
            break;
        }
        // With no ellipse stored, the shape's box is taken as the ellipse the arc lies on.
        record.ellipse = arc.ellipseRead ? arc.ellipse : record.bbox;
        record.points = arcOutline(record.ellipse, arc.start, arc.stop);
        break;
    case 1: {
        ObjPoint centre;
        quint32 inner = 0;
        quint32 outer = 0;
        if (readDonut(toc, tableStart, tableEnd, row, centre, inner, outer) && outer != 0)
            record.points = donutOutline(centre, inner, outer);
        break;
    }
    case 3: record.points = ellipseOutline(record.bbox); break;
    default: break; // dots and rectangles have no outline
    }
    // Marks the outline as worked out here rather than read from the file; a record left without
    // points keeps its point source.
    if (!record.points.isEmpty())
        record.pointSource = PointSource::Computed;
}

} // namespace oa
