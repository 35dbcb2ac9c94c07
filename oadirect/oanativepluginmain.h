#pragma once

#include "oaPlugInCore.h"
#include "oacellreader.h"
#include "oacellwriter.h"
#include "oacomponentreader.h"
#include "oacomponentwriter.h"
#include "oalibraries.h"
#include "oanetlistreader.h"
#include "oaschematicreader.h"

#include <QObject>

#include <functional>

// The root object of the native OpenAccess plug-in: what Korvane loads, casts
// to oaPlugInCore and connects to. It keeps Korvane's settings and delegates
// every operation to the classes that do the work; each operation is a
// boundary that lets no exception through.
class oaNativePlugInMain : public QObject, public oaPlugInCore {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID oaPlugInCore_iid FILE "oadirect.json")
    Q_INTERFACES(oaPlugInCore)

public:
    oaNativePlugInMain();
    ~oaNativePlugInMain() override;

    OA_PLUGIN_OPERATIONS

    // For the readers: lib.defs and library directories, Korvane's answer to
    // existCell, and the emitters they send through.
    void ensureLibDefs();
    QString resolveLibPath(const QString& name, const QString& path);
    bool existCellAnswer() const { return cellExists; }
    void layoutAddCellRef(const QString& cell, const QPoint& origin, const QString& trans, const QString& instance);
    void layoutAddCellRefArray(const QString& cell, const QPoint& origin, int dx, int dy, int columns, int rows,
                               const QString& trans, const QString& instance);
    void layoutAddText(const QString& text, const QPoint& origin, int height, int layer, int datatype, int presentation,
                       const QString& trans);
    void layoutAddCellData(const QString& name, const QString& value);
    void layoutAddProperty(const QString& name, const QString& value);
    void layoutPcellPluginMissing(const QString& cacheCellName, const QString& displayCellName,
                                  const QString& evaluatorName, const QString& libName, const QString& viewName,
                                  const QString& libPath, const QStringList& names, const QStringList& values,
                                  const QStringList& types);
    void layoutReportError(const QString& message, int level, const QString& detail);
    // When the view is a pcell whose evaluator lies outside the plug-in, tells
    // Korvane what to evaluate (pcellPluginMissing, then existCell) and
    // returns the variant's cell name; otherwise returns an empty text.
    // `design` is the view's file when already loaded.
    QString openExternalPcell(const QString& lib, const QString& cell, const QString& view, const QString& libPath,
                              const QStringList& names, const QStringList& values,
                              const oa::OaDatabase* design = nullptr);
    // With debugging on, says that an operation has nothing to act on.
    void notImplemented(const char* operation) const;
    // An operation that failed: "Aborted." and the reason, as Korvane is told.
    void reportAborted(const QString& reason);

signals:
    OA_PLUGIN_SIGNALS

private:
    template <class Result, class Body>
    Result boundary(const char* operation, Result fallback, Body&& body) noexcept;
    template <class Body>
    void boundary(const char* operation, Body&& body) noexcept;
    // Tells Korvane why a change of a cell's data was not stored, if it was not.
    void reportUnsavedCellData(const QString& reason, const QString& cell);

    // Runs a read; the reason it returns, or the failure that ends it, is
    // reported as an abort.
    void readView(const char* operation, const QString& unknownError, const std::function<QString()>& body) noexcept;
    // Opens the schematic and symbol writer for a view, or says why not.
    void beginComponentSave(const char* operation, const QString& lib, const QString& cell, const QString& view,
                            bool symbol);

    // Reads a layout view (after the external-pcell check); the top cell's
    // name, or empty after a failure, which Korvane is told of.
    QString readLayout(const QString& lib, const QString& cell, const QString& view, const QString& libHint,
                       const QStringList& names, const QStringList& values);

    OaLibraries libraries;
    OaCellReader cellReader{this};
    OaCellWriter cellWriter;
    OaNetlistReader netlistReader{this};
    OaComponentReader componentReader{this};
    OaSchematicReader schematicReader{this};
    OaComponentWriter componentWriter{this};
    // saveCellrefMultiplier calls per instance name since the last save began.
    QHash<QString, int> multiplierCounts;
    bool debug = false;
    bool cellExists = false;
    bool needLayerMap = true;
    int layerMax = 256;
    int datatypeMax = 256;
    int schematicStyle = 0;
    QString globalNodes;
};
