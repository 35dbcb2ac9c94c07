/*
 * Reads one design from OpenAccess and sends it to Korvane piece by piece through the sink. open
 * wraps read, which opens the design, swaps a parametric master for its default variant and then
 * sends the cell data, instances, shapes, texts and net types in that order. The shapes are walked
 * twice: sendShapes handles figures and connectivity, sendTexts the plain texts and labels. The
 * sink's setDataString calls name no target, so they have to follow directly on the call that sent
 * the object they describe. A failure is thrown as ReadFailure and reaches Korvane as an abort.
 */
#include "oaschematicreader.h"

#include "korvanetexts.h"
#include "oaconvert.h"
#include "oakiterrors.h"
#include "oaopendesign.h"
#include "oalinkedsink.h"
#include "oaschematictexts.h"
#include "oatclbridge.h"

#include <QCoreApplication>

using oaKitErrors::trace;
using namespace oaSchematicTexts;

namespace {

// What a shape's own properties say about it.
struct ShapeSettings {
    // Used for a shape that has no "color" property, which includes figures the writer saved in
    // style 1.
    QString colour = QStringLiteral("deviceColor");
    QString type;
    QString symbol;
    bool bus = false;
    // Tells a stored offset of (0, 0) apart from no stored offset; without it sendTexts could not
    // know when to compute one from the alignment.
    bool hasLabelOffset = false;
    QPoint labelOffset;
};

// Goes through all properties once; if a name occurs twice, the later one wins. Unknown names are
// traced and otherwise ignored.
ShapeSettings settingsOf(const oaObject* shape)
{
    ShapeSettings settings;
    oaIter<oaProp> props(shape->getProps());
    while (const oaProp* prop = props.getNext()) {
        const QString name = oaConvert::propName(prop);
        const QString value = oaConvert::propValue(prop);
        trace(QStringLiteral("shape prop (%1): %2\n").arg(name, value));
        if (name == QLatin1String("color")) {
            settings.colour = value;
        } else if (name == QLatin1String("type")) {
            settings.type = value;
        } else if (name == QLatin1String("symbol")) {
            settings.symbol = value;
        } else if (name == QLatin1String("bus")) {
            // The presence of the property is enough; its value is not looked at.
            settings.bus = true;
        } else if (name == QLatin1String("labelOffset")) {
            settings.labelOffset = KorvaneText::stringToPoint(value);
            settings.hasLabelOffset = true;
        }
    }
    return settings;
}

QPoint centre(const oaBox& box)
{
    // Integer division drops a half unit: a box from 94 to 106 gives 100, one from 0 to 5 gives 2.
    return QPoint((box.left() + box.right()) / 2, (box.bottom() + box.top()) / 2);
}

QPolygon points(const oaPointArray& array)
{
    return oaConvert::toPointArray(array);
}

QString textOf(const oaText* text)
{
    oaString value;
    text->getText(value);
    return oaConvert::toString(value);
}

// Names a shape for the trace output only. Types without a name here give an empty string, and
// sendShapes then prints nothing more for them.
QString typeName(oaTypeEnum type)
{
    switch (type) {
    case oacArcType: return QStringLiteral("arc");
    case oacDonutType: return QStringLiteral("donut");
    case oacDotType: return QStringLiteral("dot");
    case oacEllipseType: return QStringLiteral("ellipse");
    case oacLineType: return QStringLiteral("line");
    case oacPathType: return QStringLiteral("path");
    case oacPathSegType: return QStringLiteral("pathseg");
    case oacPolygonType: return QStringLiteral("polygon");
    case oacRectType: return QStringLiteral("box");
    case oacEvalTextType: return QStringLiteral("text");
    default: return QString();
    }
}

// A dot: a ground on the pin layer, a wire dot on a net or the wire layer,
// else a small rectangle.
void sendDot(oaLinkedSink& sink, oaDot* dot, const ShapeSettings& settings, bool onWires, bool onPins)
{
    oaPoint location;
    dot->getLocation(location);
    const QPoint at = oaConvert::toPoint(location);
    // Halved and truncated, so a dot of width 5 is drawn as a rectangle reaching 2 units to each
    // side, 4 in all.
    const int halfWidth = int(dot->getWidth()) / 2, halfHeight = int(dot->getHeight()) / 2;
    // The order of the tests matters: on the pin layer a dot is a ground even if it also belongs
    // to a net.
    if (onPins)
        sink.addGround(at);
    else if (dot->hasNet() || onWires)
        sink.addWireDot(at);
    else
        sink.addRect(QPoint(at.x() - halfWidth, at.y() + halfHeight), QPoint(at.x() + halfWidth, at.y() - halfHeight),
                     settings.colour);
}

// A line, path or path segment: a wire or bus on a net or the wire layer,
// else a drawing (a path as its outline).
void sendLine(oaLinkedSink& sink, oaShape* shape, const ShapeSettings& settings, bool onWires)
{
    // The last branch casts to oaPathSeg without a further test, so the caller must pass nothing
    // but a line, a path or a path segment.
    const oaTypeEnum type = shape->getType();
    oaPointArray array;
    if (type == oacLineType) {
        static_cast<oaLine*>(shape)->getPoints(array);
    } else if (type == oacPathType) {
        static_cast<oaPath*>(shape)->getPoints(array);
    } else {
        // A segment has no point array, only two ends; they are put into one so that the rest can
        // treat all three types alike.
        oaPoint begin, end;
        static_cast<oaPathSeg*>(shape)->getPoints(begin, end);
        array.append(begin);
        array.append(end);
    }
    const QPolygon line = points(array);
    // The net is asked before the layer: a shape on a net is a wire or bus on any layer, and its
    // colour is not sent.
    if (shape->hasNet()) {
        const oaNet* net = shape->getNet();
        // A path or segment is a bus by its bits alone, a line also by its "bus" property.
        if (net->getNumBits() > 1 || (type == oacLineType && settings.bus)) {
            sink.addBus(line);
        } else {
            if (!onWires)
                trace(QStringLiteral("wire on net %1\n").arg(oaConvert::nameText(net)));
            sink.addWire(line, oaConvert::nameText(net));
        }
    } else if (type == oacLineType && onWires) {
        // Without a net only a line counts as a wire, and it is sent with an empty net name. A
        // path or segment on the wire layer is still drawn as a figure.
        if (settings.bus)
            sink.addBus(line);
        else
            sink.addWire(line, QString());
    } else if (type == oacPathType) {
        oaPointArray outline;
        // A path has a width that its centre line does not show, so the polygon around it is sent
        // instead of the points collected above.
        static_cast<oaPath*>(shape)->convertToPolygon()->getPoints(outline);
        sink.addPolygon(points(outline), settings.colour);
    } else {
        sink.addPolyline(line, settings.colour);
    }
}

// A rectangle: a drawing, or on the pin layer the port of its pin's terminal
// or of its global net, with the port's type and symbol.
void sendRect(oaLinkedSink& sink, oaShape* shape, const ShapeSettings& settings, bool onPins)
{
    oaBox box;
    shape->getBBox(box);
    // Off the pin layer a rectangle is just a drawing, even if it belongs to a pin or a net.
    if (!onPins) {
        sink.addRect(oaConvert::toPoint(box.lowerLeft()), oaConvert::toPoint(box.upperRight()), settings.colour);
        return;
    }
    // A terminal takes precedence over a global net, and only its name is converted to Korvane's
    // bus notation. A rectangle on the pin layer with neither is not sent at all.
    if (const oaPin* pin = shape->getPin(); pin && pin->getTerm())
        sink.addPort(centre(box), toKorvaneBusName(oaConvert::nameText(pin->getTerm())));
    else if (shape->hasNet() && shape->getNet()->isGlobal())
        sink.addPort(centre(box), oaConvert::nameText(shape->getNet()));
    else
        return;
    // These calls describe the port just added, so they must stay behind addPort with no other
    // object sent in between.
    if (!settings.type.isEmpty())
        sink.setDataString(QStringLiteral("type"), settings.type);
    if (!settings.symbol.isEmpty())
        sink.setDataString(QStringLiteral("symbol"), settings.symbol);
    // Repeats the first test above, negated: it holds exactly for a port that was named after its
    // global net.
    if (!shape->getPin() || !shape->getPin()->getTerm())
        sink.setGlobal(true);
}

} // namespace

