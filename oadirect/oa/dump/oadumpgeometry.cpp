// Dump sections of instances and shapes: one line per placed instance and one
// per shape, in the stored order of their lists.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace oa {

namespace {

// All ones stands for "no value" in the vector fields below, and it is also the one index for
// which d + 1 would wrap round to 0.
constexpr quint32 kNone = 0xFFFFFFFFu;

// The codes run down one column of anchor points after another: code / 3 picks left, center or
// right, and code % 3 picks upper, center or lower. Code 5 gives 1 and 2, so "lower-center". Codes
// above 8 lie past the table and read as "unknown".
QString alignmentName(quint8 code)
{
    static const char* const names[] = {"upper-left", "center-left", "lower-left", "upper-center", "center-center",
        "lower-center", "upper-right", "center-right", "lower-right"};
    return code <= 8 ? QString::fromLatin1(names[code]) : QStringLiteral("unknown");
}

// The name of a vector-instance definition an instance refers to: the first
// definition numbered d + 1 or d, else the one at position d - 1; empty when
// none is found.
class VectorDefNames {
public:
    // Keeps a reference to the list, not a copy, so the list must outlive this object and stay
    // unchanged while it is in use. Of several definitions with the same number, the index holds
    // the first.
    explicit VectorDefNames(const QList<VectorInstDefRecord>& defs)
        : m_defs(defs), m_byIndex(defs, [](const VectorInstDefRecord& def) { return def.index; })
    {
    }
    QString at(quint32 d) const
    {
        // Without this test all ones would wrap to 0 and could match a definition numbered 0.
        const qsizetype plusOne = d == kNone ? -1 : m_byIndex.find(d + 1);
        const qsizetype same = m_byIndex.find(d);
        // When both numbers exist, the definition earlier in the list wins, whichever number it
        // has. With definitions numbered 1, 2 in that order and d = 1, plusOne is 1 and same is 0,
        // so the definition numbered 1 is taken.
        const qsizetype first = plusOne < 0 ? same : same < 0 ? plusOne : std::min(plusOne, same);
        // A match by number ends the search even if that definition has no name; the position is
        // not tried then.
        if (first >= 0)
            return m_defs[first].name;
        // Reached only when neither number exists. With three definitions numbered 10, 11, 12 and
        // d = 2, this gives the second one. The lower bound keeps d - 1 from wrapping at 0.
        if (d >= 1 && d <= quint64(m_defs.size()))
            return m_defs[d - 1].name;
        return QString();
    }

private:
    const QList<VectorInstDefRecord>& m_defs;
    FirstPositionIndex m_byIndex;
};

// " <word> def=\"<name>\"" with the definition's name, else " <word> defIndex=<d>".
void writeVectorDef(QTextStream& out, const char* word, const VectorDefNames& names, quint32 def)
{
    // An empty result covers both a missing definition and one without a name; the raw index is
    // printed so that the reference is not lost.
    const QString name = names.at(def);
    if (name.isEmpty())
        out << ' ' << word << " defIndex=" << def;
    else
        out << ' ' << word << " def=\"" << escapedText(name) << '"';
}

void writeVectorParts(QTextStream& out, const InstanceView& inst, const VectorDefNames& names)
{
    // The casts turn a -1 into all ones, so the comparisons with kNone below catch it.
    const quint32 def = quint32(inst.vectorDefIndex());
    const quint32 start = quint32(inst.vectorStart());
    const quint32 stop = quint32(inst.vectorStop());
    auto bound = [](quint32 v) { return v == kNone ? QStringLiteral("?") : QString::number(v); };
    // Sub type 2 is written as a range of bits and sub type 3 as a single bit; other sub types add
    // nothing to the line.
    if (inst.subType() == 2) {
        if (def != kNone)
            writeVectorDef(out, "vector", names, def);
        // One known bound is enough to write the range, with "?" for the other: start 0 without a
        // stop gives " [0:?]".
        if (start != kNone || stop != kNone)
            out << " [" << bound(start) << ':' << bound(stop) << ']';
    } else if (inst.subType() == 3) {
        const quint32 bit = quint32(inst.vectorBit());
        if (def != kNone)
            writeVectorDef(out, "vectorBit", names, def);
        if (bit != kNone)
            out << " bit=" << bit;
    }
}

void writeInstLine(QTextStream& out, const InstanceView& inst, const VectorDefNames& names)
{
    out << "inst " << escapedText(inst.name()) << " at " << inst.origin().x << ',' << inst.origin().y << " ("
        << orientDumpName(inst.orientation()) << ')';
    // The master is written only when all three names are there, so a lib/cell/view path has no
    // blank part.
    if (!inst.libName().isEmpty() && !inst.cellName().isEmpty() && !inst.viewName().isEmpty())
        out << " to " << escapedText(inst.libName()) << '/' << escapedText(inst.cellName()) << '/'
            << escapedText(inst.viewName());
    out << ' ' << instSubTypeName(inst.subType());
    // Array figures and vector parts exclude each other: an array is not asked for its vector
    // fields.
    if (inst.isArray())
        out << " cols=" << inst.cols() << " rows=" << inst.rows() << " dx=" << inst.dx() << " dy=" << inst.dy();
    else
        writeVectorParts(out, inst, names);
    out << '\n';
}

void writeViaLine(QTextStream& out, const ViaRecord& via)
{
    out << "via " << escapedText(via.name) << " at " << via.origin.x << ',' << via.origin.y << " ("
        << orientDumpName(via.orientation) << ") header " << via.headerIndex;
    // After a decode error the definition part is left out, but the line is still ended so that
    // the error line from dumpViaSection starts on its own line.
    if (!via.decodeError.isEmpty()) {
        out << '\n';
        return;
    }
    if (via.subType == 0) {
        out << " standard " << escapedText(via.viaDefName);
        if (via.hasParams)
            out << " parameters " << via.paramIndex;
    } else {
        out << " custom " << escapedText(via.libName) << '/' << escapedText(via.cellName) << '/'
            << escapedText(via.viewName);
    }
    out << '\n';
}

void writeTextParts(QTextStream& out, const ShapeView& shape)
{
    out << ", value: \"" << escapedText(shape.text()) << "\", height " << shape.height() << ", position ("
        << shape.origin().x << ',' << shape.origin().y << "), alignment " << alignmentName(shape.alignment());
    // The font and the three flags are written for sub type 9 only; the other text sub type, 10,
    // ends after its alignment.
    if (shape.subType() != 9)
        return;
    out << " font '" << escapedText(shape.font()) << '\'';
    if (shape.overbar())
        out << " overbar";
    if (shape.visible())
        out << " visible";
    if (shape.drafting())
        out << " drafting";
}

// What a design's shape is connected to: its pin (and the pin's terminal),
// its net, or, without a net, its route.
void writeConnectivityParts(DumpContext& ctx, const ShapeView& shape)
{
    QTextStream& out = ctx.out;
    if (shape.pin() != -1) {
        const quint32 p = quint32(shape.pin());
        const PinRecord* pin = ctx.pin(p);
        // A pin that is not found and a pin without a name look the same here: both show the
        // reference number as stored, with no 1 added.
        if (pin && !pin->name.isEmpty())
            out << ", connected to pin \"" << escapedText(pin->name) << '"';
        else
            out << ", connected to pin #" << p;
        if (pin && pin->term != kNoRef) {
            const QString term = ctx.termName(pin->term);
            if (!term.isEmpty())
                out << " term \"" << escapedText(term) << '"';
        }
    }
    // Tested apart from the pin, so one shape can show both a pin and a net.
    if (shape.net() != -1) {
        const QString net = ctx.netName(quint32(shape.net()));
        if (net.isEmpty())
            out << ", on net #" << quint32(shape.net());
        else
            out << ", on net \"" << escapedText(net) << '"';
    } else if (shape.route() != -1) {
        out << ", on route #" << quint32(shape.route());
    }
}

void writeShapeLine(DumpContext& ctx, const ShapeView& shape)
{
    QTextStream& out = ctx.out;
    const ObjBox& b = shape.bbox();
    // Shapes are counted from 0 but shown from 1: index 4 prints as "shape #5". Widening before
    // the addition keeps the largest 32-bit index from wrapping.
    out << "shape #" << qint64(shape.index()) + 1 << ' ' << shapeSubTypeName(shape.subType()) << " ((" << b.x1 << ','
        << b.y1 << ") (" << b.x2 << ',' << b.y2 << "))";
    // A reserved purpose is shown as -1 in place of its number.
    if (shape.hasLpp())
        out << " on " << shape.layer() << '/'
            << (shape.reservedPurpose() ? QStringLiteral("-1") : QString::number(shape.purpose()));
    if (ctx.db.databaseId == DbType::Design)
        writeConnectivityParts(ctx, shape);
    // Text shapes get their text fields here and no point list, even if they have points.
    if (shape.subType() == 9 || shape.subType() == 10) {
        writeTextParts(out, shape);
    } else if (!shape.points().isEmpty()) {
        out << ", pointArray(";
        for (const ObjPoint& p : shape.points())
            out << " (" << p.x << ',' << p.y << ')';
        out << " )";
        // Geometry the file did not hold is never passed off as stored.
        if (shape.pointSource() == PointSource::FromBox)
            out << " made from its box";
    }
    // The line must end before the error is written, or the two would run together.
    out << '\n';
    if (!shape.decodeError().isEmpty())
        ctx.errorLine(QStringLiteral("shape #%1").arg(qint64(shape.index()) + 1), shape.decodeError());
}

} // namespace

