// Device instances of a schematic being written, their properties and their
// connections, and the properties of the design.
#include "oaschematicwriter.h"

#include "korvanetexts.h"
#include "oaconvert.h"
#include "oalinkedsink.h"

#include <algorithm>

#include <QCoreApplication>

// Korvane's transform text read as the exact inverse of the reader's, so that
// a placement read and saved again keeps its orientation.
oaTransform oaSchematicWriter::placement(const QPoint& position, const QString& orientation)
{
    // An orientation that cannot be converted is reported with its text but not thrown, so the
    // caller still goes on to create the instance with the orientation that toPlacementOrient
    // returned.
    bool ok = true;
    const oaOrient orient = oaConvert::toPlacementOrient(orientation, &ok);
    if (!ok)
        sink.reportError(QCoreApplication::translate("oaPlugInMain", "non orthogonal placing are not supported in OpenAccess"), 1, orientation);
    return oaTransform(oaConvert::toOaPoint(position), orient);
}

// Sets the instance that the property and connection calls after it attach to, so Korvane has to
// send the placement first and its details before the next placement.
void oaSchematicWriter::savePlacement(const QString& lib, const QString& cell, const QString& view, const QString& name,
                                      const QPoint& position, const QString& orientation)
{
    const oaTransform transform = placement(position, orientation);
    const oaScalarName libName = oaConvert::toOaScalarName(lib);
    const oaScalarName cellName = oaConvert::toOaScalarName(cell);
    const oaScalarName viewName = oaConvert::toOaScalarName(view);
    // Without an instance in this style, properties and connections that
    // follow have nothing to attach to.
    lastScalarInst = nullptr;
    // In style 1 an instance from library "basic" is created through the overload without a name,
    // so Korvane's name for it is not written and the kit chooses one.
    if (style() == 1 && lib == QLatin1String("basic"))
        lastScalarInst = oaScalarInst::create(block(), libName, cellName, viewName, transform, nullptr,
                                              oacInheritFromTopBlock, oacNonePlacementStatus);
    else if (style() == 0 || style() == 1)
        lastScalarInst = oaScalarInst::create(block(), libName, cellName, viewName, oaConvert::toOaScalarName(name),
                                              transform, nullptr, oacInheritFromTopBlock, oacNonePlacementStatus);
    // The three pointers move together: lastInst equals whichever of lastScalarInst and
    // lastVectorInst is set, and the other one is null. In a style other than 0 and 1 all three
    // end up null.
    lastInst = lastScalarInst;
    lastVectorInst = nullptr;
}

// Counterpart of savePlacement for an instance with a bit range. It does not look at the style, so
// it creates the instance in each of them.
void oaSchematicWriter::saveVectorPlacement(const QString& lib, const QString& cell, const QString& view,
                                            const QString& name, const QPoint& position, const QString& orientation,
                                            int start, int stop)
{
    // A negative index would become a bit number beyond any bus.
    if (start < 0 || stop < 0)
        throw QCoreApplication::translate("oaPlugInMain", "no bit %1 in a vector instance").arg(std::min(start, stop));
    const oaTransform transform = placement(position, orientation);
    // The casts to unsigned rely on the check above. Start and stop are passed on in the given
    // order, so 3 and 0 stay a range that runs downwards from 3 to 0.
    lastVectorInst = oaVectorInst::create(block(), oaConvert::toOaScalarName(lib), oaConvert::toOaScalarName(cell),
                                          oaConvert::toOaScalarName(view), oaConvert::toOaScalarName(name), unsigned(start),
                                          unsigned(stop), transform, nullptr, oacInheritFromTopBlock,
                                          oacNonePlacementStatus);
    lastInst = lastVectorInst;
    lastScalarInst = nullptr;
}

// This and the other typed property calls below write to the instance placed last, and do nothing
// when there is none.
void oaSchematicWriter::saveStringProp(const QString& name, const QString& value)
{
    if (lastInst)
        oaStringProp::create(lastInst, oaConvert::toOaString(name), oaConvert::toOaString(value));
}

void oaSchematicWriter::saveIntProp(const QString& name, int value)
{
    if (lastInst)
        oaIntProp::create(lastInst, oaConvert::toOaString(name), value);
}

void oaSchematicWriter::saveDoubleProp(const QString& name, double value)
{
    if (lastInst)
        oaDoubleProp::create(lastInst, oaConvert::toOaString(name), value);
}

void oaSchematicWriter::saveBoolProp(const QString& name, bool value)
{
    if (lastInst)
        oaBooleanProp::create(lastInst, oaConvert::toOaString(name), value);
}

void oaSchematicWriter::savePointProp(const QString& name, const QPoint& value)
{
    // A point is stored as text. The reader converts it back with KorvaneText::stringToPoint for
    // the property "labelOffset" and passes other names on as plain strings.
    if (lastInst)
        oaStringProp::create(lastInst, oaConvert::toOaString(name), oaConvert::toOaString(KorvaneText::pointString(value)));
}

// Unlike saveStringProp this writes to the design itself, so it depends on no placement and can be
// called at any point while the design is open.
void oaSchematicWriter::savePropString(const QString& name, const QString& value)
{
    oaStringProp::create(saving.design, oaConvert::toOaString(name), oaConvert::toOaString(value));
}

void oaSchematicWriter::savePropInt(const QString& name, int value)
{
    oaIntProp::create(saving.design, oaConvert::toOaString(name), value);
}

// Needs both a net registered under this number and a placed instance; if either is missing, the
// connection is left out silently. The terminal is given by name, without looking it up in the
// master.
void oaSchematicWriter::savePlacementConnection(int netNumber, const QString& terminal)
{
    if (oaNet* net = registeredNet(netNumber); net && lastInst)
        oaInstTerm::create(net, lastInst, oaConvert::toOaName(terminal), oacInheritFromTopBlock);
}

// A terminal written with ",", ":" or "*" is a bundle of the placed master.
void oaSchematicWriter::saveVectorPlacementConnection(const QString& terminal, const QString& net)
{
    if (!lastInst)
        return;
    // The net side is always taken as a bundle, even when its name stands for a single net.
    oaNet* bundle = bundleNet(oaConvert::toBundleName(net));
    if (!bundle)
        return;
    // "A,B" or "D<3:0>" takes this branch, while "CLK" goes on to the connection by name at the
    // end.
    if (terminal.contains(QLatin1Char(',')) || terminal.contains(QLatin1Char(':')) || terminal.contains(QLatin1Char('*'))) {
        // A bundle terminal is connected through the terminal object itself, which only the
        // master's top block can supply. The master may be missing or have no top block, hence the
        // null checks before the search.
        oaDesign* master = lastInst->getMaster();
        oaBlock* masterBlock = master ? master->getTopBlock() : nullptr;
        if (oaBundleTerm* term = masterBlock ? oaBundleTerm::find(masterBlock, oaConvert::toBundleName(terminal)) : nullptr)
            oaInstTerm::create(bundle, lastInst, term, oacInheritFromTopBlock);
        // Returns even when the terminal was not found, so a bundle is never connected by its bare
        // name.
        return;
    }
    oaInstTerm::create(bundle, lastInst, oaConvert::toOaName(terminal), oacInheritFromTopBlock);
}
