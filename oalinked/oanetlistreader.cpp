/*
 * Reads one schematic view and sends it on as a flat netlist, nodes first and devices after them.
 * Failures inside the read become messages at the entry point, while the reading itself opens the
 * design, swaps a parametric cell for its default variant and runs the two passes. The first pass
 * fills a map from net name to node number. The second looks up each terminal's net in that map by
 * name, so it depends on the first having run, and both draw new numbers from the same counter.
 */
#include "oanetlistreader.h"

#include "oaconvert.h"
#include "oakiterrors.h"
#include "oaopendesign.h"
#include "oalinkedsink.h"
#include "oaschematictexts.h"
#include "oatclbridge.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

using oaKitErrors::trace;
using oaSchematicTexts::toKorvaneBusName;

namespace {

// What a device takes from its master: Korvane's cell name and the master's
// parameters, names and values as text.
struct MasterData {
    QString cellName;
    QStringList names;
    QStringList values;
};

// The master is opened only in a library the library definitions know; a
// master that does not open leaves the device its plain cell name.
MasterData masterData(const oaInst* inst, const QString& topLibrary)
{
    oaScalarName lib, cell, view;
    inst->getLibName(lib);
    inst->getCellName(cell);
    inst->getViewName(view);
    MasterData data{oaConvert::toString(cell), {}, {}};
    if (!oaConvert::getLib(lib, oaString()))
        return data;
    oaParamArray params;
    inst->getParams(params);
    // An instance without parameters opens its master as stored; one with parameters opens the
    // variant that those values select.
    oaOpenDesign master(params.getNumElements() == 0 ? oaDesign::open(lib, cell, view, 'r')
                                                     : oaDesign::open(lib, cell, view, params));
    if (!master)
        return data;
    const QList<propertyItem2> items = oaConvert::toCellData(master.get(), QStringList());
    for (const propertyItem2& item : items) {
        // Items keyed by a number are passed over. Every other item adds one entry to both lists,
        // so names and values stay in step.
        if (item.isNum())
            continue;
        data.names << item.getString();
        data.values << item.getValueString();
    }
    // The name is built from the whole item list, including the numbered items left out of the
    // parameters above.
    data.cellName = oaConvert::toCellName(items, topLibrary);
    master.closeNow();
    return data;
}

// The node map is filled and searched through this one conversion; a different spelling on either
// side would make known nets look unknown.
QString nameOf(const oaNet* net)
{
    return toKorvaneBusName(oaConvert::nameText(net));
}

} // namespace

void oaNetlistReader::load(const QString& lib, const QString& cell, const QString& view)
{
    try {
        read(lib, cell, view);
    } catch (const oaKitErrors::ReadFailure& failure) {
        sink.reportAborted(failure.reason);
    } catch (const oaException& e) {
        oaKitErrors::print(QStringLiteral("OpenAccess Exception: %1\n").arg(oaKitErrors::message(e)));
    }
}

void oaNetlistReader::read(const QString& lib, const QString& cell, const QString& view)
{
    // Declared before the design and so destroyed after it: the design's closing falls under the
    // suspension even when a failure ends the read early.
    oaTclBridge::SuspendPcellObserver quiet;
    const oaScalarName libName = oaConvert::toOaScalarName(lib);
    const oaScalarName cellName = oaConvert::toOaScalarName(cell);
    const oaScalarName viewName = oaConvert::toOaScalarName(view);
    oaOpenDesign design(oaDesign::open(libName, cellName, viewName, 'r'));
    if (!design)
        throw oaKitErrors::ReadFailure{QCoreApplication::translate("oaPlugInMain", "can not open")};
    // A super master's own parameters are its defaults, so opening the same view again with them
    // gives the variant to be read.
    if (design->isSuperMaster()) {
        if (oaConvert::debug)
            sink.reportError(QCoreApplication::translate("oaPlugInMain", "parametric cell, use defaults\n"), 4, QString());
        sink.reportError(QCoreApplication::translate("oaPlugInMain", "Parametric cell, use default netlist"), 4, QString());
        oaParamArray defaults;
        design->getParams(defaults);
        // The argument is evaluated first, so the variant is already open when reset closes the
        // super master.
        design.reset(oaDesign::open(libName, cellName, viewName, defaults));
        if (!design)
            throw oaKitErrors::ReadFailure{QCoreApplication::translate("oaPlugInMain", "can not create parametric cell")};
    }
    oaBlock* block = design->getTopBlock();
    if (!block)
        throw oaKitErrors::ReadFailure{QCoreApplication::translate("oaPlugInMain", "no netlist")};

    // Map and counter start afresh, so a second load on the same reader numbers from 1 again.
    nodes.clear();
    lastNode = 0;
    // This has to come before the devices, because nodeOf takes a name that is not in the map for
    // a new node.
    sendNodes(block);
    oaIter<oaInst> insts(block->getInsts(oacInstIterNotImplicit));
    while (oaInst* inst = insts.getNext())
        sendDevices(block, inst, lib);
    design.closeNow();
}

