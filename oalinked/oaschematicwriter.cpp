// Starting a save, and the connectivity of a schematic: nets, wires, buses,
// junction dots, net labels, ground marks and global nets.
#include "oaschematicwriter.h"

#include "korvanetexts.h"
#include "oaconvert.h"
#include "oalinkedsink.h"
#include "oaschematictexts.h"

using namespace oaSchematicTexts;

namespace {

constexpr unsigned drawing = oavPurposeNumberDrawing;
constexpr unsigned annotation = oavPurposeNumberAnnotation;

// T has to be named in the call, as it cannot be deduced from the collection. The next item is
// fetched only after the current one has been destroyed.
template <class T, class Collection>
void destroyAll(Collection collection)
{
    oaIter<T> items(collection);
    while (T* item = items.getNext())
        item->destroy();
}

} // namespace

oaBlock* oaSchematicWriter::block() const
{
    // Null until start has succeeded, so start must come before any of the save functions.
    return saving.block;
}

int oaSchematicWriter::style() const
{
    // Style 0 keeps a label's exact offset and ties junction dots to nets; style 1 expresses the
    // offset as a text alignment.
    return sink.settings().schematicStyle;
}

void oaSchematicWriter::forget()
{
    // Only the references are dropped; the kit objects themselves belong to their design and are
    // not destroyed here.
    pinsById.clear();
    termsById.clear();
    netsById.clear();
    lastScalarInst = nullptr;
    lastVectorInst = nullptr;
    lastInst = nullptr;
}

void oaSchematicWriter::start(const QString& lib, const QString& cell, const QString& view, bool symbol)
{
    const oaScalarName libName = oaConvert::toOaScalarName(lib);
    const oaScalarName cellName = oaConvert::toOaScalarName(cell);
    const oaScalarName viewName = oaConvert::toOaScalarName(view);
    // The numbers name objects of the design written before, which this
    // start may empty: they go first.
    forget();
    // Cleared before opening, so that a kit failure below leaves no pointer to the previous design
    // behind.
    saving.design = nullptr;
    saving.block = nullptr;
    oaDesign* design = nullptr;
    // An existing design is opened without naming a view type; only a new one needs it, and there
    // a view called "symbol" in any letter case counts as a symbol even when the flag is not set.
    if (oaDesign::exists(libName, cellName, viewName)) {
        design = oaDesign::open(libName, cellName, viewName, 'w');
    } else {
        const bool symbolView = symbol || view.toLower() == QLatin1String("symbol");
        design = oaDesign::open(libName, cellName, viewName, oaViewType::get(symbolView ? oacSchematicSymbol : oacSchematic), 'w');
    }
    saving.design = design;
    saving.block = design->getTopBlock() ? design->getTopBlock() : oaBlock::create(design, true);
    // Whatever the top block still holds goes before anything is saved, as a leftover net would
    // clash with a new one of the same name. The NotImplicit flags leave implicit objects out of
    // the loops.
    destroyAll<oaTerm>(saving.block->getTerms(oacTermIterAllNotHidden | oacTermIterNotImplicit));
    destroyAll<oaPin>(saving.block->getPins());
    destroyAll<oaNet>(saving.block->getNets(oacNetIterAll | oacNetIterNotImplicit));
    destroyAll<oaShape>(saving.block->getShapes());
    destroyAll<oaInst>(saving.block->getInsts(oacInstIterNotImplicit));
}

void oaSchematicWriter::saveNet(int netNumber, const QString& name, int type)
{
    // A name such as "data<3>" makes bit 3 of the bus "data", with the base name and index passed
    // separately; any other name makes a net of its own. busName is used only in the bit case.
    const std::optional<BusBit> bit = parseBusBit(name);
    const oaScalarName busName(oaConvert::ns, bit ? bit->busName.toUtf8().constData() : "");
    oaNet* net = bit ? oaBusNetBit::create(block(), busName, unsigned(bit->index), oacSignalSigType, false, oacInheritFromTopBlock)
                     : oaNet::create(block(), oaConvert::toOaName(name), oacSignalSigType, false, oacInheritFromTopBlock);
    // Wires, dots, labels and ground marks refer to their net by this number, so a net has to be
    // saved before the shapes on it.
    netsById.insert(netNumber, net);
    if (type == 2)
        net->setGlobal(true);
    // Types 1 and 2 also get a terminal with a pin, 2 being global as well. For other types the
    // pin and terminal maps get no entry under this number.
    if (type != 1 && type != 2)
        return;
    oaTerm* term = bit ? oaBusTermBit::create(net, busName, unsigned(bit->index), oacInputOutputTermType, oacInheritFromTopBlock)
                       : oaTerm::create(net, oaConvert::toOaName(name), oacInputOutputTermType, oacInheritFromTopBlock);
    pinsById.insert(netNumber, oaPin::create(term, 0));
    termsById.insert(netNumber, term);
}

