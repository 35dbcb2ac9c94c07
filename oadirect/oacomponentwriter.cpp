/*
 * Collects a schematic or symbol view in memory and writes it as one design on close. A begin call
 * clears the old state and fixes the target path, the add calls append to the shape, instance and
 * connectivity lists, and close hands these lists to writeViewDesign and clears them again. The
 * figure, text and property calls here do nothing unless a view is open. Properties sit in one
 * shared list and point at their figure or placement by owner kind and a position counted from 1,
 * so records must keep their order once appended.
 */
#include "oacomponentwriter.h"

#include "oalibfs.h"
#include "oamasterdesigns.h"
#include "oareadercommon.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

// Schematic and symbol layers; every figure lies on the drawing purpose.
constexpr qint32 kDeviceLayer = 231;
constexpr qint32 kEvalTextLayer = 230;
constexpr qint32 kInstanceLayer = 236;
// Owner kinds written into a property record; each is paired with an ownerIndex counted from 1 in
// the matching list.
constexpr int kShapeOwner = 26;
constexpr int kInstanceOwner = 18;

// Orientation index of a rotation angle in degrees: quarter turns only.
quint8 orientationForAngle(int angle)
{
    // The remainder keeps the sign of the angle, so negative angles are shifted up by a full turn:
    // -90 becomes 270 and gives 3, while 450 becomes 90 and gives 1.
    int a = angle % 360;
    if (a < 0)
        a += 360;
    switch (a) {
    case 90: return 1;
    case 180: return 2;
    case 270: return 3;
    // Zero and angles that are no quarter turn, such as 45, fall back to the unrotated index.
    default: return 0;
    }
}

// This and the three helpers below leave the owner fields at their defaults. The caller sets them
// for a figure or placement; a design property is appended without an owner.
oa::WritePropRecord stringProp(const QString& name, const QString& value)
{
    oa::WritePropRecord prop;
    prop.name = name;
    prop.valueType = oa::WritePropType::String;
    prop.stringValue = value;
    return prop;
}

oa::WritePropRecord intProp(const QString& name, int value)
{
    oa::WritePropRecord prop;
    prop.name = name;
    prop.valueType = oa::WritePropType::Integer;
    prop.intValue = value;
    return prop;
}

oa::WritePropRecord doubleProp(const QString& name, double value)
{
    oa::WritePropRecord prop;
    prop.name = name;
    prop.valueType = oa::WritePropType::Double;
    prop.doubleValue = value;
    return prop;
}

oa::WritePropRecord boolProp(const QString& name, bool value)
{
    oa::WritePropRecord prop;
    prop.name = name;
    prop.valueType = oa::WritePropType::Boolean;
    prop.boolValue = value ? 1 : 0;
    return prop;
}

} // namespace

QString OaComponentWriter::pointToString(const QPoint& point)
{
    return QStringLiteral("%1 %2").arg(point.x()).arg(point.y());
}

OaComponentWriter::OaComponentWriter(OaDirectSink& sink)
    : sink(sink)
{
}

// Defined here because the header only forward-declares OaMasterDesigns, and the unique_ptr needs
// the complete type to destroy it.
OaComponentWriter::~OaComponentWriter() = default;

bool OaComponentWriter::beginSchematic(const QString& cell, const QString& view, const QString& libDir, QString* error)
{
    return beginCommon(cell, view, libDir, QStringLiteral("schematic.oa"), error);
}

bool OaComponentWriter::beginSymbol(const QString& cell, const QString& view, const QString& libDir, QString* error)
{
    return beginCommon(cell, view, libDir, QStringLiteral("symbol.oa"), error);
}

