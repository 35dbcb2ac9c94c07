/*
 * Sends one view's connectivity to the sink: first a node for each distinct named net of the top
 * block, then one device per placed instance, which refers to nodes by number. That order matters,
 * since a device can only quote numbers already given out. A net met only while a device is
 * gathered gets its node just before that device is sent. A reason is returned only when the view
 * does not load, before anything reaches the sink.
 */
#include "oanetlistreader.h"

#include "oadatabase.h"
#include "oadirectsink.h"
#include "oamasterdesigns.h"
#include "oareadercommon.h"

#include <QSet>

#include <cstdio>

namespace {

constexpr quint32 kBlockOwner = 61;

// The stand-in for a terminal or net without name.
const QString& unnamed()
{
    static const QString text = QStringLiteral("unnamed");
    return text;
}

} // namespace

OaNetlistReader::OaNetlistReader(OaDirectSink& sink)
    : sink(sink)
{
}

QString OaNetlistReader::loadNetlist(const QString& lib, const QString& cell, const QString& view, const QString& libDir)
{
    oa::OaDatabase db;
    QString error;
    if (!OaReaderCommon::loadViewDesign(libDir, cell, view, db, error))
        return error;

    // Nodes, numbered from 1 in the order they are sent.
    QHash<QString, int> nodes;
    // The number is the count before the insert plus one, so callers must check that the name is
    // new. A repeated name would not grow the hash, and the next node would get the same number
    // again.
    auto addNode = [&](const QString& name, bool external) {
        const int number = int(nodes.size()) + 1;
        nodes.insert(name, number);
        sink.netlistAddNode(name, number, external);
        return number;
    };
    QSet<QString> terminalNames;
    QSet<quint32> terminalRows;
    for (const oa::TermRecord& term : db.terms())
        if (term.valid) {
            terminalNames.insert(db.text(term.name));
            // Ids count from 1 but a net's firstTerm is a row from 0, so id 3 is kept as row 2. Id
            // 0 is left out because it would wrap to all ones.
            if (term.index != 0)
                terminalRows.insert(term.index - 1);
        }
    for (const oa::NetRecord& net : db.nets()) {
        const QString& netName = db.text(net.name);
        if (!net.inBlock || netName.isEmpty())
            continue;
        // Nodes are keyed by Korvane's spelling, so A[0] is looked up as A<0>. The terminal test
        // below compares stored spellings on both sides.
        const QString name = OaReaderCommon::formatNetName(netName);
        if (nodes.contains(name))
            continue;
        // A terminal named like the net, or one on it under another name
        // (the terminal VDD of the global net VDD!).
        const bool external = terminalNames.contains(netName) || terminalRows.contains(net.firstTerm);
        const int number = addNode(name, external);
        if (sink.settings().debug)
            std::printf("oadirect netlist node %s (%d%s)\n", name.toUtf8().constData(), number, external ? ", ext" : "");
    }

    const QHash<unsigned, QString> netNames = OaReaderCommon::buildNetNames(db);
    // Grouped once by instance row, so the device loop need not scan all instance terminals for
    // each instance. The pointers refer to records owned by db, which must outlive them.
    QHash<quint32, QList<const oa::InstTermRecord*>> connectionsOf;
    for (const oa::InstTermRecord& instTerm : db.instTerms())
        if (instTerm.inBlock && instTerm.inst != oa::kNoRef)
            connectionsOf[instTerm.inst].append(&instTerm);
    OaMasterDesigns masters(sink, lib);
    const oa::InstanceList& instances = db.instances();
    for (const OaReaderCommon::PlacedInstance& placed : OaReaderCommon::placedInstances(db)) {
        const oa::InstanceView inst = instances[placed.row];
        QStringList names, values;
        // Without a master the device is still sent, just with no parameters. Owner row 0 keeps
        // out properties that belong to other owners inside the master.
        if (const oa::OaDatabase* master = masters.find(inst.libName(), inst.cellName(), inst.viewName()))
            for (const oa::PropRecord& prop : master->props())
                if (prop.ownerType == kBlockOwner && prop.ownerIndex == 0 && !master->text(prop.name).isEmpty()) {
                    names << master->text(prop.name);
                    values << master->text(prop.value);
                }
        QStringList terminals;
        QList<int> toNode;
        for (const oa::InstTermRecord* instTerm : connectionsOf.value(quint32(inst.row()))) {
            QString terminal = OaReaderCommon::formatNetName(masters.terminalName(db, inst, *instTerm));
            if (terminal.isEmpty())
                terminal = unnamed();
            // Connections whose net has no known name share one node. If five nodes exist, the
            // first such connection adds node 6 and later ones find it.
            const QString net = netNames.value(instTerm->net, unnamed());
            const auto node = nodes.constFind(net);
            terminals << terminal;
            toNode << (node != nodes.cend() ? *node : addNode(net, false));
        }
        // The lists are parallel: terminals[i] is tied to node toNode[i], and names[i] has
        // values[i].
        sink.netlistAddDevice(placed.name, inst.cellName(), terminals, toNode, names, values);
        if (sink.settings().debug)
            std::printf("oadirect netlist device %s (%s), %d connections\n", placed.name.toUtf8().constData(),
                        inst.cellName().toUtf8().constData(), int(terminals.size()));
    }
    return {};
}
