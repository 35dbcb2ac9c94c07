// Ports of symbols, pins of schematics and bus pins.
#include "oaschematicwriter.h"

#include "oaconvert.h"
#include "oalinkedsink.h"
#include "oaschematictexts.h"

using namespace oaSchematicTexts;

namespace {

constexpr unsigned annotation = oavPurposeNumberAnnotation;

// A centre of (100, 50) with half 6 gives the box from (94, 44) to (106, 56). Being symmetric, it
// lets the reader recover the exact position from the centre of the box.
oaBox square(const QPoint& centre, int half)
{
    return oaBox(centre.x() - half, centre.y() - half, centre.x() + half, centre.y() + half);
}

// Korvane's port type and pin symbol, kept with the pin's figure.
void setPinProps(oaObject* figure, const QString& type, const QString& symbol)
{
    // An empty text writes no property, which matches the reader: it passes type and symbol on
    // only when they are not empty.
    if (!type.isEmpty())
        oaStringProp::create(figure, "type", oaConvert::toOaString(type));
    if (!symbol.isEmpty())
        oaStringProp::create(figure, "symbol", oaConvert::toOaString(symbol));
}

} // namespace

// Builds the chain that makes a figure a port: a net, a terminal on that net, a pin on that
// terminal, and last the figure in the pin. Each step needs the object from the one before, so the
// order is fixed.
void oaSchematicWriter::addPort(oaPinFig* figure, const QString& name, const QString& type)
{
    const PortKind kind = portKind(type);
    oaNet* net = oaNet::create(block(), oaConvert::toOaName(name), oacSignalSigType, false, oacInheritFromTopBlock);
    oaTerm* term = oaTerm::create(net, oaConvert::toOaName(name), oacInputOutputTermType, oacInheritFromTopBlock);
    oaPin* pin = oaPin::create(term, 0);
    if (pin)
        figure->addToPin(pin);
    // Net and terminal are created with general types, signal and input-output, and get the types
    // derived from Korvane's port type only here and below.
    if (net)
        net->setSigType(kind.sigType);
    if (term)
        term->setTermType(kind.termType);
}

// The label holds an expression rather than the bare name: port "A" is written as cdsTerm("A").
// The callers ask for it in style 1 only.
void oaSchematicWriter::addPortLabel(const QString& name, const QPoint& position)
{
    oaEvalText::create(block(), pinLabelLayer, pinLabelPurpose,
                       oaConvert::toOaString(QStringLiteral("cdsTerm(\"%1\")").arg(name)), oaConvert::toOaPoint(position),
                       oacLowerCenterTextAlign, oacR0, oacStickFont, 5, nullptr, false, true, true);
}

void oaSchematicWriter::savePort(const QString& name, const QPoint& position, const QString& type)
{
    if (style() != 0 && style() != 1)
        return;
    // The square is 12 units wide here, against 16 for the pins of a schematic further down.
    oaRect* rect = oaRect::create(block(), pinLayer, annotation, square(position, 6));
    setPinProps(rect, type, QString());
    addPort(rect, name, type);
    if (style() == 1)
        addPortLabel(name, position);
}

namespace {

// The centre of a port's box, each half truncated.
QPoint labelCentre(int left, int top, int right, int bottom)
{
    // Halving before adding keeps the sum within int range, at the cost of up to one unit: 3 and 5
    // give 1 + 2 = 3, not 4.
    return QPoint(left / 2 + right / 2, top / 2 + bottom / 2);
}

} // namespace

// The polygon itself is the pin's figure and is written in every style; the type only sets the net
// and terminal types and is not kept as a property.
void oaSchematicWriter::savePortPolygon(const QPolygon& points, const QString& name, const QString& type)
{
    addPort(oaPolygon::create(block(), pinLayer, annotation, oaConvert::toOaPointArray(points)), name, type);
    if (style() == 1) {
        // QRect counts y downwards, so its top is the smallest y. That does no harm here, because
        // the centre is the same with top and bottom exchanged.
        const QRect box = points.boundingRect();
        addPortLabel(name, labelCentre(box.left(), box.top(), box.right(), box.bottom()));
    }
}

