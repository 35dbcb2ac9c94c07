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

    void init(bool on) override;
    QString info() override;
    QString getLibDefsFilename() override;
    QStringList getLibs() override;
    QStringList getCellNames(QString lib) override;
    QStringList getViewNames(QString lib, QString cell) override;
    QStringList getComponents(QString lib, QString libPath, bool unused) override;
    QString getViewType(QString lib, QString cell, QString view) override;
    QString getLibPath(QString lib) override;
    QString getViewDump(QString lib, QString cell, QString view) override;
    void getParameter(QString lib, QString cell, QString view, QStringList* names, QStringList* types,
                      QStringList* values) override;
    bool existLib(QString path) override;
    void removeView(QString lib, QString cell, QString view) override;
    void removeCell(QString lib, QString cell) override;
    void removeLayoutData(QString lib, QString cell) override;
    void writeLayoutData(QString lib, QString cell, QString data) override;
    void writeCdfData(QString lib, QString cell, QString cdf) override;
    bool isOaLibrary(QString path, QString* libName, QString* libDir) override;
    bool existComponent(QString device, QString lib) override;
    QString registerLibrary(QString path) override;
    bool checkLib(QString lib, QString path, bool create) override;
    QString importLayer(QString lib, int layerCount, bool mapOnly) override;
    void openLayout(QString lib, QString cell, QString view, QString libHint) override;
    QString openLayout(QString lib, QString cell, QString view, QString libHint, QStringList names,
                       QStringList values) override;
    void tclInit(Tcl_Interp* interp) override;
    int tclExecFile(Tcl_Interp* interp, QString file) override;
    int tclExec(Tcl_Interp* interp, QString script) override;
    Tcl_Obj* getInst(QString lib, QString cell, QString view, QString instance) override;
    void needLayermap(bool need) override;
    void setLayerMax(int layerMax, int datatypeMax) override;
    void setGlobalNodes(QString pattern) override;
    void setBool(bool value) override;
    void saveLayout(QString lib, QString cell, QString view, bool withNets, QStringList nets,
                    QStringList pins) override;
    void saveSchematic(QString lib, QString cell, QString view) override;
    void saveSymbol(QString lib, QString cell, QString view) override;
    void saveBox(QRect rect, int layer, int datatype, QString net) override;
    void savePolygon(int layer, int datatype, QPolygon points, QString net) override;
    void savePath(QPolygon points, int width, int layer, int datatype, int cap, QString net) override;
    void saveText(int layer, int datatype, QString text, QPoint origin, int presentation, QString transform,
                  int height) override;
    void saveCellref(QString lib, QString cell, QString view, QPoint origin, QString transform, QString name,
                     QStringList names, QStringList values, QStringList propNames, QStringList propValues) override;
    void saveCellrefArray(QString lib, QString cell, QString view, QPoint origin, QString transform, QString name,
                          QStringList names, QStringList values, int dx, int dy, int columns, int rows) override;
    void saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint origin, QString transform,
                               QString name, QStringList names, QStringList values, QStringList propNames,
                               QStringList propValues) override;
    void saveClose() override;
    void savePrBoundary(QPolygon boundary) override;
    void loadNetlist(QString lib, QString cell, QString view) override;
    void loadComponent(QString device, QString lib) override;
    void openSchematic(QString lib, QString cell, QString view, QString path) override;
    void saveNet(int netNumber, QString name, int type) override;
    void saveWire(QPolygon points, int netNumber) override;
    void saveBus(QPolygon points, QString name) override;
    void saveWireDot(QPoint position, int netNumber) override;
    void saveWireLabel(QString text, QPoint position, QPoint offset, int netNumber, int height) override;
    void saveRect(int left, int bottom, int right, int top, QString colour) override;
    void savePolygon(QPolygon points, QString colour) override;
    void saveCircle(int left, int bottom, int right, int top, QString colour) override;
    void savePolyline(QPolygon points, QString colour) override;
    void saveText(QString text, QPoint position, QString colour, int rotation, int height) override;
    void saveEvalText(QString labelText, QPoint position, QStringList parameters) override;
    void savePort(QString name, QPoint position, QString type) override;
    void saveGlobalPort(QString name) override;
    void savePortPolygon(QPolygon points, QString name, QString type) override;
    void savePortRect(int left, int top, int right, int bottom, QString name, QString type) override;
    void savePort(int netNumber, QPoint position, bool global, QString type, QString symbol) override;
    void saveBusport(QString name, QPoint position, bool global, QString type, QString symbol) override;
    void saveGround(int netNumber, QPoint position) override;
    void savePlacement(QString lib, QString cell, QString view, QString name, QPoint position,
                       QString orientation) override;
    void saveVectorPlacement(QString lib, QString cell, QString view, QString name, QPoint position,
                             QString orientation, int start, int stop) override;
    void saveStringProp(QString name, QString value) override;
    void saveIntProp(QString name, int value) override;
    void saveDoubleProp(QString name, double value) override;
    void saveBoolProp(QString name, bool value) override;
    void savePointProp(QString name, QPoint value) override;
    void savePlacementConnection(int netNumber, QString terminal) override;
    void saveVectorPlacementConnection(QString terminal, QString net) override;
    void savePropString(QString name, QString value) override;
    void savePropInt(QString name, int value) override;
    void setSchematicStyle(int style) override;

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