// Calls none of the decode functions of ctx, so the instance and vector definition lists must be
// filled beforehand, as dumpOneSection does.
void dumpInstanceSection(DumpContext& ctx)
{
    const InstanceList& instances = ctx.db.instances;
    if (instances.isEmpty())
        return;
    ctx.separator();
    ctx.out << "InstHeader + Inst : " << instances.size() << " instances\n";
    // Built once for the whole section, so each instance costs hash lookups and not a scan of the
    // definitions.
    const VectorDefNames names(ctx.db.tables.vectorInstDefs);
    for (const InstanceView inst : instances) {
        writeInstLine(ctx.out, inst, names);
        if (!inst.decodeError().isEmpty())
            ctx.errorLine(QStringLiteral("instance \"%1\"").arg(inst.name()), inst.decodeError());
    }
}

void dumpViaSection(DumpContext& ctx)
{
    const QList<ViaRecord>& vias = ctx.db.vias;
    if (vias.isEmpty())
        return;
    ctx.separator();
    ctx.out << "Via : " << vias.size() << " vias\n";
    for (const ViaRecord& via : vias) {
        writeViaLine(ctx.out, via);
        // Follows the via's own line, which for such a via stops after the header index.
        if (!via.decodeError.isEmpty())
            ctx.errorLine(QStringLiteral("via \"%1\"").arg(via.name), via.decodeError);
    }
}

