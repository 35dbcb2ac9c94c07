// Dump sections of instances and shapes: one line per placed instance and one
// per shape, in the stored order of their lists.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"

namespace oa {

namespace {

// The default -1 of the vector fields in InstRecord becomes this word when cast to quint32, which
// lets one comparison find the unset ones.
constexpr quint32 kNone = 0xFFFFFFFFu;

QString alignmentName(quint8 code)
{
    // The names run column by column: code / 3 picks left, center or right, and code % 3 picks
    // upper, center or lower. Code 5 gives 1 and 2, so "lower-center". The order must stay, as the
    // stored code is the index.
    static const char* const names[] = {"upper-left", "center-left", "lower-left", "upper-center", "center-center",
        "lower-center", "upper-right", "center-right", "lower-right"};
    return code <= 8 ? QString::fromLatin1(names[code]) : QStringLiteral("unknown");
}

// Vector-instance definitions are named by the table group's definition list;
// until that is decoded the index is shown.
void writeVectorParts(QTextStream& out, const InstRecord& inst)
{
    const quint32 def = quint32(inst.vectorDefIndex);
    const quint32 start = quint32(inst.vectorStart);
    const quint32 stop = quint32(inst.vectorStop);
    // A range with one end missing is still shown: start 3 without a stop prints " [3:?]".
    auto bound = [](quint32 v) { return v == kNone ? QStringLiteral("?") : QString::number(v); };
    if (inst.subType == 2) {
        if (def == kNone && start == kNone && stop == kNone)
            return;
        if (def != kNone)
            out << " vector defIndex=" << def;
        if (start != kNone || stop != kNone)
            out << " [" << bound(start) << ':' << bound(stop) << ']';
    } else if (inst.subType == 3) {
        // Definition and bit are printed independently. Definition 2 with bit 5 gives " vectorBit
        // defIndex=2 bit=5", and without a definition only " bit=5" follows the sub type name.
        const quint32 bit = quint32(inst.vectorBit);
        if (def != kNone)
            out << " vectorBit defIndex=" << def;
        if (bit != kNone)
            out << " bit=" << bit;
    }
}

void writeInstLine(QTextStream& out, const InstRecord& inst)
{
    // orientDumpName is empty for R0 and for codes above 7, so such an instance prints empty
    // parentheses, as in "at 10,20 ()".
    out << "inst " << escapedText(inst.name) << " at " << inst.origin.x << ',' << inst.origin.y << " (" << orientDumpName(inst.orientation)
        << ')';
    // The master is shown only when all three names are known, so a path with a gap in it never
    // appears.
    if (!inst.libName.isEmpty() && !inst.cellName.isEmpty() && !inst.viewName.isEmpty())
        out << " to " << escapedText(inst.libName) << '/' << escapedText(inst.cellName) << '/'
            << escapedText(inst.viewName);
    out << ' ' << instSubTypeName(inst.subType);
    // The choice rests on isArray, not on the sub type: whenever array attributes were found they
    // are printed and the vector fields are left out.
    if (inst.isArray)
        out << " cols=" << inst.cols << " rows=" << inst.rows << " dx=" << inst.dx << " dy=" << inst.dy;
    else
        writeVectorParts(out, inst);
    out << '\n';
}

void writeTextParts(QTextStream& out, const ShapeRecord& shape)
{
    out << ", value: \"" << escapedText(shape.text) << "\", height " << shape.height << ", position (" << shape.origin.x << ','
        << shape.origin.y << "), alignment " << alignmentName(shape.alignment);
    // Both text sub types share the part above, but only sub type 9 goes on with the font and the
    // flags; 10 ends after the alignment.
    if (shape.subType != 9)
        return;
    out << " font '" << escapedText(shape.font) << '\'';
    if (shape.overbar)
        out << " overbar";
    if (shape.visible)
        out << " visible";
    if (shape.drafting)
        out << " drafting";
}

void writeShapeLine(QTextStream& out, const ShapeRecord& shape)
{
    const ObjBox& b = shape.bbox;
    // The printed number is the shape's own index counted from 1, not its position in the list.
    // Widening to 64 bits before the addition keeps a 32-bit index from overflowing.
    out << "shape #" << qint64(shape.index) + 1 << ' ' << shapeSubTypeName(shape.subType) << " ((" << b.x1 << ','
        << b.y1 << ") (" << b.x2 << ',' << b.y2 << "))";
    if (shape.hasLpp)
        out << " on " << shape.layer << '/'
            << (shape.reservedPurpose ? QStringLiteral("-1") : QString::number(shape.purpose));
    // Sub types 9 and 10 are placed by their origin, so any points they hold are not printed.
    // Other shapes without points end after the box and layer.
    if (shape.subType == 9 || shape.subType == 10) {
        writeTextParts(out, shape);
    } else if (!shape.points.isEmpty()) {
        out << ", pointArray(";
        for (const ObjPoint& p : shape.points)
            out << " (" << p.x << ',' << p.y << ')';
        out << " )";
        // Geometry the file did not hold is never passed off as stored.
        if (shape.pointSource == PointSource::FromBox)
            out << " made from its box";
    }
    out << '\n';
}

} // namespace

void dumpInstanceSection(DumpContext& ctx)
{
    const QList<InstRecord>& instances = ctx.db.instances;
    // Unlike the layer header sections, an empty list prints nothing here, not even a summary line
    // for the table.
    if (instances.isEmpty())
        return;
    ctx.separator();
    ctx.out << "InstHeader + Inst : " << instances.size() << " instances\n";
    for (const InstRecord& inst : instances)
        writeInstLine(ctx.out, inst);
}

void dumpShapeSection(DumpContext& ctx)
{
    const QList<ShapeRecord>& shapes = ctx.db.shapes;
    if (shapes.isEmpty())
        return;
    ctx.separator();
    ctx.out << "Shape : " << shapes.size() << " shapes (DBU)\n";
    for (const ShapeRecord& shape : shapes)
        writeShapeLine(ctx.out, shape);
}

} // namespace oa