// Turns a ReadFailure into an abort report with its reason. Other exceptions are not caught here
// and pass on to the caller.
void oaSchematicReader::open(const QString& lib, const QString& cell, const QString& view, const QString& path)
{
    try {
        read(lib, cell, view, path);
    } catch (const oaKitErrors::ReadFailure& failure) {
        sink.reportAborted(failure.reason);
    }
}

void oaSchematicReader::read(const QString& lib, const QString& cell, const QString& view, const QString& path)
{
    const oaScalarName libName = oaConvert::toOaScalarName(lib);
    const oaScalarName cellName = oaConvert::toOaScalarName(cell);
    const oaScalarName viewName = oaConvert::toOaScalarName(view);
    // Only makes the library known to the kit before the design is opened.
    if (!path.isEmpty())
        oaConvert::getLib(libName, oaConvert::toOaPath(path));
    else
        oaLib::find(libName);

    // The observer stays suspended until read returns or throws, which covers both ways of opening
    // the design below. Declared before the design, the guard is also released after it.
    oaTclBridge::SuspendPcellObserver quiet;
    oaOpenDesign design(oaDesign::open(libName, cellName, viewName, 'r'));
    if (!design)
        throw oaKitErrors::ReadFailure{QCoreApplication::translate("oaPlugInMain", "can not open")};
    // A super master only describes a parametric cell. Its default parameters are read from it,
    // and opening the same cell with them gives a concrete variant to read; design then holds that
    // variant. The user is told, since other parameter values are not shown.
    if (design->isSuperMaster()) {
        trace(QStringLiteral("parametric symbol, use defaults\n"));
        sink.reportError(QCoreApplication::translate("oaPlugInMain", "Parametric symbol, open with default parameter"), 2, QString());
        oaParamArray defaults;
        design->getParams(defaults);
        design.reset(oaDesign::open(libName, cellName, viewName, defaults));
        if (!design)
            throw oaKitErrors::ReadFailure{QCoreApplication::translate("oaPlugInMain", "can not create parametric cell")};
    }
    // Has to come after the swap above, so that the data describe the design whose contents
    // follow.
    sink.sendCellData(design.get());
    // Only a notice: the symbol is still read and sent like a schematic.
    if (design->getViewType() == oaViewType::get(oacSchematicSymbol))
        sink.reportError(QStringLiteral("Symbol opened as schematic, use the component-edit feature to modify the "
                                              "symbol inside the OpenAccess database"),
                               2, QString());
    // A design can exist without a top block. The cell data have already been sent by then, so
    // Korvane gets those followed by the abort.
    oaBlock* block = design->getTopBlock();
    if (!block)
        throw oaKitErrors::ReadFailure{QCoreApplication::translate("oaPlugInMain", "no data")};

    // The bits of a vector instance are implicit instances. Leaving them out sends such an
    // instance once, instead of once more for each bit.
    oaIter<oaInst> insts(block->getInsts(oacInstIterNotImplicit));
    while (oaInst* inst = insts.getNext())
        sendInstance(block, inst);
    sendShapes(block);
    sendTexts(block);
    sendNetTypes(block);
    // Everything taken from the design, the block included, is invalid after this, so it must stay
    // behind the last send call.
    design.closeNow();
    trace(QStringLiteral("end load schematic\n"));
}