bool OaComponentWriter::beginCommon(const QString& cell, const QString& view, const QString& libDir,
                                    const QString& fileName, QString* error)
{
    // Done before the names are checked, so a refused name also drops a view that was still being
    // collected and leaves the writer closed.
    reset();
    // Cell and view names come from outside: only a name that stays inside
    // the library gives a directory.
    const QString file = OaLibFs::saveViewFilePath(libDir, cell, view, fileName, error);
    if (file.isEmpty())
        return false;
    // Set only once the path is known, since close writes to filePath whenever the writer is open.
    open = true;
    // A new object for each view, so nothing it holds carries over from the view before.
    masters = std::make_unique<OaMasterDesigns>(sink, QString());
    cellName = cell;
    filePath = file;
    if (debug)
        std::printf("oadirect: save%s -> %s\n", fileName == QLatin1String("schematic.oa") ? "Schematic" : "Symbol",
                    filePath.toUtf8().constData());
    return true;
}

void OaComponentWriter::reset()
{
    // Clears what belongs to one view; the debug flag and the schematic style stay as they were
    // set.
    open = false;
    shapes.clear();
    instances.clear();
    connectivity = oa::WriteConnectivity();
    netById.clear();
    termById.clear();
    pinById.clear();
    netByName.clear();
    // -1 means no placement yet, which makes addPlacementProp ignore its calls.
    currentPlacement = -1;
    masters.reset();
    filePath.clear();
    cellName.clear();
}

bool OaComponentWriter::close(QString* error)
{
    // The error pointer must be valid here and on a failed write, as the reason is stored through
    // it without a check.
    if (!open) {
        *error = QCoreApplication::translate("oaNativePlugInMain", "no schematic or symbol is open for saving");
        return false;
    }
    QString reason;
    const bool written = OaReaderCommon::writeViewDesign(filePath, cellName, shapes, instances, connectivity, &reason);
    if (!written) {
        *error = QStringLiteral("%1: %2").arg(filePath, reason);
        if (debug)
            std::printf("oadirect: component saveClose failed: %s\n", reason.toUtf8().constData());
    }
    // Runs after a failed write too, so a second close reports that nothing is open and the view
    // has to be collected again. It must come after the message is built, because it clears
    // filePath.
    reset();
    return written;
}

// The size after the append is the position counted from 1, so the first figure returns 1, the
// value addShapeStringProp stores as ownerIndex.
int OaComponentWriter::pushShape(oa::WriteShapeRecord shape)
{
    shape.purpose = oa::WritePurpose::Drawing;
    shapes.append(shape);
    return int(shapes.size());
}

void OaComponentWriter::addShapeStringProp(int shape, const QString& name, const QString& value)
{
    oa::WritePropRecord prop = stringProp(name, value);
    prop.ownerKind = kShapeOwner;
    prop.ownerIndex = shape;
    connectivity.props.append(prop);
}

// The colour is kept as a "color" property of the figure; an empty colour adds no property.
void OaComponentWriter::addColoredShape(oa::WriteShapeRecord shape, const QString& color)
{
    const int position = pushShape(shape);
    if (!color.isEmpty())
        addShapeStringProp(position, QStringLiteral("color"), color);
}

void OaComponentWriter::addRect(int left, int bottom, int right, int top, const QString& color)
{
    if (!open)
        return;
    // This prefix in the colour chooses the layer and is then cut off: "instanceLayer:red" gives a
    // box on the instance layer with colour "red", and the bare prefix gives one without a colour
    // property.
    static const QString instancePrefix = QStringLiteral("instanceLayer:");
    oa::WriteShapeRecord shape;
    shape.kind = oa::WriteShapeKind::Box;
    const bool instance = color.startsWith(instancePrefix);
    shape.layer = instance ? kInstanceLayer : kDeviceLayer;
    shape.bbox = OaReaderCommon::cornerBox(left, bottom, right, top);
    addColoredShape(shape, instance ? color.mid(instancePrefix.size()) : color);
}

void OaComponentWriter::addPolygon(const QPolygon& points, const QString& color)
{
    // Fewer than two points make no figure, so the call is dropped without a report.
    if (!open || points.size() < 2)
        return;
    oa::WriteShapeRecord shape;
    shape.kind = oa::WriteShapeKind::Polygon;
    shape.layer = kDeviceLayer;
    shape.points = OaReaderCommon::toObjPoints(points);
    addColoredShape(shape, color);
}

