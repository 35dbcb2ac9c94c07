// Writing a layout view: opening it, its connectivity, figures, texts,
// instances, arrays, vector bits and boundary.
#include "oalayoutwriter.h"

#include "oaconvert.h"
#include "oakiterrors.h"
#include "oalinkedsink.h"
#include "oatechlayers.h"

#include <QCoreApplication>

using oaKitErrors::trace;

namespace {

// Turns Korvane's save calls into kit objects in one block. start must come first: it opens the
// design, sets the block the later calls write to, and fills the name maps for nets, terminals and
// pins. The figure calls use the pin map to attach shapes, the instance calls use the net map to
// connect terminals, and text is checked against the terminal map. saveCellref is also the way in
// for vias, which it recognises by a parameter and hands on. The maps hold plain pointers into the
// open design, so they are valid for that design alone.
template <class T, class Collection>
void destroyAll(Collection collection)
{
    oaIter<T> items(collection);
    while (T* item = items.getNext())
        item->destroy();
}

// This text is the key under which start stores existing nets, so it has to match the spelling of
// the net names passed to the save calls.
QString nameOf(const oaNet* net)
{
    oaName name;
    net->getName(name);
    return oaConvert::toString(name);
}

QString nameOf(const oaTerm* term)
{
    oaName name;
    term->getName(name);
    return oaConvert::toString(name);
}

} // namespace

void oaLayoutWriter::forget()
{
    // The pointers belong to the design being written and would dangle once it is closed. Clearing
    // nextBit makes the bits of each vector instance start at 0 again for the next view.
    pins.clear();
    terms.clear();
    nets.clear();
    nextBit.clear();
}

void oaLayoutWriter::start(const QString& lib, const QString& cell, const QString& view, bool replace,
                           const QStringList& netNames, const QStringList& pinNames)
{
    // Old names go first, so nothing from the previous design can be looked up while the new one
    // is set up.
    forget();
    saving.abandon();
    const oaScalarName libName = oaConvert::toOaScalarName(lib), cellName = oaConvert::toOaScalarName(cell),
                       viewName = oaConvert::toOaScalarName(view);
    // An existing view is opened with 'a', which keeps its contents, because without replace its
    // nets, terminals and pins are taken over below. A view that doesn't exist has to be created
    // with 'w' and needs a view type.
    oaDesign* design = oaDesign::exists(libName, cellName, viewName)
                           ? oaDesign::open(libName, cellName, viewName, 'a')
                           : oaDesign::open(libName, cellName, viewName, oaViewType::get(oacMaskLayout), 'w');
    saving.design = design;
    // The library's own technology (or the one it is attached to): one
    // remembered from reading another library is not attached to it.
    if (design->getTech())
        techLayers.readLayer(design->getLib());
    // A newly created design has no top block yet.
    saving.block = design->getTopBlock() ? design->getTopBlock() : oaBlock::create(design, true);
    oaBlock* block = saving.block;

    // With replace the connectivity is rebuilt from the name lists; otherwise the existing one is
    // kept and only read into the maps.
    if (replace) {
        destroyAll<oaTerm>(block->getTerms(oacTermIterAllNotHidden | oacTermIterNotImplicit));
        destroyAll<oaPin>(block->getPins());
        destroyAll<oaNet>(block->getNets(oacNetIterAll | oacNetIterNotImplicit));
        for (const QString& name : netNames) {
            oaNet* net = oaNet::create(block, oaConvert::toOaName(name), oacSignalSigType, false);
            nets.insert(name, net);
            // Terminals are made while walking the nets, so a pin name that isn't also a net name
            // produces nothing. Nets A, B, C with pin names A, D give three nets and one terminal
            // with a pin, A.
            if (pinNames.contains(name)) {
                oaTerm* term = oaTerm::create(net, oaConvert::toOaName(name), oacInputOutputTermType);
                terms.insert(name, term);
                pins.insert(name, oaPin::create(term, 0));
            }
        }
    } else {
        oaIter<oaNet> allNets(block->getNets(oacNetIterAll | oacNetIterNotImplicit));
        while (oaNet* net = allNets.getNext()) {
            trace(QStringLiteral("net: %1\n").arg(nameOf(net)));
            nets.insert(nameOf(net), net);
        }
        oaIter<oaTerm> allTerms(block->getTerms(oacTermIterAllNotHidden | oacTermIterNotImplicit));
        while (oaTerm* term = allTerms.getNext()) {
            trace(QStringLiteral("terminal: %1\n").arg(nameOf(term)));
            terms.insert(nameOf(term), term);
            oaIter<oaPin> termPins(term->getPins());
            // The map has room for one pin per terminal, so the first is taken and new figures
            // named after the terminal join that one. A terminal without pins gets no entry.
            if (oaPin* pin = termPins.getNext())
                pins.insert(nameOf(term), pin);
        }
    }
    // This runs in both cases: the save calls write all figures, instances and vias anew, and
    // leftovers would end up doubled. Nets, terminals and pins stay, since the maps now point to
    // them.
    destroyAll<oaShape>(block->getShapes());
    destroyAll<oaInst>(block->getInsts(oacInstIterNotImplicit));
    destroyAll<oaVia>(block->getVias());
}