// Sends the placement first, then its properties, device name, bit range and connections, which
// all apply to that placement. A cell in library "dev" with the view "KorvaneComponent" is placed
// from "dev"; with any other view it is placed from "dev.oa" under a name made from cell and view.
void oaSchematicReader::sendInstance(oaBlock* block, oaInst* inst)
{
    const oaConvert::InstanceRef ref = oaConvert::instanceRef(inst);
    trace(QStringLiteral("need symbol %1 %2 %3\n").arg(ref.lib, ref.cell, ref.view));
    // Korvane's own component view is placed under the plain names.
    if (ref.view == QLatin1String("KorvaneComponent"))
        sink.addPlacement(ref.cell, ref.lib, ref.origin, oaConvert::toTrans(inst->getOrient()));
    else
        sink.addPlacement(KorvaneText::toDeviceName(ref.cell, ref.view), ref.lib + QLatin1String(".oa"), ref.origin,
                          oaConvert::toTrans(inst->getOrient()));

    trace(QStringLiteral("set parameter..."));
    // Typed properties are flattened to text here, so an integer or double that the writer saved
    // comes back as a string. Only "labelOffset" is turned into a point.
    oaIter<oaProp> props(inst->getProps());
    while (const oaProp* prop = props.getNext()) {
        const QString propertyName = oaConvert::propName(prop);
        const QString value = oaConvert::propValue(prop);
        if (propertyName == QLatin1String("labelOffset"))
            sink.setDataPoint(1, KorvaneText::stringToPoint(value));
        else
            sink.setDataString(propertyName, value);
        trace(QStringLiteral("inst prop (%1): %2\n").arg(propertyName, value));
    }

    QString device = ref.name;
    // Cuts the bit range off: "M1[3:0]" becomes "M1". A name without a bracket, or with one as its
    // very first character, is kept whole, so the device name is not cut down to nothing.
    const qsizetype bracket = device.indexOf(QLatin1Char('['));
    if (bracket > 0)
        device = device.left(bracket);
    sink.setDataString(QStringLiteral("devicename"), device);

    const bool vector = inst->getNumBits() >= 2;
    if (vector) {
        // The kit groups vector instances under their base name, which is why the shortened name
        // is used. The range comes from the first member of that group.
        oaVectorInstDef* def = oaVectorInstDef::find(block, oaConvert::toOaScalarName(device));
        oaVectorInst* first = nullptr;
        if (def) {
            oaIter<oaVectorInst> bits(def->getVectorInsts());
            first = bits.getNext();
        }
        // Without a range the instance stays as it was placed. Its properties and device name have
        // been sent, but its connections are not.
        if (!first) {
            trace(QStringLiteral("end instance %1\n").arg(ref.name));
            return;
        }
        sink.upgradeToVectorPlacement(int(first->getStart()), int(first->getStop()));
    }
    oaIter<oaInstTerm> instTerms(inst->getInstTerms(oacInstTermIterNotImplicit));
    while (const oaInstTerm* instTerm = instTerms.getNext()) {
        // A terminal may be unconnected; its net name then stays empty and the test below skips
        // it. On a vector instance each connected terminal is sent, on a scalar one only those of
        // two or more bits.
        const oaNet* net = instTerm->getNet();
        const QString net_ = net ? toKorvaneBusName(oaConvert::nameText(net)) : QString();
        oaName term;
        instTerm->getTermName(term);
        // A scalar instance's single-bit connections are Korvane's own wires.
        if (!net_.isEmpty() && (vector || instTerm->getNumBits() >= 2))
            sink.setVectorPlacementConnection(toKorvaneBusName(oaConvert::toString(term)), net_);
    }
    trace(QStringLiteral("set instance name..."));
    trace(QStringLiteral("end instance %1\n").arg(ref.name));
}

