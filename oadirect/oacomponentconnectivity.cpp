// The schematic and symbol writer's connectivity: nets by Korvane's ids,
// wires, dots and labels on them, pins and ports, placements and their
// connections.
#include "oacomponentwriter.h"

#include "oadesignrecords.h"
#include "oamasterdesigns.h"
#include "oareadercommon.h"

#include <algorithm>

namespace {

// Wires, buses, dots and wire labels use the first layer; ports and grounds use the second.
constexpr qint32 kWireLayer = 228;
constexpr qint32 kPinLayer = 229;

// Korvane's port type texts to terminal types: 0 input, 1 output, 2 both.
quint8 termTypeForPortType(const QString& type)
{
    // Analog and digital are not told apart here. Any other text, including an empty one, ends up
    // as 2.
    if (type == QLatin1String("analogIn") || type == QLatin1String("digitalIn"))
        return 0;
    if (type == QLatin1String("analogOut") || type == QLatin1String("digitalOut"))
        return 1;
    return 2;
}

oa::WriteShapeRecord figure(quint8 kind, qint32 layer)
{
    oa::WriteShapeRecord shape;
    shape.kind = kind;
    shape.layer = layer;
    return shape;
}

// The box reaches half units to each side of the point: half 6 around (100, 50) gives (94, 44) to
// (106, 56). With half 0 the corners coincide, which is what dots use.
oa::WriteShapeRecord pointFigure(quint8 kind, qint32 layer, const QPoint& p, int half)
{
    oa::WriteShapeRecord shape = figure(kind, layer);
    shape.bbox = oa::ObjBox{p.x() - half, p.y() - half, p.x() + half, p.y() + half};
    return shape;
}

} // namespace

// ---- nets -------------------------------------------------------------------

void OaComponentWriter::addNet(int id, const QString& name, int type)
{
    if (!open)
        return;
    oa::WriteNetRecord net;
    // Each bit and each range is a net of its own: d<0>, d<1> and d<0:1>
    // would all be d without their bus part.
    net.name = name;
    const int index = int(connectivity.nets.size());
    connectivity.nets.append(net);
    netById.insert(id, index);
    // If the name is already known, this entry replaces the old one, so lookups by name then reach
    // the newest net. The id keeps its own way to its net.
    netByName.insert(net.name, index);
    // Types 1 and 2 make the net a terminal of the design, with its pin.
    if (type != 1 && type != 2)
        return;
    // The terminal stays input-output until addPort is called for the same id and sets its type
    // through termById.
    const int pinIndex = addTermAndPin(net.name, QString(), index); // no port type: input-output
    termById.insert(id, connectivity.pins[pinIndex].termIndex);
    pinById.insert(id, pinIndex);
}

// The terminal is appended first so that the pin can refer to its position. The returned value is
// the pin's position, which callers store as a figure's pinIndex, not the terminal's.
int OaComponentWriter::addTermAndPin(const QString& name, const QString& portType, int netIndex)
{
    oa::WriteTermRecord term;
    term.name = name;
    term.termType = termTypeForPortType(portType);
    term.netIndex = netIndex;
    connectivity.terms.append(term);
    oa::WritePinRecord pin;
    pin.name = name;
    pin.termIndex = int(connectivity.terms.size()) - 1;
    connectivity.pins.append(pin);
    return int(connectivity.pins.size()) - 1;
}

// Finds the net by name or creates it on first use. A net created here gets no entry in netById,
// so only name lookups reach it. Callers receive a position, which stays right while the list
// grows.
int OaComponentWriter::netIndexForName(const QString& name)
{
    const auto known = netByName.constFind(name);
    if (known != netByName.cend())
        return *known;
    oa::WriteNetRecord net;
    net.name = name;
    const int index = int(connectivity.nets.size());
    connectivity.nets.append(net);
    netByName.insert(name, index);
    return index;
}

// ---- wires and labels ---------------------------------------------------------

void OaComponentWriter::addWire(const QPolygon& points, int netId)
{
    if (!open || points.size() < 2)
        return;
    oa::WriteShapeRecord line = figure(oa::WriteShapeKind::Line, kWireLayer);
    line.points = OaReaderCommon::toObjPoints(points);
    line.netIndex = netOf(netId);
    pushShape(line);
}

