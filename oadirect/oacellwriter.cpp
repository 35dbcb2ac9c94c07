/*
 * Gathers one layout view in memory as shape, instance and connectivity records, then hands them
 * to writeViewDesign in a single call. beginLayout has to succeed first, because figures and
 * placements arriving while nothing is open are dropped silently. It also fills two name maps,
 * through which later figures find their pin or net. Drawing calls get a partly filled record from
 * shape or instance, add their own geometry and append it. close and abandon both leave the
 * collected state empty, so nothing carries over to the next view.
 */
#include "oacellwriter.h"

#include "oadesignrecords.h"
#include "oalibfs.h"
#include "oareadercommon.h"

#include <QDir>
#include <QSet>

#include <cstdio>

using OaReaderCommon::toObjPoint;
using OaReaderCommon::toObjPoints;

namespace {

// Korvane's cap code as the writer's path style.
quint8 pathStyle(int cap)
{
    // Codes 1 and 2 trade places: cap 1 gives style 2 and cap 2 gives style 1. Zero and unknown
    // codes fall to style 0 instead of failing the save.
    return cap == 1 ? 2 : cap == 2 ? 1 : 0;
}

} // namespace

bool OaCellWriter::beginLayout(const QString& cell, const QString& view, const QString& libDir, bool withNets,
                               const QStringList& nets, const QStringList& pins, QString* error)
{
    // Whatever was collected and not closed belongs to another save.
    abandon();
    // Names reach the disk only through the library's own mapping, and never
    // lead out of it.
    const QString file = OaLibFs::saveViewFilePath(libDir, cell, view, QStringLiteral("layout.oa"), error);
    if (file.isEmpty())
        return false;
    open = true;
    cellName = cell;
    filePath = file;
    if (withNets) {
        // The loop below walks the nets, so a pin name that is not among them yields no terminal
        // or pin.
        const QSet<QString> pinNames(pins.cbegin(), pins.cend());
        for (const QString& net : nets) {
            // A repeated name must not get a second record: the map would then point at the later
            // net, and a pinned name would gain a second terminal.
            if (net.isEmpty() || netIndex.contains(net))
                continue;
            // The size before the append is the position the record is about to take. With nets A,
            // B and pin B, A is net 0 and B is net 1, while terminal 0 refers to net 1 and pin 0
            // to terminal 0.
            netIndex.insert(net, qint32(connectivity.nets.size()));
            oa::WriteNetRecord netRecord;
            netRecord.name = net;
            connectivity.nets << netRecord;
            if (!pinNames.contains(net))
                continue;
            oa::WriteTermRecord term;
            term.name = net;
            term.netIndex = netIndex.value(net);
            pinIndex.insert(net, qint32(connectivity.pins.size()));
            // The pin stores its terminal's position, so the size of terms is read before the
            // terminal is appended. Swapping these two steps would point one past it.
            connectivity.pins << oa::WritePinRecord{net, qint32(connectivity.terms.size())};
            connectivity.terms << term;
        }
    }
    if (debug)
        std::printf("oadirect: saveLayout -> %s\n", filePath.toUtf8().constData());
    return true;
}

void OaCellWriter::abandon()
{
    open = false;
    filePath.clear();
    cellName.clear();
    shapes.clear();
    instances.clear();
    connectivity = oa::WriteConnectivity();
    // Both maps hold positions in the lists just dropped, so they have to be emptied together with
    // connectivity.
    netIndex.clear();
    pinIndex.clear();
}

oa::ObjBox OaCellWriter::boxOf(const QRect& rect)
{
    // QRect keeps the two corners it was made from; right() and bottom()
    // return them as they are. Only width() and height() add Qt's one.
    return OaReaderCommon::cornerBox(rect.left(), rect.top(), rect.right(), rect.bottom());
}

// Pins are looked up before nets because beginLayout enters a pinned net in both maps, and the
// record should get just one of the two indexes. A name found in neither map gives net index -1;
// no net is created for it here.
oa::WriteShapeRecord OaCellWriter::shape(quint8 kind, int layer, int datatype, const QString& net) const
{
    oa::WriteShapeRecord record;
    record.kind = kind;
    record.layer = layer;
    // Korvane's datatype 0 is what the reader makes of the drawing purpose.
    record.purpose = datatype == 0 ? oa::WritePurpose::Drawing : datatype;
    if (!net.isEmpty()) {
        if (const auto pin = pinIndex.constFind(net); pin != pinIndex.cend())
            record.pinIndex = *pin;
        else
            record.netIndex = netIndex.value(net, -1);
    }
    return record;
}