// Drawing and connectivity figures.
void oaSchematicReader::sendShapes(oaBlock* block)
{
    oaIter<oaShape> shapes(block->getShapes());
    while (oaShape* shape = shapes.getNext()) {
        // Clamped to the range Korvane has set before it is compared, so both flags below refer to
        // the clamped number, not to the one in the design.
        const unsigned layer = unsigned(KorvaneText::clampLayer(shape->getLayerNum(), sink.settings().layerMax));
        const bool onWires = layer == wireLayer;
        const bool onPins = layer == pinLayer;
        const ShapeSettings settings = settingsOf(shape);
        const oaTypeEnum type = shape->getType();
        oaBox box;
        switch (type) {
        case oacArcType: {
            auto* arc = static_cast<oaArc*>(shape);
            oaBox ellipse;
            arc->getEllipseBBox(ellipse);
            oaPointArray arcPoints;
            // Only the first and last points are used, so a coarse division of the arc is enough.
            arc->getPoints(arcPoints, 3);
            // Korvane gets the centre of the full ellipse, the start and the end of the arc, in
            // this order. If the kit returns no points, only the centre is sent.
            QPolygon three{centre(ellipse)};
            if (arcPoints.getNumElements() > 0)
                three << oaConvert::toPoint(arcPoints[0]) << oaConvert::toPoint(arcPoints[arcPoints.getNumElements() - 1]);
            sink.addArc(three, settings.colour);
            break;
        }
        case oacDonutType: {
            oaPointArray ring;
            // There is no ring figure in what is sent here, so the donut goes out as a polygon
            // that approximates it.
            static_cast<oaDonut*>(shape)->convertToPolygon(20)->getPoints(ring);
            sink.addPolygon(points(ring), settings.colour);
            break;
        }
        case oacDotType:
            sendDot(sink, static_cast<oaDot*>(shape), settings, onWires, onPins);
            break;
        case oacEllipseType:
            shape->getBBox(box);
            // As a wire dot the ellipse is reduced to its centre; its size and colour are sent
            // only when it is a plain circle.
            if (onWires || shape->hasNet())
                sink.addWireDot(centre(box));
            else
                sink.addCircle(oaConvert::toPoint(box.lowerLeft()), oaConvert::toPoint(box.upperRight()),
                               settings.colour);
            break;
        case oacLineType:
        case oacPathType:
        case oacPathSegType:
            sendLine(sink, shape, settings, onWires);
            break;
        case oacPolygonType: {
            oaPointArray array;
            static_cast<oaPolygon*>(shape)->getPoints(array);
            QPolygon polygon = points(array);
            // Repeats the first point at the end to close the outline, so a triangle is sent as
            // four points. The test is needed because first() must not be called on an empty
            // polygon.
            if (!polygon.isEmpty())
                polygon << polygon.first();
            sink.addPolygon(polygon, settings.colour);
            break;
        }
        case oacRectType:
            sendRect(sink, shape, settings, onPins);
            break;
        // Left to sendTexts, which also takes account of alignment and rotation; handling it here
        // as well would send the text twice.
        case oacTextType:
            break;
        case oacEvalTextType: {
            auto* text = static_cast<oaText*>(shape);
            oaPoint origin;
            text->getOrigin(origin);
            // Sent at its origin with rotation 0; unlike plain texts, its alignment is not taken
            // into account.
            sink.addText(oaConvert::toPoint(origin), settings.colour, textOf(text), 0, int(text->getHeight()));
            break;
        }
        case oacAttrDisplayType: {
            auto* display = static_cast<oaAttrDisplay*>(shape);
            oaString shown;
            display->getText(oaConvert::ns, shown);
            oaPoint origin;
            display->getOrigin(origin);
            // Only a display of attribute 0 is sent; others just show up in the trace.
            if (display->getAttribute() == 0)
                sink.setDataPointString(1, oaConvert::toPoint(origin), oaConvert::toString(shown));
            trace(QStringLiteral("attribute display (%1,%2) %3\n").arg(origin.x()).arg(origin.y()).arg(oaConvert::toString(shown)));
            break;
        }
        // Known kinds of display that Korvane is not sent; listing them keeps them from being
        // reported as unsupported.
        case oacPropDisplayType:
        case oacTextOverrideType:
        case oacInstPropDisplayType:
        case oacInstAttrDisplayType:
            trace(QStringLiteral("text other\n"));
            break;
        default:
            // Reported for each such shape, after which the loop goes on, so one unknown shape
            // does not stop the load.
            sink.reportError(QCoreApplication::translate("oaPlugInMain", "unsupported shape(s)"), 1, QString());
            trace(QStringLiteral("unsupported shape\n"));
            break;
        }
        const QString handled = typeName(type);
        if (!handled.isEmpty())
            trace(handled + QLatin1Char('\n'));
    }
}