void oaSchematicWriter::savePortRect(int left, int top, int right, int bottom, const QString& name, const QString& type)
{
    // oaBox expects left, bottom, right, top, whereas the parameters arrive as left, top, right,
    // bottom.
    addPort(oaRect::create(block(), pinLayer, annotation, oaBox(left, bottom, right, top)), name, type);
    if (style() == 1)
        addPortLabel(name, labelCentre(left, top, right, bottom));
}

// A pin of a schematic. Unlike the ports above it creates no net, terminal or pin, but uses those
// already registered under the net number, so they have to be there first; whatever is missing is
// skipped.
void oaSchematicWriter::savePort(int netNumber, const QPoint& position, bool global, const QString& type,
                                 const QString& symbol)
{
    const PortKind kind = portKind(type);
    oaNet* net = registeredNet(netNumber);
    if (style() == 0) {
        oaRect* rect = oaRect::create(block(), pinLayer, annotation, square(position, 8));
        setPinProps(rect, type, symbol);
        // A global pin hangs directly on its net, without a terminal. The reader's sendRect
        // recognises it by exactly that: a rectangle on the pin layer with no pin terminal but a
        // global net.
        if (global) {
            if (net) {
                rect->addToNet(net);
                net->setGlobal(true);
                net->setSigType(kind.sigType);
            }
            return;
        }
        if (net)
            net->setSigType(kind.sigType);
        // value() gives null for a number that is not in the map and adds no entry for it.
        if (oaPin* pin = pinsById.value(netNumber))
            rect->addToPin(pin);
        if (oaTerm* term = termsById.value(netNumber))
            term->setTermType(kind.termType);
    } else if (style() == 1) {
        // A pin symbol of library "basic", turned to the pin's side.
        const QString cell = pinCell(type);
        // In this style the pin is an unnamed instance instead of a rectangle, so type and symbol
        // are expressed through the chosen cell and its orientation, not through properties.
        oaScalarInst::create(block(), oaConvert::toOaScalarName(QStringLiteral("basic")), oaConvert::toOaScalarName(cell),
                             oaConvert::toOaScalarName(QStringLiteral("symbol")),
                             oaTransform(oaConvert::toOaPoint(position), oaConvert::toOaOrient(pinOrientation(symbol, cell))),
                             nullptr, oacInheritFromTopBlock, oacNonePlacementStatus);
        if (global) {
            if (net) {
                net->setGlobal(true);
                net->setSigType(kind.sigType);
            }
            return;
        }
        if (net)
            net->setSigType(kind.sigType);
        if (oaTerm* term = termsById.value(netNumber)) {
            term->setTermType(kind.termType);
            // The display is bound to the terminal and shows its name attribute, so no copy of the
            // name is stored as text.
            oaAttrDisplay::create(term, oacNameTermAttrType, pinLayer, labelPurpose, oaConvert::toOaPoint(position),
                                  pinLabelAlignment(symbol), oacR0, oacStickFont, 12, oacValueTextDisplayFormat, false, true,
                                  true);
        }
    }
}

// A bus pin, found by its bundle name instead of a net number. It is drawn the same way in every
// style.
void oaSchematicWriter::saveBusport(const QString& name, const QPoint& position, bool global, const QString& type,
                                    const QString& symbol)
{
    const oaBundleName bundle = oaConvert::toBundleName(name);
    oaNet* net = bundleNet(bundle);
    if (!net)
        return;
    oaRect* rect = oaRect::create(block(), pinLayer, annotation, square(position, 8));
    setPinProps(rect, type, symbol);
    if (global) {
        // As with a single global pin, the figure joins the net directly, and neither a terminal
        // nor a pin is made.
        rect->addToNet(net);
        net->setGlobal(true);
        return;
    }
    // Several pins may carry the same bus name. The search comes first so that a second one shares
    // the existing terminal instead of creating it again.
    oaBundleTerm* term = oaBundleTerm::find(block(), bundle);
    if (!term)
        term = oaBundleTerm::create(net, bundle, oacInputOutputTermType, oacInheritFromTopBlock);
    if (!term)
        return;
    // The pin is looked up by name for the same reason: a further figure of the same bus joins the
    // pin that is already there.
    const oaString pinName = oaConvert::toOaString(busPinName(name));
    oaPin* pin = oaPin::find(term, pinName);
    if (!pin)
        pin = oaPin::create(term, pinName, 0);
    rect->addToPin(pin);
}