// With the schematic style every figure lies on the drawing purpose.
unsigned oaLayoutWriter::purpose(int datatype) const
{
    return sink.settings().schematicStyle == 1 ? oavPurposeNumberDrawing : unsigned(datatype);
}

// The callers create the figure in the argument, so it is already in the block. An empty or
// unknown name just leaves it without a pin.
void oaLayoutWriter::addToPin(oaPinFig* figure, const QString& name) const
{
    if (!name.isEmpty())
        if (oaPin* pin = pins.value(name))
            figure->addToPin(pin);
}

// Korvane's box corners in either order: the kit's box runs from the lower
// left to the upper right corner.
void oaLayoutWriter::saveBox(const QRect& box, int layer, int datatype, const QString& net)
{
    // Corners given as (10, 0) and (0, 5) become the box 0, 0, 10, 5.
    const oaBox corners(std::min(box.left(), box.right()), std::min(box.top(), box.bottom()),
                        std::max(box.left(), box.right()), std::max(box.top(), box.bottom()));
    addToPin(oaRect::create(saving.block, unsigned(layer), purpose(datatype), corners), net);
}

void oaLayoutWriter::savePolygon(int layer, int datatype, const QPolygon& points, const QString& net)
{
    addToPin(oaPolygon::create(saving.block, unsigned(layer), purpose(datatype), oaConvert::toOaPointArray(points)), net);
}

// The kit's path style of Korvane's caps: the reader's mapping backwards.
void oaLayoutWriter::savePath(const QPolygon& points, int width, int layer, int datatype, int cap, const QString& net)
{
    // A width of 0 or less can't be a path width, and a negative one would turn huge in the
    // unsigned conversion below, so the points become a line.
    if (width < 1) {
        oaLine::create(saving.block, unsigned(layer), purpose(datatype), oaConvert::toOaPointArray(points));
        return;
    }
    // Cap 1 is round and 2 is extended; 0 and any unknown number end up truncated.
    const oaPathStyleEnum style = cap == 1 ? oacRoundPathStyle : cap == 2 ? oacExtendPathStyle : oacTruncatePathStyle;
    addToPin(oaPath::create(saving.block, unsigned(layer), purpose(datatype), unsigned(width),
                            oaConvert::toOaPointArray(points), style, 0, 0),
             net);
}

