#include "oawriteconvert.h"

#include "oadatabase.h"
#include "oatypecodes.h"
#include "oawriteshapes.h"

#include <QHash>

#include <algorithm>

namespace oa {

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

bool toWriteShape(const ShapeView& in, WriteShapeRecord& out)
{
    const int kind = writeKindOfSubType(in.subType());
    if (kind < 0)
        return false;
    out = WriteShapeRecord{};
    out.kind = quint8(kind);
    out.layer = qint32(in.layer());
    out.purpose = purposeNumber(in.fields());
    out.bbox = in.bbox();
    switch (kind) {
    case WriteShapeKind::Path:
        out.points = in.points().toList();
        out.width = qint32(in.width());
        out.pathStyle = in.pathStyle();
        out.beginExt = in.beginExt();
        out.endExt = in.endExt();
        break;
    case WriteShapeKind::Polygon:
    case WriteShapeKind::Line:
        out.points = in.points().toList();
        break;
    case WriteShapeKind::Text:
    case WriteShapeKind::EvalText:
        out.text = in.text();
        out.origin = in.origin();
        out.height = in.height();
        out.alignment = in.alignment();
        out.orientation = in.orientation();
        out.font = quint8(qMax(0, fontCodeOf(in.font())));
        out.overbar = in.overbar();
        out.visible = in.visible();
        out.drafting = in.drafting();
        break;
    case WriteShapeKind::Arc:
        out.bbox = in.ellipse(); // the writer stores an arc by its ellipse
        out.startAngle = in.startAngle();
        out.stopAngle = in.stopAngle();
        break;
    case WriteShapeKind::Donut:
        // The outline: the outer ring from point 0 (angle 0) through point 10
        // (angle pi), the inner ring back to point 21 (angle 0).
        if (const PointSpan points = in.points(); points.size() == 42) {
            const ObjPoint& outer0 = points[0];
            const qint32 cx = qint32((qint64(outer0.x) + points[10].x) / 2);
            out.center = {cx, outer0.y};
            out.radius = outer0.x - cx;
            out.holeRadius = points[21].x - cx;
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
// writer does not store. Doubles come from their text, as the reader prints
// them; application values' bytes as Latin-1 text between quotes.
bool toWriteValue(const OaDatabase& db, const PropRecord& p, WritePropRecord& out)
{
    out.valueType = p.subType;
    const QString& value = db.text(p.value);
    switch (p.subType) {
    case WritePropType::Integer: out.intValue = value.toInt(); return true;
    case WritePropType::Double: out.doubleValue = value.toDouble(); return true;
    case WritePropType::Boolean: out.boolValue = value == QLatin1String("true"); return true;
    case WritePropType::String:
        out.stringValue = value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
        return true;
    case WritePropType::App:
        out.appType = db.text(p.appType);
        out.appValue = value.mid(1, value.size() - 2).toLatin1();
        return true;
    case WritePropType::Hier: return true;
    default: return false;
    }
}

constexpr quint32 kPropTableType = 0;
constexpr quint32 kPropertyOwnerType = 0;
constexpr quint32 kInstanceOwnerType = 18;
constexpr quint32 kShapeOwnerType = 26;
constexpr quint32 kOccurrenceTableType = 23;
constexpr quint32 kBlockTableType = 61;
constexpr quint32 kModuleTableType = 62;

// Whether a table of `type` holds no more than the top module, block or
// occurrence that every design file the writer makes holds (its data.dm
// files among them).
bool holdsOnlyTheTop(const OaDatabase& db, quint32 type)
{
    if (db.databaseId() != DbType::Design)
        return false;
    switch (type) {
    case kOccurrenceTableType: return db.occurrences().size() <= 1;
    case kBlockTableType: return db.blocks().size() <= 1;
    case kModuleTableType: return db.modules().size() <= 1;
    default: return false;
    }
}

bool holdsUndecodableBytes(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return undecodableByte(c) >= 0; });
}

// A property's value as the writer stores it, when its text gives the stored
// value back exactly; the reason otherwise.
QString toExactWriteValue(const OaDatabase& db, const PropRecord& p, WritePropRecord& out)
{
    out.valueType = p.subType;
    switch (p.subType) {
    case WritePropType::Integer:
    case WritePropType::String:
    case WritePropType::Boolean:
        toWriteValue(db, p, out);
        if (holdsUndecodableBytes(out.stringValue))
            return QStringLiteral("its text holds bytes that are not UTF-8");
        return {};
    case WritePropType::App:
        toWriteValue(db, p, out);
        if (holdsUndecodableBytes(out.appType))
            return QStringLiteral("its type name holds bytes that are not UTF-8");
        return {};
    case WritePropType::Hier: return {};
    default:
        return QStringLiteral("its %1 value would not be written back the same")
            .arg(propSubTypeName(p.subType).isEmpty() ? QStringLiteral("type %1").arg(p.subType)
                                                      : propSubTypeName(p.subType));
    }
}

// Rows as the file numbers them -> positions in the records written.
struct RowPositions {
    QHash<quint32, qint32> net, term, pin, shape, inst;
};

// Nets, terminals and pins.
void convertConnectivity(const OaDatabase& db, WriteDesignRecords& out, RowPositions& at)
{
    WriteConnectivity& c = out.connectivity;
    for (const NetRecord& n : db.nets()) {
        at.net.insert(n.index, qint32(c.nets.size()));
        c.nets.append({db.text(n.name), n.subType, n.sigType, quint8(n.isGlobal)});
    }
    // A terminal's net is the net that names it as its first terminal.
    QHash<quint32, qint32> netOfTerm; // terminal row -> net position
    for (const NetRecord& n : db.nets()) {
        if (n.firstTerm != kNoRef && !netOfTerm.contains(n.firstTerm))
            netOfTerm.insert(n.firstTerm, positionOf(at.net, n.index));
    }
    for (const TermRecord& t : db.terms()) {
        at.term.insert(t.index, qint32(c.terms.size()));
        c.terms.append({db.text(t.name), t.subType, t.termType, netOfTerm.value(t.index - 1, -1)});
    }
    for (const PinRecord& p : db.pins()) {
        at.pin.insert(p.index, qint32(c.pins.size()));
        c.pins.append({p.name, p.term == kNoRef ? -1 : positionOf(at.term, p.term + 1)});
    }
}

// Shapes that have a form the writer takes, with their net or pin.
void convertShapes(const OaDatabase& db, WriteDesignRecords& out, RowPositions& at)
{
    for (const ShapeView s : db.shapes()) {
        WriteShapeRecord w;
        if (!s.decodeError().isEmpty()) {
            ++out.leftOut[QStringLiteral("shapes whose geometry the reader could not decode")];
            continue;
        }
        if (s.pointSource() == PointSource::FromBox) {
            ++out.leftOut[QStringLiteral("lines whose points the reader made from their box")];
            continue;
        }
        if (!toWriteShape(s, w)) {
            ++out.leftOut[QStringLiteral("shapes of kinds the writer has no form for")];
            continue;
        }
        if (s.ownerKind() == 1)
            w.netIndex = positionOf(at.net, quint32(s.net()));
        else if (s.ownerKind() == 3)
            w.pinIndex = positionOf(at.pin, quint32(s.pin()));
        else if (s.ownerKind() == 2)
            ++out.leftOut[QStringLiteral("route memberships of shapes (the writer has no route table)")];
        at.shape.insert(quint32(s.index()), qint32(out.shapes.size()));
        out.shapes.append(w);
        out.shapeRows.append(s.index());
    }
}

// Instances, and the instance terminals that connect them.
void convertInstances(const OaDatabase& db, WriteDesignRecords& out, RowPositions& at)
{
    WriteConnectivity& c = out.connectivity;
    static const quint8 kKindOfSubType[] = {WriteInstKind::Array, WriteInstKind::Scalar, WriteInstKind::Vector,
        WriteInstKind::VectorBit};
    // Vector instances name their definition by its id (its row + 1).
    QHash<qint32, QString> vectorDefName;
    for (const VectorInstDefRecord& d : db.vectorInstDefs())
        vectorDefName.insert(qint32(d.index), d.name);
    for (const InstanceView i : db.instances()) {
        WriteInstRecord w;
        w.kind = i.subType() < 4 ? kKindOfSubType[i.subType()] : WriteInstKind::Scalar;
        w.name = i.name();
        w.baseName = vectorDefName.value(i.vectorDefIndex(), i.name());
        w.origin = i.origin();
        w.orientation = i.orientation() & 7;
        w.library = i.libName();
        w.cell = i.cellName();
        w.view = i.viewName();
        w.dx = i.dx();
        w.dy = i.dy();
        w.rows = qint32(i.rows());
        w.columns = qint32(i.cols());
        w.bitFrom = i.vectorStart();
        w.bitTo = i.vectorStop();
        w.bit = qMax(i.vectorBit(), 0);
        at.inst.insert(quint32(i.row()), qint32(out.instances.size()));
        out.instances.append(w);
    }
    for (const InstTermRecord& it : db.instTerms()) {
        const qint32 inst = it.inst == kNoRef ? -1 : positionOf(at.inst, it.inst);
        const qint32 net = it.net == kNoRef ? -1 : positionOf(at.net, it.net);
        c.instTerms.append(
            {inst, net, it.term == kNoRef ? -1 : qint32(it.term), it.subType, it.implicit, db.text(it.termName)});
    }
}

// Place-and-route boundaries; other boundaries are counted as left out.
void convertBoundaries(const OaDatabase& db, WriteDesignRecords& out)
{
    for (const BoundaryRecord& b : db.boundaries()) {
        const QList<ObjPoint> outline = boundaryPolygon(b);
        if (isPrBoundary(b) && outline.size() >= 3)
            out.connectivity.boundaries.append(outline);
        else
            ++out.leftOut[QStringLiteral("boundaries other than the place-and-route boundary")];
    }
}

// Properties of the types the writer stores whose owner is carried too: a
// member goes with its hierarchical property, a shape's or an instance's with
// its owner (found by its row: deleted instance rows are not listed).
void convertProperties(const OaDatabase& db, WriteDesignRecords& out, const RowPositions& at)
{
    WriteConnectivity& c = out.connectivity;
    const QList<PropRecord>& props = db.props();
    QHash<quint32, qsizetype> propAt; // a property's row -> its place in `props`
    for (qsizetype i = 0; i < props.size(); ++i)
        propAt.insert(props[i].index - 1, i);
    QList<WritePropRecord> values(props.size());
    enum : quint8 { Unknown, OnPath, Carried, LeftOut };
    QList<quint8> state(props.size(), Unknown);
    for (qsizetype i = 0; i < props.size(); ++i) {
        const PropRecord& p = props[i];
        values[i].name = db.text(p.name);
        const bool storable = toWriteValue(db, p, values[i])
            && (p.ownerType != kInstanceOwnerType || at.inst.contains(p.ownerIndex))
            && (p.ownerType != kShapeOwnerType || at.shape.contains(p.ownerIndex))
            && (p.ownerType != kPropertyOwnerType || propAt.contains(p.ownerIndex));
        if (!storable)
            state[i] = LeftOut;
    }
    // A member goes when its owner goes or holds no members, and so on down;
    // each chain of owners is followed once (a damaged file's cycle goes).
    QList<qsizetype> path;
    for (qsizetype start = 0; start < props.size(); ++start) {
        path.clear();
        quint8 result = Carried;
        for (qsizetype i = start;;) {
            if (state[i] != Unknown) {
                result = state[i] == OnPath ? quint8(LeftOut) : state[i];
                break;
            }
            state[i] = OnPath;
            path.append(i);
            if (props[i].ownerType != kPropertyOwnerType)
                break;
            const qsizetype owner = propAt.value(props[i].ownerIndex);
            if (props[owner].subType != WritePropType::Hier) {
                result = LeftOut;
                break;
            }
            i = owner;
        }
        for (qsizetype i : path)
            state[i] = result;
    }
    QList<qint32> position(props.size(), -1);
    for (qsizetype i = 0; i < props.size(); ++i) {
        if (state[i] != Carried) {
            ++out.leftOut[QStringLiteral("properties of types the writer has no form for, or whose owner is left out")];
            continue;
        }
        position[i] = qint32(c.props.size());
        c.props.append(values[i]);
        out.propRows.append(props[i].index - 1);
    }
    for (qsizetype i = 0; i < props.size(); ++i) {
        if (state[i] != Carried)
            continue;
        const PropRecord& p = props[i];
        WritePropRecord& w = c.props[position[i]];
        w.ownerKind = p.ownerType == kNoRef ? -1 : qint32(p.ownerType);
        // Owners count from 1 in the writer; design properties keep the index
        // their file stores.
        w.ownerIndex = p.ownerType == kShapeOwnerType ? at.shape.value(p.ownerIndex) + 1
            : p.ownerType == kInstanceOwnerType      ? at.inst.value(p.ownerIndex) + 1
            : p.ownerType == kPropertyOwnerType      ? position[propAt.value(p.ownerIndex)] + 1
            : p.ownerIndex == kNoRef                 ? -1
                                                     : qint32(p.ownerIndex) + 1;
    }
}

} // namespace

WriteDesignRecords toWriteDesign(const OaDatabase& db)
{
    WriteDesignRecords out;
    RowPositions at;
    convertConnectivity(db, out, at);
    convertShapes(db, out, at);
    convertInstances(db, out, at);
    convertBoundaries(db, out);
    convertProperties(db, out, at);
    return out;
}

bool toWriteProps(const OaDatabase& db, QList<WritePropRecord>& props, QString& error)
{
    props.clear();
    for (const ObjTable& table : db.objectTables()) {
        if (table.type != kPropTableType && !holdsOnlyTheTop(db, table.type)) {
            error = QStringLiteral("it holds a %1 table besides its properties")
                        .arg(dataTypeNameForDb(db.databaseId(), table.type));
            return false;
        }
    }
    if (const quint32 unlisted = db.unlistedPropRows()) {
        error = QStringLiteral("%1 of its property rows do not read (no name, or a value that does not decode)")
                    .arg(unlisted);
        return false;
    }
    const QList<PropRecord>& read = db.props();
    QHash<quint32, qint32> positionOf; // a record's index -> its 1-based position
    for (const PropRecord& p : read)
        positionOf.insert(p.index, qint32(positionOf.size()) + 1);
    QList<WritePropRecord> out;
    out.reserve(read.size());
    for (const PropRecord& p : read) {
        WritePropRecord w;
        w.name = db.text(p.name);
        QString problem = toExactWriteValue(db, p, w);
        if (problem.isEmpty() && holdsUndecodableBytes(w.name))
            problem = QStringLiteral("its name holds bytes that are not UTF-8");
        if (problem.isEmpty() && p.ownerType == kPropertyOwnerType) {
            // The reader lists a member only when its owner is listed too.
            w.ownerKind = 0;
            w.ownerIndex = positionOf.value(p.ownerIndex + 1, -1);
            if (w.ownerIndex < 0)
                problem = QStringLiteral("it belongs to a property the file does not list");
            else if (read[w.ownerIndex - 1].subType != WritePropType::Hier)
                problem = QStringLiteral("it belongs to a property that is not hierarchical");
        } else if (problem.isEmpty() && p.ownerType != kNoRef) {
            problem = QStringLiteral("it belongs to an object of type %1, which the file does not hold")
                          .arg(dataTypeNameForDb(db.databaseId(), p.ownerType));
        }
        if (!problem.isEmpty()) {
            error = QStringLiteral("property \"%1\": %2").arg(w.name, problem);
            return false;
        }
        out.append(w);
    }
    props = std::move(out);
    return true;
}

} // namespace oa