void OaComponentWriter::addBus(const QPolygon& points, const QString& name)
{
    if (!open || points.size() < 2)
        return;
    oa::WriteShapeRecord line = figure(oa::WriteShapeKind::Line, kWireLayer);
    line.points = OaReaderCommon::toObjPoints(points);
    // The first bus of a name creates its net, and later ones with the same name share it.
    if (!name.isEmpty())
        line.netIndex = netIndexForName(name);
    // Properties are attached by the shape's position, so the shape has to be pushed before any
    // property is added.
    const int position = pushShape(line);
    // An unnamed bus is told from a wire by its property.
    if (name.isEmpty())
        addShapeStringProp(position, QStringLiteral("bus"), QStringLiteral("true"));
}

void OaComponentWriter::addWireDot(const QPoint& point, int netId)
{
    if (!open)
        return;
    oa::WriteShapeRecord dot = pointFigure(oa::WriteShapeKind::Dot, kWireLayer, point, 0);
    // The dot joins a net only for a non-negative id and schematicStyle 0. Otherwise it is saved
    // as plain geometry.
    if (netId >= 0 && schematicStyle == 0)
        dot.netIndex = netOf(netId);
    pushShape(dot);
}

void OaComponentWriter::addWireLabel(const QString& text, const QPoint& origin, const QPoint& offset, int netId, int height)
{
    if (!open)
        return;
    oa::WriteShapeRecord label = figure(oa::WriteShapeKind::Text, kWireLayer);
    label.text = text;
    label.origin = OaReaderCommon::toObjPoint(origin);
    label.height = height;
    label.bbox = OaReaderCommon::estimatedTextBox(origin, height, text, true);
    if (netId >= 0)
        label.netIndex = netOf(netId);
    const int position = pushShape(label);
    // The offset does not move the label's origin or box; it travels only as this string property.
    addShapeStringProp(position, QStringLiteral("labelOffset"), pointToString(offset));
}

// ---- symbol pins ----------------------------------------------------------------

int OaComponentWriter::createPortConnectivity(const QString& name, const QString& type)
{
    // Every symbol pin has a net of its own, also when one of its name exists.
    oa::WriteNetRecord net;
    net.name = name;
    const int netIndex = int(connectivity.nets.size());
    connectivity.nets.append(net);
    // Two pins named A on an empty design make nets 0 and 1, and the name then leads to net 1.
    netByName.insert(name, netIndex);
    return addTermAndPin(name, type, netIndex);
}

// Callers supply only the geometry; the pin index is set on this by-value copy. The type is used
// twice: the terminal keeps just its direction, while the property preserves the exact text, such
// as analogIn or digitalIn.
void OaComponentWriter::addPinShape(oa::WriteShapeRecord shape, const QString& name, const QString& type)
{
    shape.pinIndex = createPortConnectivity(name, type);
    const int position = pushShape(shape);
    if (!type.isEmpty())
        addShapeStringProp(position, QStringLiteral("type"), type);
}

void OaComponentWriter::addPort(const QString& name, const QPoint& point, const QString& type)
{
    if (open)
        addPinShape(pointFigure(oa::WriteShapeKind::Box, kPinLayer, point, 6), name, type);
}

void OaComponentWriter::addPortPolygon(const QPolygon& points, const QString& name, const QString& type)
{
    if (!open || points.size() < 2)
        return;
    oa::WriteShapeRecord polygon = figure(oa::WriteShapeKind::Polygon, kPinLayer);
    polygon.points = OaReaderCommon::toObjPoints(points);
    addPinShape(polygon, name, type);
}

void OaComponentWriter::addPortRect(int left, int bottom, int right, int top, const QString& name, const QString& type)
{
    if (!open)
        return;
    oa::WriteShapeRecord box = figure(oa::WriteShapeKind::Box, kPinLayer);
    box.bbox = OaReaderCommon::cornerBox(left, bottom, right, top);
    addPinShape(box, name, type);
}

// A global port draws nothing and gets no terminal or pin; the call only makes sure that a net of
// this name exists.
void OaComponentWriter::addGlobalPort(const QString& name)
{
    if (open)
        netIndexForName(name);
}

// ---- schematic ports and grounds ----------------------------------------------

void OaComponentWriter::addPortBox(oa::WriteShapeRecord box, const QString& type, const QString& symbol)
{
    const int position = pushShape(box);
    if (!type.isEmpty())
        addShapeStringProp(position, QStringLiteral("type"), type);
    if (!symbol.isEmpty())
        addShapeStringProp(position, QStringLiteral("symbol"), symbol);
}