void dumpShapeSection(DumpContext& ctx)
{
    const ShapeList& shapes = ctx.db.shapes;
    if (shapes.isEmpty())
        return;
    ctx.separator();
    ctx.out << "Shape : " << shapes.size() << " shapes (DBU)\n";
    // A design's shape properties, by the shape they belong to, go under it.
    constexpr quint32 kShapeTableType = 26;
    const bool design = ctx.db.databaseId == DbType::Design;
    const QList<PropRecord>& props = ctx.db.tables.props;
    // Holds positions in props, not copies of the records. They are appended in table order, so
    // each shape's properties print in that order.
    QHash<quint32, QList<qsizetype>> propsByShape;
    if (design)
        for (qsizetype i = 0; i < props.size(); ++i)
            if (props[i].ownerType == kShapeTableType && props[i].ownerIndex != kNoRef)
                propsByShape[props[i].ownerIndex].append(i);
    auto writeProps = [&](const QList<qsizetype>& owned) {
        for (qsizetype i : owned)
            appendPropLine(ctx.out, props[i], ctx.db.tables.texts, 2);
    };
    QSet<quint32> shown;
    for (const ShapeView shape : shapes) {
        writeShapeLine(ctx, shape);
        // A shape with index -1 has no number that a property could refer to, so it is treated as
        // having none.
        const auto owned = shape.index() == -1 ? propsByShape.cend() : propsByShape.constFind(quint32(shape.index()));
        if (owned != propsByShape.cend()) {
            writeProps(*owned);
            shown.insert(quint32(shape.index()));
        }
    }
    // Properties of shapes that were not decoded, by ascending shape.
    QList<quint32> owners = propsByShape.keys();
    // QHash returns its keys in no particular order; sorting makes the output repeatable.
    std::sort(owners.begin(), owners.end());
    for (quint32 owner : owners) {
        if (shown.contains(owner))
            continue;
        // Uses the same count from 1 as writeShapeLine. If shape 1 has properties but only shapes
        // 0 and 2 are in the list, they appear under "shape #2 (geometry not shown)".
        ctx.out << "shape #" << quint64(owner) + 1 << " (geometry not shown)\n";
        writeProps(propsByShape.value(owner));
    }
}

} // namespace oa
