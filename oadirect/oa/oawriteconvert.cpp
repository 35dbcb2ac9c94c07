#include "oawriteconvert.h"

#include "oawriteshapes.h"

#include <iterator>

namespace oa {

namespace {

constexpr const char* kFontNames[] = {
    "euroStyle", "gothic", "math", "roman", "script", "stick", "fixed", "swedish", "milSpec"};

} // namespace

int writeKindOfSubType(quint8 subType)
{
    if (subType == 6) // a path segment is stored as a path
        return WriteShapeKind::Path;
    for (quint8 kind = 0; kind <= WriteShapeKind::Donut; ++kind) {
        if (shapeTypeCode(kind) == subType)
            return kind;
    }
    return -1;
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