void OaComponentWriter::addPort(int netId, const QPoint& point, bool global, const QString& type, const QString& symbol)
{
    if (!open)
        return;
    oa::WriteShapeRecord box = pointFigure(oa::WriteShapeKind::Box, kPinLayer, point, 8);
    if (global) {
        box.netIndex = netOf(netId);
    } else {
        // This relies on an earlier addNet for the same id with type 1 or 2, which created the
        // pin. Without it the index is -1 and no terminal is touched.
        box.pinIndex = pinById.value(netId, -1);
        const auto term = termById.constFind(netId);
        // The existing terminal is retyped in place, so repeated ports on one net add no
        // terminals, and the last type given wins.
        if (term != termById.cend())
            connectivity.terms[*term].termType = termTypeForPortType(type);
    }
    addPortBox(box, type, symbol);
}

void OaComponentWriter::addBusport(const QString& name, const QPoint& point, bool global, const QString& type,
                                   const QString& symbol)
{
    if (!open)
        return;
    // A bus port is known by name, not id, so the net is found or created before the branch.
    // Unless the port is global, its terminal and pin are made here as well.
    const int netIndex = netIndexForName(name);
    oa::WriteShapeRecord box = pointFigure(oa::WriteShapeKind::Box, kPinLayer, point, 8);
    if (global) {
        box.netIndex = netIndex;
    } else {
        box.pinIndex = addTermAndPin(name, type, netIndex);
    }
    addPortBox(box, type, symbol);
}

void OaComponentWriter::addGround(int netId, const QPoint& point)
{
    if (!open)
        return;
    oa::WriteShapeRecord dot = pointFigure(oa::WriteShapeKind::Dot, kPinLayer, point, 0);
    dot.netIndex = netOf(netId);
    pushShape(dot);
}

// ---- placements ---------------------------------------------------------------

void OaComponentWriter::addPlacement(const QString& lib, const QString& cell, const QString& view, const QString& name,
                                     const QPoint& origin, const QString& transform)
{
    if (!open)
        return;
    oa::WriteInstRecord inst;
    inst.kind = oa::WriteInstKind::Scalar;
    inst.name = name;
    inst.origin = OaReaderCommon::toObjPoint(origin);
    inst.orientation = OaReaderCommon::transToOrient(transform);
    inst.library = lib;
    inst.cell = cell;
    inst.view = view;
    // Connections that follow attach to this position, so they have to be added before the next
    // placement starts.
    currentPlacement = int(instances.size());
    instances.append(inst);
}

bool OaComponentWriter::addVectorPlacement(const QString& lib, const QString& cell, const QString& view,
                                           const QString& name, const QPoint& origin, const QString& transform,
                                           int first, int last)
{
    // A closed writer answers true, which leaves false to mean one thing: the bit range was
    // refused.
    if (!open)
        return true;
    // A range such as 3 to -1 is refused, but equal negative bounds pass and become bit 0 below.
    // Resetting currentPlacement makes the refused placement's connections be ignored instead of
    // landing on the previous instance.
    if (first != last && std::min(first, last) < 0) {
        currentPlacement = -1;
        return false;
    }
    addPlacement(lib, cell, view, name, origin, transform);
    // addPlacement has surely appended, since open was checked above, so the last instance is the
    // new one. Its Scalar kind is replaced below.
    oa::WriteInstRecord& inst = instances.last();
    inst.baseName = name;
    if (first == last) {
        inst.kind = oa::WriteInstKind::VectorBit;
        inst.bit = first < 0 ? 0 : first;
    } else {
        // The range keeps its direction: I<3:0> and I<0:3> connect their
        // bits in opposite order.
        inst.kind = oa::WriteInstKind::Vector;
        inst.bitFrom = first;
        inst.bitTo = last;
    }
    return true;
}

// currentPlacement must be a valid position here; both callers check that it is not negative.
void OaComponentWriter::addConnection(int netIndex, const QString& terminal)
{
    const oa::WriteInstRecord& inst = instances[currentPlacement];
    oa::WriteInstTermRecord connection;
    connection.instIndex = currentPlacement;
    connection.netIndex = netIndex;
    const quint32 row = masters->terminalRow(inst.library, inst.cell, inst.view, terminal);
    // The unsigned "not found" marker becomes -1 in the signed field, and the terminal name is
    // then what identifies the connection.
    connection.termIndex = row == oa::kNoRef ? -1 : qint32(row);
    connection.termName = terminal; // holds where the master is not at hand
    connectivity.instTerms.append(connection);
}

void OaComponentWriter::addPlacementConnection(int netId, const QString& terminal)
{
    // An id that addNet never registered drops the connection without a report, whereas the
    // variant by name below creates a net it does not find.
    if (open && currentPlacement >= 0 && netById.contains(netId))
        addConnection(netOf(netId), terminal);
}

void OaComponentWriter::addVectorPlacementConnection(const QString& terminal, const QString& net)
{
    if (open && currentPlacement >= 0)
        addConnection(netIndexForName(net), terminal);
}
