#pragma once

#include "oakitapi.h"

#include <QString>

class oaPlugInMain;

// A library's technology for Korvane: its layer map before a layout is read
// or written, and on request its layers imported as Korvane's layers and
// technology layers. Signals go out through the plug-in object, whose
// need-layer-map flag, technology library name, current design and open
// technology it reads and writes.
class oaTechLayers {
public:
    explicit oaTechLayers(oaPlugInMain& owner) : owner(owner) {}

    // Sends the technology's layer map, or notes that the library has none.
    // Kit failures reach the caller.
    void readLayer(oaLib* lib);
    // `file` is a library name or the path of a library's tech.db. Empty
    // text on success, otherwise what went wrong.
    QString importLayer(const QString& file, int layerCount, bool asLayerMap);
    // Opens the technology of the current design's library in that mode and
    // keeps it as the open technology. Kit failures reach the caller.
    void openTech(char mode);

private:
    QString importTechnology(const QString& file, int layerCount, bool asLayerMap);
    void sendHostLayers(oaTech* tech, int layerCount);
    void sendTechnologyLayers(oaTech* tech, bool asLayerMap);

    oaPlugInMain& owner;
};
