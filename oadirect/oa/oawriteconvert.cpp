#include "oawriteconvert.h"

#include <iterator>

namespace oa {

namespace {

constexpr const char* kFontNames[] = {
    "euroStyle", "gothic", "math", "roman", "script", "stick", "fixed", "swedish", "milSpec"};

} // namespace

int writeKindOfSubType(quint8 subType)
{
    switch (subType) {
    case 0:
        return WriteShapeKind::Arc;
    case 1:
        return WriteShapeKind::Donut;
    case 2:
        return WriteShapeKind::Dot;
    case 3:
        return WriteShapeKind::Ellipse;
    case 4:
        return WriteShapeKind::Line;
    case 5:
    case 6:
        return WriteShapeKind::Path;
    case 7:
        return WriteShapeKind::Polygon;
    case 8:
        return WriteShapeKind::Box;
    case 9:
        return WriteShapeKind::Text;
    case 10:
        return WriteShapeKind::EvalText;
    default:
        return -1;
    }
}

int fontCodeOf(const QString& name)
{
    for (int i = 0; i < int(std::size(kFontNames)); ++i) {
        if (name == QLatin1String(kFontNames[i]))
            return i;
    }
    return -1;
}

bool toWriteShape(const ShapeRecord& in, WriteShapeRecord& out)
{
    const int kind = writeKindOfSubType(in.subType);
    if (kind < 0)
        return false;
    out = WriteShapeRecord{};
    out.kind = quint8(kind);
    out.layer = qint32(in.layer);
    out.purpose = qint32(in.purpose);
    out.bbox = in.bbox;
    switch (kind) {
    case WriteShapeKind::Path:
        out.points = in.points;
        out.width = qint32(in.width);
        out.pathStyle = in.pathStyle;
        out.beginExt = in.beginExt;
        out.endExt = in.endExt;
        break;
    case WriteShapeKind::Polygon:
    case WriteShapeKind::Line:
        out.points = in.points;
        break;
    case WriteShapeKind::Text:
    case WriteShapeKind::EvalText:
        out.text = in.text;
        out.origin = in.origin;
        out.height = in.height;
        out.alignment = in.alignment;
        out.orientation = in.orientation;
        out.font = quint8(qMax(0, fontCodeOf(in.font)));
        break;
    case WriteShapeKind::Arc:
        out.startAngle = in.startAngle;
        out.stopAngle = in.stopAngle;
        break;
    case WriteShapeKind::Donut:
        // The outline: the outer ring from point 0 (angle 0) through point 10
        // (angle pi), the inner ring back to point 21 (angle 0).
        if (in.points.size() == 42) {
            const ObjPoint& outer0 = in.points[0];
            const qint32 cx = qint32((qint64(outer0.x) + in.points[10].x) / 2);
            out.center = {cx, outer0.y};
            out.radius = outer0.x - cx;
            out.holeRadius = in.points[21].x - cx;
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace oa