// Every single bit of every net, numbered from 1 in net order.
void oaNetlistReader::sendNodes(oaBlock* block)
{
    oaIter<oaNet> nets(block->getNets(oacNetIterAll | oacNetIterNotImplicit));
    while (oaNet* net = nets.getNext()) {
        QList<oaNet*> bits;
        if (net->getNumBits() < 2) {
            bits << net;
        } else {
            oaIter<oaBitNet> members(net->getSingleBitMembers());
            while (oaBitNet* member = members.getNext())
                bits << member;
        }
        for (const oaNet* bit : bits) {
            const QString name = nameOf(bit);
            // The first bit with a given name makes the node; a later one with the same name sends
            // nothing and uses up no number.
            if (nodes.contains(name))
                continue;
            nodes.insert(name, ++lastNode);
            trace(QStringLiteral("net: %1\n").arg(name));
            oaIter<oaTerm> terms(bit->getTerms(oacTermIterNotImplicit));
            const bool external = terms.getNext() != nullptr;
            if (external)
                trace(QStringLiteral("external: %1\n").arg(name));
            sink.netlistAddNode(name, lastNode, external);
        }
    }
}

// A net not among the nodes (or no net, "unnamed") gets a node of its own
// for each terminal on it.
int oaNetlistReader::nodeOf(const oaNet* net)
{
    const QString name = net ? nameOf(net) : QStringLiteral("unnamed");
    const auto found = nodes.constFind(name);
    if (found != nodes.constEnd())
        return *found;
    // The new number is not entered in the map. With lastNode at 7, two terminals on the same
    // unknown net become nodes 8 and 9.
    sink.netlistAddNode(name, ++lastNode, false);
    return lastNode;
}

void oaNetlistReader::sendDevices(oaBlock* block, oaInst* inst, const QString& lib)
{
    oaString instName;
    inst->getName(oaConvert::ns, instName);
    const QString name = oaConvert::toString(instName);
    const MasterData master = masterData(inst, lib);

    // One device per bit of a vector instance, named base<index>, bit n of
    // each terminal's net for the n-th of them.
    struct Device {
        QString name;
        int bit; // -1: the terminals' nets themselves
    };
    // The single entry stays in force for a scalar instance, and also when no vector definition is
    // found under the base name.
    QList<Device> devices{{name, -1}};
    if (inst->getNumBits() >= 2) {
        const qsizetype bracket = name.indexOf(QLatin1Char('['));
        // A name such as I1[3:0] gives the base I1; a bracket in the very first place is not cut,
        // so the base is never empty because of it.
        const QString base = bracket >= 1 ? name.left(bracket) : name;
        oaVectorInst* first = nullptr;
        if (oaVectorInstDef* def = oaVectorInstDef::find(block, oaConvert::toOaScalarName(base))) {
            oaIter<oaVectorInst> bits(def->getVectorInsts());
            first = bits.getNext();
        }
        if (first) {
            devices.clear();
            const int start = int(first->getStart()), stop = int(first->getStop());
            // The range may run downwards: start 3 and stop 0 give base<3>, base<2>, base<1> and
            // base<0>, with bits 0, 1, 2 and 3.
            const int step = stop >= start ? 1 : -1;
            for (int index = start, n = 0;; index += step, ++n) {
                devices << Device{QStringLiteral("%1<%2>").arg(base).arg(index), n};
                // Tested after the entry is added, so stop itself is included and equal start and
                // stop give one device.
                if (index == stop)
                    break;
            }
        }
    }

    for (const Device& device : devices) {
        QStringList connections;
        QList<int> toNode;
        oaIter<oaInstTerm> instTerms(inst->getInstTerms(oacInstTermIterNotImplicit));
        while (const oaInstTerm* instTerm = instTerms.getNext()) {
            const oaNet* net = instTerm->getNet();
            // A one-bit net serves every bit; a bit the net lacks is unconnected.
            if (net && device.bit >= 0 && net->getNumBits() > 1)
                net = unsigned(device.bit) < net->getNumBits() ? net->getBit(unsigned(device.bit)) : nullptr;
            // Each terminal adds one entry to toNode and one to connections, so equal positions
            // belong together. A null net keeps its place through a node called "unnamed".
            toNode << nodeOf(net);
            oaString term;
            instTerm->getTermName(oaConvert::ns, term);
            connections << oaConvert::toString(term);
        }
        sink.netlistAddDevice(device.name, master.cellName, connections, toNode, master.names, master.values);
    }
}
