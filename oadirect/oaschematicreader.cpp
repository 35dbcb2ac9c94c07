/*
 * Sends one schematic design to a sink: the design is loaded and decoded first, then its cell
 * data, its instances and its shapes go out in that order. The steps work from the same decoded
 * database, and instances and shapes each build lookup tables from it before walking their
 * records. Instances also need the master designs, which turn a connection into a port name.
 * Shapes are sorted by kind, layer, net and properties into wires, buses, dots, labels, ports or
 * plain drawing.
 */
#include "oaschematicreader.h"

#include "korvanetexts.h"
#include "oadatabase.h"
#include "oadirectsink.h"
#include "oamasterdesigns.h"
#include "oareadercommon.h"

#include <QPolygon>

#include <cstdio>

namespace {

constexpr unsigned kWireLayer = 228;
constexpr unsigned kPinLayer = 229;
constexpr quint32 kShapeOwner = 26;
constexpr quint32 kBlockOwner = 61;
constexpr quint8 kVectorInst = 2;
constexpr quint8 kPinOwner = 3; // a shape's owner kind when it is a pin's figure

// The values are matched against a shape's stored subtype, so their order is fixed: Arc is 0 and
// Rect is 8. Subtypes 9 to 15, up to LastText, are all handled as texts.
enum ShapeKind : quint8 { Arc, Donut, Dot, Ellipse, Line, Path, PathSeg, Polygon, Rect, LastText = 15 };

using OaReaderCommon::shapeOutline;
using OaReaderCommon::toPoint;

// A quarter turn of a text: 90, 180 or 270 degrees; mirrored texts stay upright.
int textRotation(quint8 orientation)
{
    return orientation >= 1 && orientation <= 3 ? 90 * orientation : 0;
}

// The instance name without its bit range: R1[3] is R1, but [x] stays [x].
QString deviceName(const QString& name)
{
    const qsizetype bracket = name.indexOf(QLatin1Char('['));
    return bracket > 0 ? name.left(bracket) : name;
}

// The centre of a box, halves rounded toward zero, summed wide enough for
// any box.
QPoint centreOf(const oa::ObjBox& box)
{
    return QPoint(int((qint64(box.x1) + box.x2) / 2), int((qint64(box.y1) + box.y2) / 2));
}

// What the properties of one shape say about its drawing.
struct ShapeSettings {
    QString color;
    // The presence of a bus property sets this; its value is not looked at.
    bool bus = false;
    QPoint labelOffset;
};

// The port each pin stands for, by the pin's number: its terminal's name,
// else its own.
QHash<qint64, QString> pinPortNames(const oa::OaDatabase& db, const QHash<unsigned, QString>& termNames)
{
    QHash<qint64, QString> names;
    for (const oa::PinRecord& pin : db.pins()) {
        // The name table is keyed one above the pin's terminal reference, so terminal 0 is looked
        // up as 1. The kNoRef test comes first, so that no key is made from a missing reference.
        const QString name = pin.term != oa::kNoRef && termNames.contains(pin.term + 1) ? termNames.value(pin.term + 1) : pin.name;
        if (!name.isEmpty())
            names.insert(pin.index, name);
    }
    return names;
}

} // namespace

OaSchematicReader::OaSchematicReader(OaDirectSink& sink)
    : sink(sink)
{
}

QString OaSchematicReader::openSchematic(const QString& lib, const QString& cell, const QString& view, const QString& libDir)
{
    oa::OaDatabase db;
    QString error;
    // Nothing has reached the sink yet when loading fails.
    if (!OaReaderCommon::loadViewDesign(libDir, cell, view, db, error))
        return error;
    sendDesignCellData(db);
    OaMasterDesigns masters(sink, lib);
    loadInstances(db, masters);
    loadShapes(db);
    if (sink.settings().debug)
        std::printf("oadirect schematic opened %s/%s/%s\n", lib.toUtf8().constData(), cell.toUtf8().constData(),
                    view.toUtf8().constData());
    return {};
}

