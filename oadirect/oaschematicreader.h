#pragma once

#include <QString>

class OaDirectSink;
class OaMasterDesigns;

namespace oa {
class OaDatabase;
}

// The schematic reader: one schematic (or symbol) view sent to the schematic
// Korvane is loading: the cell's data, one placement per instance with its
// device name, vector range and port connections, then wires, buses, dots,
// grounds, net labels, ports and drawing figures, in the file's shape order.
// It sends no cell framing and reads no other view but the masters'
// terminal names.
class OaSchematicReader {
public:
    explicit OaSchematicReader(OaDirectSink& sink);

    // Reads the view of a library directory; empty on success, else why not
    // (what was sent before stays sent).
    QString openSchematic(const QString& lib, const QString& cell, const QString& view, const QString& libDir);

    // The steps, on a decoded design.
    void sendDesignCellData(const oa::OaDatabase& db);
    void loadInstances(const oa::OaDatabase& db, OaMasterDesigns& masters);
    void loadShapes(const oa::OaDatabase& db);

private:
    OaDirectSink& sink;
};
