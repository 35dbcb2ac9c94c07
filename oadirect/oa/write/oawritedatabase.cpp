#include "oawritedatabase.h"

#include "oaerror.h"
#include "oawritedesign.h"
#include "oawriteimage.h"
#include "oawriteshapes.h"

#include <QDateTime>

#include <new>
#include <optional>
#include <utility>

namespace oa {

namespace {

constexpr qint32 kPropertyOwner = 0;
constexpr qint32 kInstanceOwner = 18;
constexpr qint32 kShapeOwner = 26;

// "what refers to a missing thing", or empty when `index` is none (negative)
// or names one of `count` records.
QString danglingReference(const char* what, qsizetype i, const char* target, qint64 index, qsizetype count)
{
    if (index < 0 || index < count)
        return {};
    return QStringLiteral("%1 %2 refers to missing %3 %4 (the design has %5)")
        .arg(QLatin1String(what))
        .arg(i)
        .arg(QLatin1String(target))
        .arg(index)
        .arg(count);
}

// Properties owned by properties (whose owner indices are in range): each
// owner is hierarchical, and following owners always leads out of the
// properties. A cycle would be written as properties that no reader lists.
QString checkPropertyOwners(const QList<WritePropRecord>& props)
{
    enum Mark : quint8 { Unseen, InChain, LeadsOut };
    QList<Mark> marks(props.size(), Unseen);
    QList<qsizetype> chain;
    for (qsizetype start = 0; start < props.size(); ++start) {
        chain.clear();
        for (qsizetype i = start; marks[i] != LeadsOut && props[i].ownerKind == kPropertyOwner;) {
            if (marks[i] == InChain)
                return QStringLiteral("property %1 (\"%2\") owns itself through its owners").arg(i).arg(props[i].name);
            marks[i] = InChain;
            chain.append(i);
            const qsizetype owner = props[i].ownerIndex - 1;
            if (props[owner].valueType != WritePropType::Hier)
                return QStringLiteral("property %1 (\"%2\") belongs to property %3 (\"%4\"), which is not hierarchical")
                    .arg(QString::number(i), props[i].name, QString::number(owner), props[owner].name);
            i = owner;
        }
        for (qsizetype i : chain)
            marks[i] = LeadsOut;
    }
    return {};
}

// A shape's net or pin that is not there, as its message; empty when none.
QString danglingShapeReference(qsizetype i, const WriteShapeRecord& s, const WriteConnectivity& c)
{
    const QString error = danglingReference("shape", i, "net", s.netIndex, c.nets.size());
    return error.isEmpty() ? danglingReference("shape", i, "pin", s.pinIndex, c.pins.size()) : error;
}

// References between the records but for the shapes' (checked with their
// values): terminals to nets, pins to terminals, instance terminals to
// instances and nets, properties to their instance or shape (1-based). A
// dangling one would be written as a link to nothing, or to some other object.
QString checkReferences(qsizetype shapeCount, const QList<WriteInstRecord>& instances, const WriteConnectivity& c)
{
    const qsizetype nets = c.nets.size();
    QString error;
    for (qsizetype i = 0; i < c.terms.size() && error.isEmpty(); ++i)
        error = danglingReference("terminal", i, "net", c.terms[i].netIndex, nets);
    for (qsizetype i = 0; i < c.pins.size() && error.isEmpty(); ++i)
        error = danglingReference("pin", i, "terminal", c.pins[i].termIndex, c.terms.size());
    for (qsizetype i = 0; i < c.instTerms.size() && error.isEmpty(); ++i) {
        if (c.instTerms[i].kind > 3)
            return QStringLiteral("instance terminal %1 has kind %2, which cannot be stored (0 to 3)")
                .arg(i)
                .arg(c.instTerms[i].kind);
        error = danglingReference("instance terminal", i, "instance", c.instTerms[i].instIndex, instances.size());
        if (error.isEmpty())
            error = danglingReference("instance terminal", i, "net", c.instTerms[i].netIndex, nets);
    }
    for (qsizetype i = 0; i < c.props.size() && error.isEmpty(); ++i) {
        const WritePropRecord& p = c.props[i];
        const qsizetype owners = p.ownerKind == kInstanceOwner ? instances.size()
            : p.ownerKind == kShapeOwner                       ? shapeCount
            : p.ownerKind == kPropertyOwner                    ? c.props.size()
                                                               : -1;
        // Owner indices count from 1; other owner kinds pass as given.
        if (owners >= 0 && (p.ownerIndex < 1 || p.ownerIndex > owners))
            error = QStringLiteral("property %1 (\"%2\") refers to missing %3 %4 (the design has %5)")
                        .arg(QString::number(i), p.name,
                            QLatin1String(p.ownerKind == kInstanceOwner ? "instance"
                                    : p.ownerKind == kShapeOwner        ? "shape"
                                                                        : "property"),
                            QString::number(p.ownerIndex), QString::number(owners));
    }
    return error.isEmpty() ? checkPropertyOwners(c.props) : error;
}

// What keeps shape `i` from being stored, as its message; empty when
// nothing does. (A layer is stored as its number + 1, a purpose as its
// number + 21.)
QString shapeFaultMessage(qsizetype i, const WriteShapeRecord& s)
{
    auto refuse = [i](const char* what, qint64 value, const char* range) {
        return QStringLiteral("shape %1 has %2 %3, which cannot be stored (%4)")
            .arg(i)
            .arg(QLatin1String(what))
            .arg(value)
            .arg(QLatin1String(range));
    };
    switch (shapeFault(s)) {
    case ShapeFault::None:
        return {};
    case ShapeFault::TooFewPoints:
        return QStringLiteral("path/polygon shape needs >= 2 points");
    case ShapeFault::Kind:
        return refuse("kind", s.kind, "0 to 9");
    case ShapeFault::Layer:
        return refuse("layer", s.layer, "layers are 0 and above");
    case ShapeFault::Purpose:
        return refuse("purpose", s.purpose, "purposes are -20 and above");
    case ShapeFault::PathWidth:
        return refuse("path width", s.width, "0 and above");
    case ShapeFault::PathStyle:
        return refuse("path style", s.pathStyle, "0 to 3");
    case ShapeFault::Alignment:
        return refuse("text alignment", s.alignment, "0 to 8");
    case ShapeFault::Orientation:
        return refuse("orientation", s.orientation, "0 to 7");
    case ShapeFault::Font:
        return refuse("font", s.font, "0 to 8");
    }
    return {};
}

QString checkInstanceValues(qsizetype i, const WriteInstRecord& inst)
{
    auto refuse = [&](const char* what, qint64 value, const char* range) {
        return QStringLiteral("instance %1 (\"%2\") has %3 %4, which cannot be stored (%5)")
            .arg(QString::number(i), inst.name, QLatin1String(what), QString::number(value), QLatin1String(range));
    };
    if (inst.kind > WriteInstKind::VectorBit)
        return refuse("kind", inst.kind, "0 to 3");
    if (inst.orientation > 7)
        return refuse("orientation", inst.orientation, "0 to 7");
    if (inst.kind == WriteInstKind::Array && inst.rows < 1)
        return refuse("rows", inst.rows, "1 and above");
    if (inst.kind == WriteInstKind::Array && inst.columns < 1)
        return refuse("columns", inst.columns, "1 and above");
    if (inst.bit < 0)
        return refuse("bit", inst.bit, "0 and above");
    return {};
}

// The first input the writer cannot store, as its message; empty when none.
// The shapes are checked in the pass that gathers them: their compact boxes
// into `boxes`, and from the first shape that does not qualify on, all of
// them into `general`. Their references are found in the same pass as their
// values and reported after the other values.
QString checkInput(const QList<WriteShapeRecord>& shapes, const QList<WriteInstRecord>& instances,
    const WriteConnectivity& connectivity, bool checkBoundaries, CompactBoxes& boxes,
    std::optional<GeneralShapes>& general)
{
    const ShapeInputCheck start{connectivity.nets.size(), connectivity.pins.size()};
    ShapeInputCheck check = start;
    boxes = CompactBoxes::of(shapes, &check);
    if (boxes.size() < shapes.size() && check.firstFaulty < 0) {
        check = start;
        general.emplace(shapes, &check);
    }
    if (check.firstFaulty >= 0)
        return shapeFaultMessage(check.firstFaulty, shapes[check.firstFaulty]);
    for (qsizetype i = 0; i < instances.size(); ++i) {
        const WriteInstRecord& inst = instances[i];
        if (inst.library.isEmpty() || inst.cell.isEmpty() || inst.view.isEmpty())
            return QStringLiteral("instance needs a lib/cell/view master reference");
        if (QString error = checkInstanceValues(i, inst); !error.isEmpty())
            return error;
    }
    if (checkBoundaries) {
        for (const QList<ObjPoint>& b : connectivity.boundaries) {
            if (b.size() < 3)
                return QStringLiteral("PR boundary polygon needs >= 3 points");
        }
    }
    return check.firstDangling < 0
        ? checkReferences(shapes.size(), instances, connectivity)
        : danglingShapeReference(check.firstDangling, shapes[check.firstDangling], connectivity);
}

// Runs one save, turning everything thrown inside into the error text.
template <typename Save>
bool guarded(QString& error, Save save)
{
    try {
        return save();
    } catch (const OaError& e) {
        error = e.message();
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("out of memory while writing the database");
    }
    return false;
}

} // namespace

qint64 OaWriteDatabase::saveTime() const
{
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

bool OaWriteDatabase::save(const QString& path, const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, bool checkBoundaries)
{
    m_error.clear();
    return guarded(m_error, [&] {
        // Boxes that take the compact tables (the compact file on one pair),
        // or else the general shapes' rows, are gathered in the pass that
        // checks the shapes.
        CompactBoxes boxes(0);
        std::optional<GeneralShapes> general;
        m_error = checkInput(shapes, instances, connectivity, checkBoundaries, boxes, general);
        if (!m_error.isEmpty())
            return false;
        if (instances.isEmpty() && connectivity.isEmpty() && boxes.qualifies() && boxes.pairs().size() == 1)
            return writeDesignFile(path, cellName, std::move(boxes), m_error, compress, saveTime());
        const QByteArray image = buildGeneralDesignImage(
            cellName, shapes, instances, connectivity, boxes, general ? &*general : nullptr, saveTime(), compress);
        // The rows are of no more use: their memory is not held while the
        // file is written and synced.
        general.reset();
        return saveDesignImage(path, image, m_error);
    });
}

bool OaWriteDatabase::saveBoxes(const QString& path, const QString& cellName, CompactBoxes boxes)
{
    m_error.clear();
    return guarded(
        m_error, [&] { return writeDesignFile(path, cellName, std::move(boxes), m_error, compress, saveTime()); });
}

bool OaWriteDatabase::saveLayoutDesignWithShapes(const QString& path, const QString& cellName,
    const QList<WriteShapeRecord>& shapes, const QList<WriteInstRecord>& instances,
    const WriteConnectivity& connectivity)
{
    return save(path, cellName, shapes, instances, connectivity, true);
}

bool OaWriteDatabase::saveLayoutDesignWithShapes(const QString& path, const QString& cellName,
    const QList<WriteShapeRecord>& shapes, const QList<WriteInstRecord>& instances)
{
    return save(path, cellName, shapes, instances, WriteConnectivity{}, false);
}

bool OaWriteDatabase::saveLayoutDesignWithShapes(
    const QString& path, const QString& cellName, const QList<WriteShapeRecord>& shapes)
{
    return save(path, cellName, shapes, {}, WriteConnectivity{}, false);
}

bool OaWriteDatabase::saveLayoutDesignWithBoxes(const QString& path, const QString& cellName, quint32 layer,
    quint32 purpose, const QList<WriteBoxRecord>& boxes)
{
    CompactBoxes compact(boxes.size());
    for (const WriteBoxRecord& b : boxes)
        compact.add(qint32(layer), qint32(purpose), {b.x1, b.y1, b.x2, b.y2}, CompactBoxes::kBoxType);
    return saveBoxes(path, cellName, std::move(compact));
}

bool OaWriteDatabase::saveEmptyLayoutDesign(const QString& path, const QString& cellName)
{
    return saveBoxes(path, cellName, CompactBoxes(0));
}

} // namespace oa