void OaSchematicReader::sendDesignCellData(const oa::OaDatabase& db)
{
    // Cell data has two sources: the properties owned by block 0 and, below, the parameters
    // without an owner. Unnamed ones are skipped in both.
    for (const oa::PropRecord& prop : db.props())
        if (prop.ownerType == kBlockOwner && prop.ownerIndex == 0 && !db.text(prop.name).isEmpty())
            sink.addCellData(db.text(prop.name), db.text(prop.value));
    for (const oa::ParamRecord& param : db.params())
        if (param.ownerType == oa::kNoRef && !db.text(param.name).isEmpty())
            sink.addCellData(db.text(param.name), db.text(param.value));
}

void OaSchematicReader::loadInstances(const oa::OaDatabase& db, OaMasterDesigns& masters)
{
    const QHash<unsigned, QString> netNames = OaReaderCommon::buildNetNames(db);
    // The connections of each instance, in list order.
    QHash<quint32, QList<const oa::InstTermRecord*>> connections;
    // The lists hold pointers into the database's records, so db must stay unchanged until the
    // placements are sent. Records outside the block or without an instance are left out.
    for (const oa::InstTermRecord& instTerm : db.instTerms())
        if (instTerm.inBlock && instTerm.inst != oa::kNoRef)
            connections[instTerm.inst].append(&instTerm);

    const oa::InstanceList& instances = db.instances();
    for (const OaReaderCommon::PlacedInstance& placed : OaReaderCommon::placedInstances(db)) {
        const oa::InstanceView inst = instances[placed.row];
        const QString& name = placed.name;
        // A master with this view name keeps its cell and library names as they are. For others
        // the device name is made from cell and view, and the library gets a suffix: work becomes
        // work.oa.
        const bool component = inst.viewName() == QLatin1String("KorvaneComponent");
        const QString device = component ? inst.cellName() : KorvaneText::toDeviceName(inst.cellName(), inst.viewName());
        QString library = inst.libName().isEmpty() ? masters.defaultLibrary() : inst.libName();
        if (!component)
            library += QLatin1String(".oa");
        // The calls that follow name no instance: they belong to the placement added here, so they
        // must come after it and before the next one.
        sink.addPlacement(device, library, toPoint(inst.origin()), oa::orientDumpName(inst.orientation()));
        sink.setDataString(QStringLiteral("devicename"), deviceName(name));
        if (inst.subType() == kVectorInst && inst.vectorStart() >= 0 && inst.vectorStop() >= 0)
            sink.upgradeToVectorPlacement(inst.vectorStart(), inst.vectorStop());
        for (const oa::InstTermRecord* instTerm : connections.value(quint32(inst.row()))) {
            // A connection is sent only when both names are known; with an unnamed port or net it
            // is skipped.
            const QString port = OaReaderCommon::formatNetName(masters.terminalName(db, inst, *instTerm));
            const QString net = netNames.value(instTerm->net);
            if (!port.isEmpty() && !net.isEmpty())
                sink.setVectorPlacementConnection(port, net);
        }
        if (sink.settings().debug)
            std::printf("oadirect schematic placement %s at %d,%d\n", name.toUtf8().constData(), inst.origin().x,
                        inst.origin().y);
    }
}