void oaLayoutWriter::saveText(int layer, int datatype, const QString& text, const QPoint& origin, int presentation,
                              const QString& transform, int height)
{
    const oaTextAlign align = oaConvert::toOaTextAlign(presentation);
    bool ok = true;
    oaOrient orient = oaConvert::toPlacementOrient(transform, &ok);
    if (!ok) {
        sink.reportError(QCoreApplication::translate("oaPlugInMain", "non orthogonal text is not supported in OpenAccess"), 2, QString());
        // The text is still written, unrotated, after the report.
        orient = oacR0;
    }
    // Negative heights are clamped before the conversion: -5 gives 0 rather than a number above
    // four billion.
    const unsigned textHeight = unsigned(std::max(0, height));
    // Text that equals a terminal's name is stored as a display of that terminal's name attribute,
    // so it is tied to the terminal instead of being a separate copy of the string.
    if (oaTerm* term = terms.value(text)) {
        oaAttrDisplay::create(term, oacNameTermAttrType, unsigned(layer), purpose(datatype), oaConvert::toOaPoint(origin),
                              align, orient, oacStickFont, textHeight, oacValueTextDisplayFormat, false, true, true);
        return;
    }
    addToPin(oaText::create(saving.block, unsigned(layer), purpose(datatype), oaConvert::toOaString(text),
                            oaConvert::toOaPoint(origin), align, orient, oacStickFont, textHeight, false, true, true),
             text);
}

oaTransform oaLayoutWriter::placement(const QPoint& origin, const QString& transform) const
{
    bool ok = true;
    oaOrient orient = oaConvert::toPlacementOrient(transform, &ok);
    if (!ok) {
        sink.reportError(QCoreApplication::translate("oaPlugInMain", "non orthogonal placing are not supported in OpenAccess"), 1, QString());
        // Unknown orientations are reported, and the instance or via is still placed at its
        // origin, unrotated.
        orient = oacR0;
    }
    return oaTransform(oaConvert::toOaPoint(origin), orient);
}

oaLayoutWriter::Instance oaLayoutWriter::instance(const QString& lib, const QString& cell, const QString& view,
                                                  const QStringList& names, const QStringList& values) const
{
    Instance made{oaConvert::toOaScalarName(lib), oaConvert::toOaScalarName(cell), oaConvert::toOaScalarName(view), {}};
    // No names means no parameters: given() then returns null and the instance is created without
    // a parameter array.
    if (names.isEmpty())
        return made;
    // From here on given() is not null. If the master can't be opened or isn't a supermaster, the
    // array stays empty and the values passed in are dropped.
    made.params.emplace();
    if (oaDesign* master = oaDesign::open(made.lib, made.cell, made.view, 'r')) {
        // Only a supermaster, the master of a parameterized cell, has defaults to merge with. They
        // are the starting point, and the names and values passed in are applied to them.
        if (master->isSuperMaster()) {
            oaParamArray defaults;
            master->getParams(defaults);
            made.params = oaConvert::mergeParameter(defaults, names, values);
        }
        // The master was opened just to read its parameters, so this open is paired with a close
        // before the instance is made.
        master->close();
    }
    return made;
}

// Terminal k of the master joins the net netNames[k] when the design has it.
void oaLayoutWriter::connect(oaInst* inst, const QStringList& termNames, const QStringList& netNames) const
{
    // The shorter list sets the limit: terminals A, B, C with nets n1, n2 leave C unconnected. A
    // net name missing from the map is skipped and no net is made for it.
    for (qsizetype k = 0; k < termNames.size() && k < netNames.size(); ++k)
        if (oaNet* net = nets.value(netNames[k]))
            oaInstTerm::create(net, inst, oaConvert::toOaName(termNames[k]));
}