void oaSchematicWriter::saveWire(const QPolygon& points, int netNumber)
{
    // The line is drawn even when no net is registered under the number; it then simply stays
    // without one.
    oaLine* line = oaLine::create(block(), wireLayer, drawing, oaConvert::toOaPointArray(points));
    if (oaNet* net = registeredNet(netNumber))
        line->addToNet(net);
}

// A net saveNet made under that name counts too, so that a bus or connection
// on it joins it instead of failing to make a second net of the name.
oaNet* oaSchematicWriter::bundleNet(const oaBundleName& name)
{
    // Looked up before creating, so that several buses of one name share a single net.
    if (oaBundleNet* net = oaBundleNet::find(block(), name))
        return net;
    if (oaNet* net = oaNet::find(block(), oaName(name)))
        return net;
    return oaBundleNet::create(block(), name, oacSignalSigType, false, oacInheritFromTopBlock);
}

void oaSchematicWriter::saveBus(const QPolygon& points, const QString& name)
{
    // Returning this early also means that no net is made for a bus that is not drawn.
    if (points.size() < 2)
        return;
    // The net is settled before the line is created, so a kit failure over the name leaves no
    // stray line in the block.
    oaNet* net = name.isEmpty() ? nullptr : bundleNet(oaConvert::toBundleName(name));
    oaLine* line = oaLine::create(block(), wireLayer, drawing, oaConvert::toOaPointArray(points));
    // An unnamed bus has no net to tell it from a wire, and both use the same layer and purpose,
    // so the property marks it.
    if (net)
        line->addToNet(net);
    else if (name.isEmpty())
        oaStringProp::create(line, "bus", "true");
}

void oaSchematicWriter::saveWireDot(const QPoint& position, int netNumber)
{
    // The dot is 10 units across and centred on the position: (100,50) gives the box from (95,45)
    // to (105,55).
    oaEllipse* dot = oaEllipse::create(block(), wireLayer, drawing,
                                       oaBox(position.x() - 5, position.y() - 5, position.x() + 5, position.y() + 5));
    // In other styles, or with a negative number, the dot is only a drawn shape.
    if (style() == 0 && netNumber >= 0)
        if (oaNet* net = registeredNet(netNumber))
            dot->addToNet(net);
}

void oaSchematicWriter::saveWireLabel(const QString& text, const QPoint& position, const QPoint& offset, int netNumber,
                                      int height)
{
    oaText* label = nullptr;
    // Here the alignment is fixed and the offset travels as a property, so it is kept exactly.
    // Style 1 has just the six alignments of wireLabelAlignment to express it, so the exact
    // distance is lost.
    if (style() == 0) {
        label = oaText::create(block(), wireLayer, annotation, oaConvert::toOaString(text), oaConvert::toOaPoint(position),
                               oacLowerLeftTextAlign, oacR0, oacStickFont, textHeight(height), false, true, true);
        oaStringProp::create(label, "labelOffset", oaConvert::toOaString(KorvaneText::pointString(offset)));
    } else if (style() == 1) {
        label = oaText::create(block(), wireLayer, labelPurpose, oaConvert::toOaString(text), oaConvert::toOaPoint(position),
                               wireLabelAlignment(text, height, offset), oacR0, oacStickFont, textHeight(height), false,
                               true, true);
    } else {
        // Any other style writes no label at all, and the net is not touched.
        return;
    }
    if (netNumber >= 0)
        if (oaNet* net = registeredNet(netNumber))
            label->addToNet(net);
}

void oaSchematicWriter::saveGround(int netNumber, const QPoint& position)
{
    oaDot* dot = oaDot::create(block(), pinLayer, annotation, oaConvert::toOaPoint(position), 0, 0);
    // The mark also changes the net: grounding it makes it global, whatever type it was saved
    // with.
    if (oaNet* net = registeredNet(netNumber)) {
        dot->addToNet(net);
        net->setGlobal(true);
    }
}

void oaSchematicWriter::saveGlobalPort(const QString& name)
{
    // Unlike a net of type 2 in saveNet, this one gets no terminal or pin and no number, so shapes
    // cannot be attached to it by number. The name is not split into bus and bit either.
    if (oaNet* net = oaNet::create(block(), oaConvert::toOaName(name), oacSignalSigType, false, oacInheritFromTopBlock))
        net->setGlobal(true);
}
