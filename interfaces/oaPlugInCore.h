/*
 * Declares the table of calls through which Korvane reads, edits and writes OpenAccess libraries,
 * cells and views. Library queries and edits name their target in their arguments, while the calls
 * that save single shapes, nets, ports and properties do not. An implementation therefore has to
 * remember the target between calls: saveLayout, saveSchematic or saveSymbol names the cell view,
 * the element calls follow, and saveClose takes no argument to say what it closes. The identifier
 * at the end ties the table to its version when Qt casts a loaded plug-in to it.
 */
#pragma once

#include "korvaneiid.h"
#include "oaPlugInOperations.h"
#include "oaPlugInSignals.h"

#include <QStringList>
#include <QtPlugin>

// Forward declarations are enough here, even for parameters passed by value, because the
// operations are only declared. Code that implements or calls them needs the full Qt and Tcl
// headers.
class QPoint;
class QPolygon;
class QRect;
struct Tcl_Interp;
struct Tcl_Obj;

// Korvane's OpenAccess plug-in interface. Korvane calls through this table, so
// the order of the operations is binding; both OpenAccess plug-ins implement
// it, overriding OA_PLUGIN_OPERATIONS (oaPlugInOperations.h), and declare the
// signals of OA_PLUGIN_SIGNALS (oaPlugInSignals.h).
class oaPlugInCore {
public:
    // Stands first, ahead of init, so moving it would shift the operations in the table.
    virtual ~oaPlugInCore() = default;