void oaLayoutWriter::saveCellref(const QString& lib, const QString& cell, const QString& view, const QPoint& origin,
                                 const QString& transform, const QString& name, QStringList paramNames,
                                 QStringList paramValues, const QStringList& termNames, const QStringList& netNames)
{
    const oaTransform at = placement(origin, transform);
    // The oaType parameter tells vias from instances. Any other value than the two below leaves
    // the lists untouched, and the call goes on as an ordinary instance.
    const qsizetype type = paramNames.indexOf(QStringLiteral("oaType"));
    if (type >= 0) {
        const QString via = paramValues.value(type);
        if (via == QLatin1String("oaCustomVia") || via == QLatin1String("oaStdVia")) {
            // The marker is taken out of both lists at the same index to keep names and values
            // paired: oaType, layer1 with oaStdVia, 15 becomes layer1 with 15. This is why both
            // lists are taken by value.
            paramNames.removeAt(type);
            if (type < paramValues.size())
                paramValues.removeAt(type);
            if (via == QLatin1String("oaCustomVia"))
                saveCustomVia(at, lib, cell, view, paramNames, paramValues);
            else
                saveStdVia(at, paramNames, paramValues);
            return;
        }
    }
    // Keep this object alive until the create call is done, since given() points into it.
    const Instance master = instance(lib, cell, view, paramNames, paramValues);
    // Without a name the kit's overload that takes none is used, and the terminal and net lists
    // are not applied.
    if (name.isEmpty()) {
        oaScalarInst::create(saving.block, master.lib, master.cell, master.view, at, master.given());
        return;
    }
    connect(oaScalarInst::create(saving.block, master.lib, master.cell, master.view, oaConvert::toOaScalarName(name), at,
                                 master.given()),
            termNames, netNames);
}

void oaLayoutWriter::saveCellrefMultiplier(const QString& lib, const QString& cell, const QString& view,
                                           const QPoint& origin, const QString& transform, const QString& name,
                                           const QStringList& paramNames, const QStringList& paramValues,
                                           const QStringList& termNames, const QStringList& netNames)
{
    const oaTransform at = placement(origin, transform);
    const Instance master = instance(lib, cell, view, paramNames, paramValues);
    // Unnamed calls have no vector to belong to, so each becomes a scalar instance and uses up no
    // bit.
    if (name.isEmpty()) {
        oaScalarInst::create(saving.block, master.lib, master.cell, master.view, at, master.given());
        return;
    }
    // Korvane sends one call per bit, and the number comes from counting calls with the same name.
    // Three calls named M1 give bits 0, 1 and 2, since value() returns 0 for a name not seen yet.
    // The bits therefore follow the order of the calls.
    const int bit = nextBit.value(name);
    nextBit.insert(name, bit + 1);
    connect(oaVectorInstBit::create(saving.block, master.lib, master.cell, master.view, oaConvert::toOaScalarName(name),
                                    unsigned(bit), at, master.given()),
            termNames, netNames);
}

// Korvane's order is dx, dy, columns, rows; the kit's rows before columns.
void oaLayoutWriter::saveCellrefArray(const QString& lib, const QString& cell, const QString& view, const QPoint& origin,
                                      const QString& transform, const QString& name, const QStringList& paramNames,
                                      const QStringList& paramValues, int dx, int dy, int columns, int rows)
{
    const oaTransform at = placement(origin, transform);
    const Instance master = instance(lib, cell, view, paramNames, paramValues);
    // With dx 200, dy 300, 4 columns and 2 rows the kit receives 200, 300, 2, 4. Swapping the last
    // two would compile and turn the array's shape around.
    if (name.isEmpty())
        oaArrayInst::create(saving.block, master.lib, master.cell, master.view, at, dx, dy, unsigned(rows), unsigned(columns),
                            master.given());
    else
        oaArrayInst::create(saving.block, master.lib, master.cell, master.view, oaConvert::toOaScalarName(name), at, dx, dy,
                            unsigned(rows), unsigned(columns), master.given());
}

void oaLayoutWriter::savePrBoundary(const QPolygon& points)
{
    // start doesn't remove the boundary, so a reopened view may still have one. Its outline is
    // replaced then, because a block holds a single place-and-route boundary.
    if (oaPRBoundary* boundary = oaPRBoundary::find(saving.block))
        boundary->setEdges(oaConvert::toOaPointArray(points));
    else
        oaPRBoundary::create(saving.block, oaConvert::toOaPointArray(points));
}