void OaSchematicReader::loadShapes(const oa::OaDatabase& db)
{
    const QHash<unsigned, QString> netNames = OaReaderCommon::buildNetNames(db);
    const QHash<qint64, QString> portNames = pinPortNames(db, OaReaderCommon::buildTermNames(db));
    // Shape properties by the shape's row; values of strings come quoted.
    QHash<qint32, QList<const oa::PropRecord*>> shapeProps;
    for (const oa::PropRecord& prop : db.props())
        if (prop.ownerType == kShapeOwner)
            shapeProps[qint32(prop.ownerIndex)].append(&prop);

    for (const oa::ShapeView shape : db.shapes()) {
        // Layers beyond Korvane's range are drawn on layer 0.
        const unsigned layer = unsigned(KorvaneText::clampLayer(shape.layer(), sink.settings().layerMax));
        ShapeSettings s{OaReaderCommon::schematicLayerColor(int(layer)), false, QPoint()};
        for (const oa::PropRecord* prop : shapeProps.value(shape.index())) {
            const QString& name = db.text(prop->name);
            if (name == QLatin1String("color"))
                s.color = OaReaderCommon::stripParamQuotes(db.text(prop->value));
            else if (name == QLatin1String("bus"))
                s.bus = true;
            else if (name == QLatin1String("labelOffset"))
                s.labelOffset = KorvaneText::stringToPoint(OaReaderCommon::stripParamQuotes(db.text(prop->value)));
        }
        const oa::ObjBox& box = shape.bbox();
        switch (shape.subType()) {
        case Arc: {
            const QPolygon points = shapeOutline(shape);
            // An outline without points comes back as the four corners of the bounding box, so
            // only an arc with one or two points is dropped here.
            if (points.size() >= 3)
                sink.addArc(points, s.color);
            break;
        }
        case Donut:
            sink.addPolygon(shapeOutline(shape), s.color);
            break;
        case Dot: {
            const int w = KorvaneText::boxSide(box.x1, box.x2);
            const int h = KorvaneText::boxSide(box.y1, box.y2);
            const QPoint centre(box.x1 + w / 2, box.y1 + h / 2);
            if (layer == kWireLayer)
                sink.addWireDot(centre);
            else if (layer == kPinLayer)
                sink.addGround(centre);
            else
                sink.addRect(QPoint(box.x1, box.y1), QPoint(box.x1 + w, box.y1 + h), s.color);
            break;
        }
        case Ellipse:
            // Junction dots are small ellipses on the wire layer or on a net.
            if (layer == kWireLayer || shape.net() >= 0)
                sink.addWireDot(centreOf(box));
            else
                sink.addCircle(QPoint(box.x1, box.y1), QPoint(box.x2, box.y2), s.color);
            break;
        case Line:
        case Path:
        case PathSeg:
            // The bus property wins over the layer, and a bus goes out without a net name.
            if (s.bus)
                sink.addBus(shapeOutline(shape));
            else if (layer == kWireLayer)
                sink.addWire(shapeOutline(shape), shape.net() >= 0 ? netNames.value(unsigned(shape.net())) : QString());
            else
                sink.addPolyline(shapeOutline(shape), s.color);
            break;
        case Polygon: {
            QPolygon points = shapeOutline(shape);
            // The ring is closed by repeating its first point. first() needs a point to be there,
            // and shapeOutline gives at least the four box corners.
            points << points.first();
            sink.addPolygon(points, s.color);
            break;
        }
        case Rect:
            // On the pin layer the rectangle itself is not drawn: it yields a port when it belongs
            // to a pin with a known name, else nothing.
            if (layer != kPinLayer) {
                sink.addRect(QPoint(box.x1, box.y1), QPoint(box.x2, box.y2), s.color);
                break;
            }
            // A pin figure is the port of its own pin.
            if (const QString port = shape.ownerKind() == kPinOwner ? portNames.value(shape.pin()) : QString(); !port.isEmpty())
                sink.addPort(centreOf(box), port);
            break;
        default:
            if (shape.subType() > LastText)
                break;
            // A text on the wire layer labels a net: it takes an offset, but no colour, rotation
            // or height.
            if (layer == kWireLayer)
                sink.addWireLabel(toPoint(shape.origin()), shape.text(), s.labelOffset);
            else
                sink.addText(toPoint(shape.origin()), s.color, shape.text(), textRotation(shape.orientation()), shape.height());
            break;
        }
    }
}
