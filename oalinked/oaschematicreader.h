#pragma once

#include "oakitapi.h"

#include <QString>

class oaLinkedSink;

// Reads one schematic view (or a symbol view opened as a schematic) for
// Korvane: cell data, one placement per instance with its properties and
// bus connections, the drawn shapes, wires, pins and texts of the top block
// in two passes, and the signal types of nets, all as the plug-in's signals.
// The design is the reader's own: it is closed when the reading ends and
// never becomes the plug-in's current design.
class oaSchematicReader {
public:
    explicit oaSchematicReader(oaLinkedSink& sink) : sink(sink) {}

    // Kit failures reach the caller; a view that does not open reaches
    // Korvane as "Aborted." and the reason.
    void open(const QString& lib, const QString& cell, const QString& view, const QString& path);

private:
    void read(const QString& lib, const QString& cell, const QString& view, const QString& path);
    void sendInstance(oaBlock* block, oaInst* inst);
    void sendShapes(oaBlock* block);
    void sendTexts(oaBlock* block);
    void sendNetTypes(oaBlock* block);

    oaLinkedSink& sink;
};
