#pragma once

#include "oaPlugInCore.h"
#include "oaconvert.h"
#include "oalayoutreader.h"
#include "oalinkedsink.h"
#include "oalayoutwriter.h"
#include "oaschematicwriter.h"
#include "oatechlayers.h"

#include <functional>
#include <memory>

#include <QObject>

// The root object of the linked OpenAccess plug-in: what Korvane loads, casts
// to oaPlugInCore and connects to. Every operation is a boundary that lets no
// exception through; the work is done by oaConvert and the classes beside it,
// which send to Korvane through its sink.
class oaPlugInMain : public QObject, public oaPlugInCore, public oaConvert {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID oaPlugInCore_iid FILE "oalinked.json")
    Q_INTERFACES(oaPlugInCore)

public:
    oaPlugInMain();
    ~oaPlugInMain() override;

    OA_PLUGIN_OPERATIONS

    // What the readers and writers send through; a test drives a reader or
    // writer of its own through it.
    oaLinkedSink& sink();

    // Korvane's settings and what a save holds open, as the readers and
    // writers share them; tests look at them.
    oaLinkedSettings settings;
    oaSaveState saving;

signals:
    OA_PLUGIN_SIGNALS

private:
    class Sink;

    // One save call: nothing without an open save; a kit failure prints as
    // "ERROR (label): ..." and reaches Korvane through reportError.
    void writing(const char* label, const std::function<void()>& body);
    void reportSaveFailure(const char* label, const QString& message);

    bool existCellAnswer = false; // Korvane's answer to the last existCell
    std::unique_ptr<Sink> toKorvane;
    oaTechLayers techLayers;
    oaSchematicWriter schematicWriter;
    oaLayoutReader layoutReader;
    oaLayoutWriter layoutWriter;
};
