#pragma once

#include "oaPlugInCore.h"
#include "oacellwriter.h"
#include "oacomponentreader.h"
#include "oacomponentwriter.h"
#include "oadirectsink.h"
#include "oakeptfiles.h"
#include "oalibraries.h"
#include "oanetlistreader.h"
#include "oaschematicreader.h"

#include <QObject>

#include <functional>
#include <memory>

// The root object of the native OpenAccess plug-in: what Korvane loads, casts
// to oaPlugInCore and connects to. It keeps Korvane's settings and delegates
// every operation to the classes that do the work; each operation is a
// boundary that lets no exception through. The readers and writers send
// through its sink, which emits the root's signals.
class oaNativePlugInMain : public QObject, public oaPlugInCore {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID oaPlugInCore_iid FILE "oadirect.json")
    Q_INTERFACES(oaPlugInCore)

public:
    oaNativePlugInMain();
    ~oaNativePlugInMain() override;

    OA_PLUGIN_OPERATIONS

    // What the readers and writers send through; a test drives a reader of
    // its own through it.
    OaDirectSink& sink();

signals:
    OA_PLUGIN_SIGNALS

private:
    class Sink;

    template <class Result, class Body>
    Result boundary(const char* operation, Result fallback, Body&& body) noexcept;
    template <class Body>
    void boundary(const char* operation, Body&& body) noexcept;
    // With debugging on, says that an operation has nothing to act on.
    void notImplemented(const char* operation) const;
    // Tells Korvane why a change of a cell's data was not stored, if it was not.
    void reportUnsavedCellData(const QString& reason, const QString& cell);

    // Runs a read; the reason it returns, or the failure that ends it, is
    // reported as an abort: the one place a read's failure becomes Korvane's.
    void readView(const char* operation, const QString& unknownError, const std::function<QString()>& body) noexcept;
    // Opens the schematic and symbol writer for a view, or says why not.
    void beginComponentSave(const char* operation, const QString& lib, const QString& cell, const QString& view,
                            bool symbol);

    // Reads a layout view; the top cell's name (or the pcell variant's Korvane
    // evaluates), or empty after a failure, which Korvane is told of.
    QString readLayout(const QString& lib, const QString& cell, const QString& view, const QString& libHint,
                       const QStringList& names, const QStringList& values);

    OaHostSettings settings;
    bool cellExists = false; // Korvane's answer to the last existCell
    OaLibraries libraries;
    OaKeptFiles keptFiles;
    std::unique_ptr<Sink> toKorvane;
    OaCellWriter cellWriter;
    OaNetlistReader netlistReader;
    OaComponentReader componentReader;
    OaSchematicReader schematicReader;
    OaComponentWriter componentWriter;
    // saveCellrefMultiplier calls per instance name since the last save began.
    QHash<QString, int> multiplierCounts;
};
