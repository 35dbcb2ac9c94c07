/*
 * Turns decoded database records back into the records the writer takes. toWriteShape converts one
 * shape at a time, while toWriteDesign copies the connectivity, instances and properties of a
 * whole database. References become positions in the output lists, with -1 for none, so nets and
 * terms are copied before the pins and instance terminals that look them up, and instances before
 * the terminals that are checked against their count.
 */
#include "oawriteconvert.h"

#include "oadatabase.h"
#include "oawriteshapes.h"

#include <QHash>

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
    // Reverses shapeTypeCode by trying each kind in turn. Only kinds 0 through Donut are tried, so
    // one numbered after Donut would not be found.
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
    // Clears what an earlier shape left in out. An unsupported subtype has already returned by now
    // and leaves out untouched.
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
        // An unknown font gives -1, which becomes code 0, euroStyle.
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
            // With points 0 and 10 at x 140 and 60, the centre x is 100 and the radius 40; point
            // 21 at x 110 gives a hole radius of 10. The sum is made in 64 bits because two qint32
            // values can overflow. Any other point count leaves the centre and radii at their
            // defaults, and the shape still converts.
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

namespace oa {

namespace {

qint32 positionOf(const QHash<quint32, qint32>& byIndex, quint32 index)
{
    return byIndex.value(index, -1);
}

// A decoded property value back in the writer's fields; false for types the
// writer does not store.
bool toWriteValue(const PropRecord& p, WritePropRecord& out)
{
    out.valueType = p.subType;
    switch (p.subType) {
    case WritePropType::Integer: out.intValue = p.value.toInt(); return true;
    case WritePropType::Double: out.doubleValue = p.value.toDouble(); return true;
    case WritePropType::Boolean: out.boolValue = p.value == QLatin1String("true"); return true;
    case WritePropType::String:
        // Drops the first and last character without looking at them, so a five-character value
        // keeps its middle three; one shorter than two characters becomes empty.
        out.stringValue = p.value.size() >= 2 ? p.value.mid(1, p.value.size() - 2) : QString();
        return true;
    default: return false;
    }
}

} // namespace

// Expects instances to be empty on entry, because the inst of an instance terminal is used
// directly as a position in it.
void toWriteDesign(const OaDatabase& db, QList<WriteInstRecord>& instances, WriteConnectivity& c)
{
    QHash<quint32, qint32> netAt, termAt;
    for (const NetRecord& n : db.nets()) {
        netAt.insert(n.index, qint32(c.nets.size()));
        c.nets.append({n.name, n.subType, n.sigType, quint8(n.isGlobal)});
    }
    for (const TermRecord& t : db.terms()) {
        termAt.insert(t.index, qint32(c.terms.size()));
        c.terms.append({t.name, t.subType, t.termType, -1});
    }
    // A pin's reference is one below the term index that termAt is keyed by, and kNoRef has to be
    // tested before the one is added. A term missing from the map also gives -1.
    for (const PinRecord& p : db.pins())
        c.pins.append({p.name, p.term == kNoRef ? -1 : positionOf(termAt, p.term + 1)});
    // Indexed by the decoded subtype, 0 to 3; the check in the loop makes a higher one a scalar
    // instance.
    static const quint8 kKindOfSubType[] = {WriteInstKind::Array, WriteInstKind::Scalar, WriteInstKind::Vector,
        WriteInstKind::VectorBit};
    for (const InstRecord& i : db.instances()) {
        WriteInstRecord w;
        w.kind = i.subType < 4 ? kKindOfSubType[i.subType] : WriteInstKind::Scalar;
        w.name = w.baseName = i.name;
        w.origin = i.origin;
        w.orientation = i.orientation & 7;
        w.library = i.libName;
        w.cell = i.cellName;
        w.view = i.viewName;
        w.dx = i.dx;
        w.dy = i.dy;
        w.rows = qint32(i.rows);
        w.columns = qint32(i.cols);
        w.bitFrom = i.vectorStart;
        w.bitTo = i.vectorStop;
        w.bit = qMax(i.vectorBit, 0);
        instances.append(w);
    }
    for (const InstTermRecord& it : db.instTerms()) {
        const qint32 inst = it.inst < quint32(instances.size()) ? qint32(it.inst) : -1;
        const qint32 net = it.net == kNoRef ? -1 : positionOf(netAt, it.net);
        c.instTerms.append({inst, net, it.term == kNoRef ? -1 : qint32(it.term)});
    }
    for (const PropRecord& p : db.props()) {
        WritePropRecord w;
        w.name = p.name;
        // A property of a type the writer does not store is dropped, so positions in c.props can
        // differ from those in db.props().
        if (!toWriteValue(p, w))
            continue;
        w.ownerKind = p.ownerType == kNoRef ? -1 : qint32(p.ownerType);
        w.ownerIndex = p.ownerIndex == kNoRef ? -1 : qint32(p.ownerIndex) + 1;
        c.props.append(w);
    }
}

} // namespace oa