    virtual void init(bool debug) = 0;
    virtual QString info() = 0;
    virtual QString getLibDefsFilename() = 0;
    virtual QStringList getLibs() = 0;
    virtual QStringList getCellNames(QString lib) = 0;
    virtual QStringList getViewNames(QString lib, QString cell) = 0;
    virtual QStringList getComponents(QString lib, QString libPath, bool unused) = 0;
    virtual QString getViewType(QString lib, QString cell, QString view) = 0;
    virtual QString getLibPath(QString lib) = 0;
    virtual QString getViewDump(QString lib, QString cell, QString view) = 0;
    virtual void getParameter(QString lib, QString cell, QString view, QStringList* names, QStringList* types,
                              QStringList* values) = 0;
    virtual bool existLib(QString path) = 0;
    virtual void removeView(QString lib, QString cell, QString view) = 0;
    virtual void removeCell(QString lib, QString cell) = 0;
    virtual void removeLayoutData(QString lib, QString cell) = 0;
    virtual void writeLayoutData(QString lib, QString cell, QString data) = 0;
    virtual void writeCdfData(QString lib, QString cell, QString cdf) = 0;
    virtual bool isOaLibrary(QString path, QString* libName, QString* libDir) = 0;
    virtual bool existComponent(QString device, QString lib) = 0;
    virtual QString registerLibrary(QString path) = 0;
    virtual bool checkLib(QString lib, QString path, bool create) = 0;
    virtual QString importLayer(QString lib, int layerCount, bool mapOnly) = 0;
    // The two overloads are told apart by argument count: four arguments select this one, six the
    // one that returns a QString. Default values for names and values below would make a
    // four-argument call ambiguous.
    virtual void openLayout(QString lib, QString cell, QString view, QString libHint) = 0;
    virtual QString openLayout(QString lib, QString cell, QString view, QString libHint, QStringList names,
                               QStringList values) = 0;
    virtual void tclInit(Tcl_Interp* interp) = 0;
    virtual int tclExecFile(Tcl_Interp* interp, QString file) = 0;
    virtual int tclExec(Tcl_Interp* interp, QString script) = 0;
    // Tcl values are reference counted, so a caller that keeps the result has to take its own
    // reference.
    virtual Tcl_Obj* getInst(QString lib, QString cell, QString view, QString instance) = 0;
    virtual void needLayermap(bool need) = 0;
    virtual void setLayerMax(int layerMax, int datatypeMax) = 0;
    virtual void setGlobalNodes(QString pattern) = 0;
    virtual void setBool(bool value) = 0;
    virtual void saveLayout(QString lib, QString cell, QString view, bool withNets, QStringList nets,
                            QStringList pins) = 0;
    virtual void saveSchematic(QString lib, QString cell, QString view) = 0;
    virtual void saveSymbol(QString lib, QString cell, QString view) = 0;
    // QRect counts its last unit as inside: QRect(0, 0, 100, 50) reports right() 99 and bottom()
    // 49. Far edges computed as x() + width() and y() + height() give 100 and 50 instead.
    virtual void saveBox(QRect rect, int layer, int datatype, QString net) = 0;
    virtual void savePolygon(int layer, int datatype, QPolygon points, QString net) = 0;
    virtual void savePath(QPolygon points, int width, int layer, int datatype, int cap, QString net) = 0;
    virtual void saveText(int layer, int datatype, QString text, QPoint origin, int presentation, QString transform,
                          int height) = 0;
    virtual void saveCellref(QString lib, QString cell, QString view, QPoint origin, QString transform,
                             QString name, QStringList names, QStringList values, QStringList propNames,
                             QStringList propValues) = 0;
    // Unlike saveCellref, this takes no property lists. The four trailing integers convert
    // silently into one another, so a swapped pair still compiles.
    virtual void saveCellrefArray(QString lib, QString cell, QString view, QPoint origin, QString transform,
                                  QString name, QStringList names, QStringList values, int dx, int dy, int columns,
                                  int rows) = 0;
    virtual void saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint origin, QString transform,
                                       QString name, QStringList names, QStringList values, QStringList propNames,
                                       QStringList propValues) = 0;
    virtual void saveClose() = 0;
    virtual void savePrBoundary(QPolygon boundary) = 0;
    virtual void loadNetlist(QString lib, QString cell, QString view) = 0;
    virtual void loadComponent(QString device, QString lib) = 0;
    virtual void openSchematic(QString lib, QString cell, QString view, QString path) = 0;
    // Pairs a net number with its name. saveWire, saveWireDot and savePlacementConnection then
    // carry only the number, whereas buses are passed by name.
    virtual void saveNet(int netNumber, QString name, int type) = 0;
    virtual void saveWire(QPolygon points, int netNumber) = 0;
    virtual void saveBus(QPolygon points, QString name) = 0;
    virtual void saveWireDot(QPoint position, int netNumber) = 0;
    virtual void saveWireLabel(QString text, QPoint position, QPoint offset, int netNumber, int height) = 0;
    virtual void saveRect(int left, int bottom, int right, int top, QString colour) = 0;
    // The first argument selects the overload: a QPolygon means this coloured shape, an integer
    // the layout shape on a layer and datatype.
    virtual void savePolygon(QPolygon points, QString colour) = 0;
    virtual void saveCircle(int left, int bottom, int right, int top, QString colour) = 0;
    virtual void savePolyline(QPolygon points, QString colour) = 0;
    virtual void saveText(QString text, QPoint position, QString colour, int rotation, int height) = 0;
    virtual void saveEvalText(QString labelText, QPoint position, QStringList parameters) = 0;
    virtual void savePort(QString name, QPoint position, QString type) = 0;
    virtual void saveGlobalPort(QString name) = 0;
    virtual void savePortPolygon(QPolygon points, QString name, QString type) = 0;
    // Top comes before bottom here, the reverse of saveRect and saveCircle. All four are integers,
    // so the compiler does not notice a mix-up.
    virtual void savePortRect(int left, int top, int right, int bottom, QString name, QString type) = 0;
    virtual void savePort(int netNumber, QPoint position, bool global, QString type, QString symbol) = 0;
    virtual void saveBusport(QString name, QPoint position, bool global, QString type, QString symbol) = 0;
    virtual void saveGround(int netNumber, QPoint position) = 0;
    virtual void savePlacement(QString lib, QString cell, QString view, QString name, QPoint position,
                               QString orientation) = 0;
    virtual void saveVectorPlacement(QString lib, QString cell, QString view, QString name, QPoint position,
                                     QString orientation, int start, int stop) = 0;
    virtual void saveStringProp(QString name, QString value) = 0;
    virtual void saveIntProp(QString name, int value) = 0;
    virtual void saveDoubleProp(QString name, double value) = 0;
    virtual void saveBoolProp(QString name, bool value) = 0;
    virtual void savePointProp(QString name, QPoint value) = 0;
    virtual void savePlacementConnection(int netNumber, QString terminal) = 0;
    // The terminal comes first and the net second, opposite to savePlacementConnection. Both are
    // strings here, so swapped arguments compile.
    virtual void saveVectorPlacementConnection(QString terminal, QString net) = 0;
    // Takes the same parameters as saveStringProp but is a separate operation, as savePropInt is
    // beside saveIntProp.
    virtual void savePropString(QString name, QString value) = 0;
    virtual void savePropInt(QString name, int value) = 0;
    // An operation added after this one leaves the earlier places unchanged. It also needs a line
    // in OA_PLUGIN_OPERATIONS, since a pure virtual left without an override keeps the plug-in
    // class abstract.
    virtual void setSchematicStyle(int style) = 0;
};

// Expands to "org.kvplugins.Korvane.oaPlugInCore/1.8". The cast compares only this text, so a
// changed table under an unchanged version would still be accepted and calls would land on the
// wrong operations.
#define oaPlugInCore_iid KORVANE_IID("oaPlugInCore/1.8")
Q_DECLARE_INTERFACE(oaPlugInCore, oaPlugInCore_iid)
