#pragma once

#include "oaPlugInCore.h"
#include "oaconvert.h"
#include "oalayoutreader.h"
#include "oalayoutwriter.h"
#include "oaschematicwriter.h"
#include "oatechlayers.h"

#include <functional>

#include <QObject>

// The root object of the linked OpenAccess plug-in: what Korvane loads, casts
// to oaPlugInCore and connects to. Every operation is a boundary that lets no
// exception through; the work is done by oaConvert and the classes beside it.
class oaPlugInMain : public QObject, public oaPlugInCore, public oaConvert {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID oaPlugInCore_iid FILE "oalinked.json")
    Q_INTERFACES(oaPlugInCore)

public:
    oaPlugInMain();
    ~oaPlugInMain() override;

    OA_PLUGIN_OPERATIONS

    // The design's library, cell and view names and its pcell parameters as
    // cell data of the cell being read.
    void sendCellData(oaDesign* design);
    // Korvane's port type of a terminal of that signal and terminal type.
    QString getPortType(oaSigType sigType, oaTermType termType) const;
    // A failure a reader found itself: "Aborted." and the reason.
    void reportAborted(const QString& reason);

    // The library's technology layer map for Korvane (kit failures reach the
    // caller), and the technology opened for the writers.
    void readLayer(oaLib* lib) { techLayers.readLayer(lib); }
    void openTech(char mode) { techLayers.openTech(mode); }
    // Closes a design a save left open without saveClose, and the technology
    // held for it, and forgets both.
    void abandonDesign();

    // State the operations of the layout and schematic sides share. The kit
    // owns the objects the pointers name; nothing here closes them.
    oaDesign* design = nullptr;  // being written
    oaBlock* block = nullptr;    // top block of design
    oaTech* tech = nullptr;      // technology opened for the writers
    oaScalarName techLibName;    // library of the technology readLayer read last
    QString globalNodes;
    int layerMax = 256;
    int datatypeMax = 256;
    int schematicStyle = 0;
    bool layerMapNeeded = false; // whether a library without technology is reported
    bool existCellAnswer = false;

signals:
    OA_PLUGIN_SIGNALS

private:
    // One save call: nothing without an open save; a kit failure prints as
    // "ERROR (label): ..." and reaches Korvane through reportError.
    void writing(const char* label, const std::function<void()>& body);
    void reportSaveFailure(const char* label, const QString& message);

    oaTechLayers techLayers{*this};
    oaSchematicWriter schematicWriter{*this};
    oaLayoutReader layoutReader{*this};
    oaLayoutWriter layoutWriter{*this};
};