void OaCellWriter::addBox(const QRect& rect, int layer, int datatype, const QString& net)
{
    if (!open)
        return;
    oa::WriteShapeRecord record = shape(oa::WriteShapeKind::Box, layer, datatype, net);
    record.bbox = boxOf(rect);
    shapes << record;
}

void OaCellWriter::addPolygon(const QPolygon& points, int layer, int datatype, const QString& net)
{
    if (!open || points.size() < 2)
        return;
    oa::WriteShapeRecord record = shape(oa::WriteShapeKind::Polygon, layer, datatype, net);
    record.points = toObjPoints(points);
    shapes << record;
}

// The width decides the kind of record. At zero or below the points become a Line, and both the
// width and the cap are left out.
void OaCellWriter::addPath(const QPolygon& points, int width, int layer, int datatype, int cap, const QString& net)
{
    if (!open || points.size() < 2)
        return;
    oa::WriteShapeRecord record =
        shape(width > 0 ? oa::WriteShapeKind::Path : oa::WriteShapeKind::Line, layer, datatype, net);
    record.points = toObjPoints(points);
    if (width > 0) {
        record.width = width;
        record.pathStyle = pathStyle(cap);
    }
    shapes << record;
}

void OaCellWriter::addText(int layer, int datatype, const QString& text, const QPoint& origin, int presentation,
                           const QString& transform, int height)
{
    if (!open)
        return;
    // Text has no net argument, so the empty name keeps it off nets and pins.
    oa::WriteShapeRecord record = shape(oa::WriteShapeKind::Text, layer, datatype, QString());
    record.text = text;
    record.origin = toObjPoint(origin);
    record.height = height;
    record.alignment = OaReaderCommon::textAlignment(presentation);
    record.orientation = OaReaderCommon::transToOrient(transform);
    record.bbox = OaReaderCommon::estimatedTextBox(origin, height, text, true);
    shapes << record;
}

oa::WriteInstRecord OaCellWriter::instance(quint8 kind, const QString& lib, const QString& cell, const QString& view,
                                           const QPoint& origin, const QString& transform, const QString& name) const
{
    oa::WriteInstRecord record;
    record.kind = kind;
    record.name = name;
    record.origin = toObjPoint(origin);
    record.orientation = OaReaderCommon::transToOrient(transform);
    record.library = lib;
    record.cell = cell;
    record.view = view;
    return record;
}

void OaCellWriter::addCellref(const QString& lib, const QString& cell, const QString& view, const QPoint& origin,
                              const QString& transform, const QString& name)
{
    if (open)
        instances << instance(oa::WriteInstKind::Scalar, lib, cell, view, origin, transform, name);
}

void OaCellWriter::addCellrefArray(const QString& lib, const QString& cell, const QString& view, const QPoint& origin,
                                   const QString& transform, const QString& name, int dx, int dy, int columns,
                                   int rows)
{
    if (!open)
        return;
    oa::WriteInstRecord record = instance(oa::WriteInstKind::Array, lib, cell, view, origin, transform, name);
    record.dx = dx;
    record.dy = dy;
    // Counts below one are raised to one, so 0 columns by 3 rows is stored as 1 by 3.
    record.columns = qMax(columns, 1);
    record.rows = qMax(rows, 1);
    instances << record;
}

void OaCellWriter::addCellrefVectorBit(const QString& lib, const QString& cell, const QString& view,
                                       const QPoint& origin, const QString& transform, const QString& name, int bit)
{
    if (!open)
        return;
    oa::WriteInstRecord record = instance(oa::WriteInstKind::VectorBit, lib, cell, view, origin, transform, name);
    record.baseName = name;
    record.bit = qMax(bit, 0);
    instances << record;
}

void OaCellWriter::addPrBoundary(const QPolygon& points)
{
    // A boundary goes into connectivity, not shapes, and carries no layer. Fewer than three points
    // enclose no area and are ignored.
    if (open && points.size() >= 3)
        connectivity.boundaries << toObjPoints(points);
}

// The error pointer must be valid, as both failure branches write through it without a check.
bool OaCellWriter::close(QString* error)
{
    if (!open) {
        *error = QObject::tr("no layout is open for saving");
        return false;
    }
    QString reason;
    const bool written = OaReaderCommon::writeViewDesign(filePath, cellName, shapes, instances, connectivity, &reason);
    if (!written) {
        *error = QStringLiteral("%1: %2").arg(filePath, reason);
        if (debug)
            std::printf("oadirect: saveClose failed: %s\n", reason.toUtf8().constData());
    }
    // Clearing comes last because the write and the error text above still need filePath and the
    // collected records.
    abandon();
    return written;
}