// Texts, wire labels and name labels, placed by their alignment.
void oaSchematicReader::sendTexts(oaBlock* block)
{
    oaIter<oaShape> shapes(block->getShapes());
    while (oaShape* shape = shapes.getNext()) {
        // A layer number above the int range turns negative in the cast and becomes 0: 4294967295
        // reads as -1. Unlike in sendShapes there is no upper limit.
        const unsigned layer = int(shape->getLayerNum()) < 1 ? 0 : shape->getLayerNum();
        const ShapeSettings settings = settingsOf(shape);
        const oaTypeEnum type = shape->getType();
        if (type != oacTextType && type != oacAttrDisplayType)
            continue;
        if (type == oacTextType) {
            auto* text = static_cast<oaText*>(shape);
            const QString content = textOf(text);
            oaPoint kitOrigin;
            text->getOrigin(kitOrigin);
            const QPoint origin = oaConvert::toPoint(kitOrigin);
            const int height = int(text->getHeight());
            const int alignment = int(oaTextAlignEnum(text->getAlignment()));
            // Text on the wire layer is a label only if Korvane's layer range reaches beyond that
            // layer; otherwise it falls through to the ordinary texts.
            if (layer == wireLayer && sink.settings().layerMax > int(wireLayer)) {
                // An offset stored with the text wins. Only without one is it estimated from
                // alignment, height and number of characters.
                const QPoint offset = settings.hasLabelOffset ? settings.labelOffset
                                                              : textAlignOffset(alignment, height, int(content.size()));
                // A label of several nets is Korvane's to draw from its bus.
                if (content.contains(QLatin1Char(':')) || content.contains(QLatin1Char(',')))
                    continue;
                sink.addWireLabel(origin, content, offset);
                sink.setDataString(QStringLiteral("height"), QString::number(height));
                trace(QStringLiteral("wire label %1 (%2)\n").arg(content).arg(height));
            } else {
                // The text is sent without an alignment, so placeText works alignment and
                // orientation into the position and rotation.
                const PlacedText placed = placeText(content, origin, height, alignment, oaConvert::toTrans(text->getOrient()));
                sink.addText(placed.position, settings.colour, content, placed.rotation, height);
                trace(QStringLiteral("text %1\n").arg(content));
            }
            trace(QStringLiteral("text-\n"));
            continue;
        }
        auto* display = static_cast<oaAttrDisplay*>(shape);
        oaString shown;
        display->getText(oaConvert::ns, shown);
        const QString content = oaConvert::toString(shown);
        oaPoint kitOrigin;
        display->getOrigin(kitOrigin);
        const QPoint origin = oaConvert::toPoint(kitOrigin);
        // A display may have no object, so this is tested before its type is read. The object's
        // type then decides which kind of label is sent.
        if (display->getAttribute() == 0 && display->getObject()) {
            switch (display->getObject()->getType()) {
            case oacScalarNetType: {
                const int height = int(display->getHeight());
                // For a net's name label the offset is sent as two separate values beside the
                // position, not added to it. Height and offset follow the call that sent the
                // label, because they refer to it.
                const QPoint offset = netLabelOffset(int(oaTextAlignEnum(display->getAlignment())), height,
                                                     int(content.size()));
                sink.setDataPointString(2, origin, content);
                sink.setDataString(QStringLiteral("height"), QString::number(height));
                sink.setDataString(QStringLiteral("offsetX"), QString::number(offset.x()));
                sink.setDataString(QStringLiteral("offsetY"), QString::number(offset.y()));
                break;
            }
            // Only a bus terminal's name needs converting to Korvane's notation; the scalar one
            // below is sent as it stands.
            case oacBusTermType: sink.setDataPointString(3, origin, toKorvaneBusName(content)); break;
            case oacScalarTermType: sink.setDataPointString(1, origin, content); break;
            default: break;
            }
        }
        trace(QStringLiteral("attribute display (%1,%2) %3\n").arg(origin.x()).arg(origin.y()).arg(content));
    }
}

// Combines the signal type of each net with the direction of a terminal on it into one of
// Korvane's type names.
void oaSchematicReader::sendNetTypes(oaBlock* block)
{
    oaIter<oaNet> nets(block->getNets(oacNetIterAll | oacNetIterNotImplicit));
    while (const oaNet* net = nets.getNext()) {
        oaIter<oaTerm> terms(net->getTerms(oacTermIterNotImplicit));
        // If a net has several terminals, the last one the iterator returns decides the type. A
        // net without any is skipped, since there is no direction to derive a type from.
        const oaTerm* last = nullptr;
        while (const oaTerm* term = terms.getNext())
            last = term;
        if (!last)
            continue;
        // An empty result means that this pair has no name in Korvane, and the net is then left
        // without a type message.
        const std::optional<QString> type = netTypeName(net->getSigType(), last->getTermType());
        if (type)
            sink.netType(oaConvert::nameText(net), *type);
    }
}