// Stored as an ellipse given by its bounding box, so unequal sides give an oval.
void OaComponentWriter::addCircle(int left, int bottom, int right, int top, const QString& color)
{
    if (!open)
        return;
    oa::WriteShapeRecord shape;
    shape.kind = oa::WriteShapeKind::Ellipse;
    shape.layer = kDeviceLayer;
    shape.bbox = OaReaderCommon::cornerBox(left, bottom, right, top);
    addColoredShape(shape, color);
}

void OaComponentWriter::addPolyline(const QPolygon& points, const QString& color)
{
    if (!open || points.size() < 2)
        return;
    oa::WriteShapeRecord shape;
    shape.kind = oa::WriteShapeKind::Line;
    shape.layer = kDeviceLayer;
    shape.points = OaReaderCommon::toObjPoints(points);
    addColoredShape(shape, color);
}

void OaComponentWriter::addText(const QString& text, const QPoint& origin, const QString& color, int angle, int height)
{
    if (!open)
        return;
    // A zero or negative height becomes 12, and both the record and the estimated box use this
    // corrected value.
    const int h = height > 0 ? height : 12;
    oa::WriteShapeRecord shape;
    shape.kind = oa::WriteShapeKind::Text;
    shape.layer = kDeviceLayer;
    shape.text = text;
    shape.origin = OaReaderCommon::toObjPoint(origin);
    shape.height = h;
    shape.alignment = 2; // lower-left
    shape.orientation = orientationForAngle(angle);
    shape.bbox = OaReaderCommon::estimatedTextBox(origin, h, text, false);
    addColoredShape(shape, color);
}

// Takes no colour, angle or height: the figure goes straight to pushShape without a colour
// property, on its own layer and with a fixed height of 12.
void OaComponentWriter::addEvalText(const QString& text, const QPoint& origin)
{
    if (!open)
        return;
    oa::WriteShapeRecord shape;
    shape.kind = oa::WriteShapeKind::EvalText;
    shape.layer = kEvalTextLayer;
    shape.text = text;
    shape.origin = OaReaderCommon::toObjPoint(origin);
    shape.height = 12;
    shape.bbox = OaReaderCommon::estimatedTextBox(origin, 12, text, false);
    pushShape(shape);
}

void OaComponentWriter::addPlacementProp(oa::WritePropRecord prop)
{
    if (!open || currentPlacement < 0)
        return;
    prop.ownerKind = kInstanceOwner;
    // currentPlacement counts from 0 but owners count from 1, so a property of placement 0 is
    // stored with index 1.
    prop.ownerIndex = currentPlacement + 1;
    connectivity.props.append(prop);
}

void OaComponentWriter::addStringProp(const QString& name, const QString& value)
{
    addPlacementProp(stringProp(name, value));
}

void OaComponentWriter::addIntProp(const QString& name, int value)
{
    addPlacementProp(intProp(name, value));
}

void OaComponentWriter::addDoubleProp(const QString& name, double value)
{
    addPlacementProp(doubleProp(name, value));
}

void OaComponentWriter::addBoolProp(const QString& name, bool value)
{
    addPlacementProp(boolProp(name, value));
}

// Points have no property type of their own here and are stored as strings: (10, -5) becomes "10
// -5".
void OaComponentWriter::addPointProp(const QString& name, const QPoint& value)
{
    addPlacementProp(stringProp(name, pointToString(value)));
}

// Appended directly, not through addPlacementProp, so it works before the first placement and is
// never tied to one.
void OaComponentWriter::addDesignPropString(const QString& name, const QString& value)
{
    if (open)
        connectivity.props.append(stringProp(name, value));
}

void OaComponentWriter::addDesignPropInt(const QString& name, int value)
{
    if (open)
        connectivity.props.append(intProp(name, value));
}
