#pragma once

#include <QString>

class OaDirectSink;

// The netlist reader: the connectivity of one view as numbered nodes (one
// per net of the view's own level, and one per unknown net met late) and
// devices (one per placed instance, with its terminals' nodes and its
// master's cell properties as parameters). Masters are opened for their
// terminals and properties only; no bus is expanded into bits.
class OaNetlistReader {
public:
    explicit OaNetlistReader(OaDirectSink& sink);

    // Reads the view of a library directory; empty on success, else why not.
    QString loadNetlist(const QString& lib, const QString& cell, const QString& view, const QString& libDir);

private:
    OaDirectSink& sink;
};
