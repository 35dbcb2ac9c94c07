#pragma once

#include "oakitapi.h"

#include <QHash>
#include <QString>

class oaLinkedSink;

// The flat netlist of one schematic view for Korvane: every single-bit net as
// a numbered node (external when a terminal of the cell lies on it), then
// every instance as a device (a vector instance as one device per bit) with
// its terminals' nodes and, where its master opens, the master's parameters
// and Korvane's cell name for it.
class oaNetlistReader {
public:
    explicit oaNetlistReader(oaLinkedSink& sink) : sink(sink) {}

    // Kit failures print "OpenAccess Exception: ..."; a view that does not
    // open, or opens without data, reaches Korvane as "Aborted." and the reason.
    void load(const QString& lib, const QString& cell, const QString& view);

private:
    void read(const QString& lib, const QString& cell, const QString& view);
    void sendNodes(oaBlock* block);
    void sendDevices(oaBlock* block, oaInst* inst, const QString& lib);
    int nodeOf(const oaNet* net);

    oaLinkedSink& sink;
    QHash<QString, int> nodes;
    int lastNode = 0;
};
