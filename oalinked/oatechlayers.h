#pragma once

#include "oakitapi.h"

#include <QString>

class oaLinkedSink;
struct oaSaveState;

// A library's technology for Korvane: its layer map before a layout is read
// or written, and on request its layers imported as Korvane's layers and
// technology layers. Signals go out through the plug-in's sink, whose
// need-layer-map setting it follows; it opens the technology of the design
// a save holds.
class oaTechLayers {
public:
    oaTechLayers(oaLinkedSink& sink, oaSaveState& saving) : sink(sink), saving(saving) {}

    // Sends the technology's layer map, or notes that the library has none.
    // Kit failures reach the caller.
    void readLayer(oaLib* lib);
    // `file` is a library name or the path of a library's tech.db. Empty
    // text on success, otherwise what went wrong.
    QString importLayer(const QString& file, int layerCount, bool asLayerMap);
    // Opens the technology of the current design's library in that mode and
    // keeps it as the open technology. Kit failures reach the caller.
    void openTech(char mode);
    // The library of the technology readLayer read last.
    const oaScalarName& techLibraryName() const { return techLibName; }

private:
    QString importTechnology(const QString& file, int layerCount, bool asLayerMap);
    void sendHostLayers(oaTech* tech, int layerCount);
    void sendTechnologyLayers(oaTech* tech, bool asLayerMap);

    oaLinkedSink& sink;
    oaSaveState& saving;
    oaScalarName techLibName;
};
