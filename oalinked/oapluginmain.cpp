#include "oapluginmain.h"

#include "oacelldata.h"
#include "oainstancelookup.h"
#include "oakiterrors.h"
#include "oanetlistreader.h"
#include "oaschematicreader.h"
#include "oaschematictexts.h"
#include "oatclbridge.h"

#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <cstdio>

using oaKitErrors::guarded;

// The oaConvert operations that share a slot's name are called qualified:
// unqualified, the name would mean the slot itself.

oaPlugInMain::oaPlugInMain() = default;

// The kit's objects stay open: closing them is the business of the
// operations that opened them.
oaPlugInMain::~oaPlugInMain() = default;

void oaPlugInMain::notBuilt(const char* operation) const
{
    if (debug)
        std::printf("oalinked: %s is not available yet\n", operation);
}

void oaPlugInMain::init(bool on)
{
    schematicStyle = 0;
    debug = on;
    if (!guarded("init", false, [] {
            oaConvert::init();
            return true;
        }))
        return;
    layerMapNeeded = true;
    tech = nullptr;
    if (debug)
        oaKitErrors::printLine(QStringLiteral("oa init plugin done"));
}

QString oaPlugInMain::info()
{
    return guarded("info", QString(), [] { return infoText(); });
}

QString oaPlugInMain::getLibDefsFilename()
{
    return guarded("getLibDefsFilename", QString(), [] { return libDefsFilename(); });
}

QStringList oaPlugInMain::getLibs()
{
    return getLibraries();
}

QStringList oaPlugInMain::getCellNames(QString lib)
{
    return getCells(lib);
}

QStringList oaPlugInMain::getViewNames(QString lib, QString cell)
{
    return getViews(lib, cell);
}

QStringList oaPlugInMain::getComponents(QString lib, QString libPath, bool)
{
    return oaConvert::getComponents(lib, libPath);
}

QString oaPlugInMain::getViewType(QString lib, QString cell, QString view)
{
    return oaConvert::getViewType(lib, cell, view);
}

QString oaPlugInMain::getLibPath(QString lib)
{
    return guarded("getLibPath", QString(), [&] { return oaConvert::getLibPath(lib); });
}

QString oaPlugInMain::getViewDump(QString, QString, QString)
{
    notBuilt("getViewDump");
    return {};
}

void oaPlugInMain::getParameter(QString, QString, QString, QStringList*, QStringList*, QStringList*)
{
    notBuilt("getParameter");
}

bool oaPlugInMain::existLib(QString path)
{
    return guarded("existLib", false, [&] { return oaConvert::existLib(path); });
}

void oaPlugInMain::removeView(QString lib, QString cell, QString view)
{
    guarded("removeView", [&] { oaCellData::removeView(lib, cell, view); });
}

void oaPlugInMain::removeCell(QString lib, QString cell)
{
    guarded("removeCell", [&] { oaCellData::removeCell(lib, cell); });
}

void oaPlugInMain::removeLayoutData(QString lib, QString cell)
{
    guarded("removeLayoutData", [&] { oaCellData::removeLayoutData(lib, cell); });
}

void oaPlugInMain::writeLayoutData(QString lib, QString cell, QString data)
{
    guarded("writeLayoutData", [&] { oaCellData::writeLayoutData(lib, cell, data); });
}

void oaPlugInMain::writeCdfData(QString lib, QString cell, QString cdf)
{
    guarded("writeCdfData", [&] { oaCellData::writeCdfData(lib, cell, cdf); });
}

bool oaPlugInMain::isOaLibrary(QString path, QString* libName, QString* libDir)
{
    return oaConvert::isOaLibrary(path, libName, libDir);
}

bool oaPlugInMain::existComponent(QString device, QString lib)
{
    return oaConvert::existComponent(device, lib);
}

QString oaPlugInMain::registerLibrary(QString path)
{
    return registerLibraryPath(path);
}

bool oaPlugInMain::checkLib(QString lib, QString path, bool create)
{
    try {
        return oaConvert::checkLib(lib, path, create);
    } catch (...) {
        return false;
    }
}

QString oaPlugInMain::importLayer(QString lib, int layerCount, bool mapOnly)
{
    return guarded("importLayer", QString(), [&] { return techLayers.importLayer(lib, layerCount, mapOnly); });
}

void oaPlugInMain::openLayout(QString, QString, QString, QString)
{
    notBuilt("openLayout");
}

QString oaPlugInMain::openLayout(QString, QString, QString, QString, QStringList, QStringList)
{
    notBuilt("openLayout");
    return {};
}

// Scripts and file names go to Tcl as UTF-8, its own encoding, so that every
// character survives.
void oaPlugInMain::tclInit(Tcl_Interp* interp)
{
    if (interp)
        guarded("tclInit", [&] { oaTclBridge::init(interp); });
}

int oaPlugInMain::tclExecFile(Tcl_Interp* interp, QString file)
{
    if (!interp)
        return TCL_ERROR;
    return guarded("tclExecFile", int(TCL_ERROR), [&] { return oaTclBridge::execFile(interp, file.toUtf8().constData()); });
}

int oaPlugInMain::tclExec(Tcl_Interp* interp, QString script)
{
    if (!interp)
        return TCL_ERROR;
    return guarded("tclExec", int(TCL_ERROR), [&] { return oaTclBridge::exec(interp, script.toUtf8().constData()); });
}

Tcl_Obj* oaPlugInMain::getInst(QString lib, QString cell, QString view, QString instance)
{
    return guarded("getInst", static_cast<Tcl_Obj*>(nullptr),
                   [&] { return lookupInstance(*this, lib, cell, view, instance); });
}

void oaPlugInMain::needLayermap(bool need)
{
    layerMapNeeded = need;
}

void oaPlugInMain::setLayerMax(int layer, int datatype)
{
    layerMax = layer;
    datatypeMax = datatype;
}

void oaPlugInMain::setGlobalNodes(QString pattern)
{
    globalNodes = pattern;
}

void oaPlugInMain::setBool(bool value)
{
    existCellAnswer = value;
}

void oaPlugInMain::setSchematicStyle(int style)
{
    schematicStyle = style;
}

// ---------------------------------------------------------------------------
// Reading schematics

void oaPlugInMain::sendCellData(oaDesign* design)
{
    for (const propertyItem2& item : toCellData(design, QStringList())) {
        if (item.isNum())
            emit addCellNumData(item.getNum(), item.getValueString());
        else if (item.hasIntValue())
            emit addCellDataInt(item.getString(), item.getValueInt());
        else if (item.hasFloatValue())
            emit addCellDataFloat(item.getString(), item.getValueFloat());
        else
            emit addCellData(item.getString(), item.getValueString());
    }
}

QString oaPlugInMain::getPortType(oaSigType sigType, oaTermType termType) const
{
    return oaSchematicTexts::portType(sigType, termType);
}

void oaPlugInMain::reportAborted(const QString& reason)
{
    emit reportError(tr("Aborted."), 0, QString());
    emit reportError(reason, 1, QString());
}

void oaPlugInMain::openSchematic(QString lib, QString cell, QString view, QString path)
{
    guarded("openSchematic", [&] { oaSchematicReader(*this).open(lib, cell, view, path); });
}

void oaPlugInMain::loadNetlist(QString lib, QString cell, QString view)
{
    guarded("loadNetlist", [&] { oaNetlistReader(*this).load(lib, cell, view); });
}

// ---------------------------------------------------------------------------
// Layout and schematic reading and writing: not built yet.

void oaPlugInMain::saveLayout(QString, QString, QString, bool, QStringList, QStringList) { notBuilt("saveLayout"); }
void oaPlugInMain::saveSchematic(QString, QString, QString) { notBuilt("saveSchematic"); }
void oaPlugInMain::saveSymbol(QString, QString, QString) { notBuilt("saveSymbol"); }
void oaPlugInMain::saveBox(QRect, int, int, QString) { notBuilt("saveBox"); }
void oaPlugInMain::savePolygon(int, int, QPolygon, QString) { notBuilt("savePolygon"); }
void oaPlugInMain::savePath(QPolygon, int, int, int, int, QString) { notBuilt("savePath"); }
void oaPlugInMain::saveText(int, int, QString, QPoint, int, QString, int) { notBuilt("saveText"); }
void oaPlugInMain::saveCellref(QString, QString, QString, QPoint, QString, QString, QStringList, QStringList, QStringList,
                               QStringList)
{
    notBuilt("saveCellref");
}
void oaPlugInMain::saveCellrefArray(QString, QString, QString, QPoint, QString, QString, QStringList, QStringList, int,
                                    int, int, int)
{
    notBuilt("saveCellrefArray");
}
void oaPlugInMain::saveCellrefMultiplier(QString, QString, QString, QPoint, QString, QString, QStringList, QStringList,
                                         QStringList, QStringList)
{
    notBuilt("saveCellrefMultiplier");
}
void oaPlugInMain::saveClose() { notBuilt("saveClose"); }
void oaPlugInMain::savePrBoundary(QPolygon) { notBuilt("savePrBoundary"); }
void oaPlugInMain::loadComponent(QString, QString) { notBuilt("loadComponent"); }
void oaPlugInMain::saveNet(int, QString, int) { notBuilt("saveNet"); }
void oaPlugInMain::saveWire(QPolygon, int) { notBuilt("saveWire"); }
void oaPlugInMain::saveBus(QPolygon, QString) { notBuilt("saveBus"); }
void oaPlugInMain::saveWireDot(QPoint, int) { notBuilt("saveWireDot"); }
void oaPlugInMain::saveWireLabel(QString, QPoint, QPoint, int, int) { notBuilt("saveWireLabel"); }
void oaPlugInMain::saveRect(int, int, int, int, QString) { notBuilt("saveRect"); }
void oaPlugInMain::savePolygon(QPolygon, QString) { notBuilt("savePolygon"); }
void oaPlugInMain::saveCircle(int, int, int, int, QString) { notBuilt("saveCircle"); }
void oaPlugInMain::savePolyline(QPolygon, QString) { notBuilt("savePolyline"); }
void oaPlugInMain::saveText(QString, QPoint, QString, int, int) { notBuilt("saveText"); }
void oaPlugInMain::saveEvalText(QString, QPoint, QStringList) { notBuilt("saveEvalText"); }
void oaPlugInMain::savePort(QString, QPoint, QString) { notBuilt("savePort"); }
void oaPlugInMain::saveGlobalPort(QString) { notBuilt("saveGlobalPort"); }
void oaPlugInMain::savePortPolygon(QPolygon, QString, QString) { notBuilt("savePortPolygon"); }
void oaPlugInMain::savePortRect(int, int, int, int, QString, QString) { notBuilt("savePortRect"); }
void oaPlugInMain::savePort(int, QPoint, bool, QString, QString) { notBuilt("savePort"); }
void oaPlugInMain::saveBusport(QString, QPoint, bool, QString, QString) { notBuilt("saveBusport"); }
void oaPlugInMain::saveGround(int, QPoint) { notBuilt("saveGround"); }
void oaPlugInMain::savePlacement(QString, QString, QString, QString, QPoint, QString) { notBuilt("savePlacement"); }
void oaPlugInMain::saveVectorPlacement(QString, QString, QString, QString, QPoint, QString, int, int)
{
    notBuilt("saveVectorPlacement");
}
void oaPlugInMain::saveStringProp(QString, QString) { notBuilt("saveStringProp"); }
void oaPlugInMain::saveIntProp(QString, int) { notBuilt("saveIntProp"); }
void oaPlugInMain::saveDoubleProp(QString, double) { notBuilt("saveDoubleProp"); }
void oaPlugInMain::saveBoolProp(QString, bool) { notBuilt("saveBoolProp"); }
void oaPlugInMain::savePointProp(QString, QPoint) { notBuilt("savePointProp"); }
void oaPlugInMain::savePlacementConnection(int, QString) { notBuilt("savePlacementConnection"); }
void oaPlugInMain::saveVectorPlacementConnection(QString, QString) { notBuilt("saveVectorPlacementConnection"); }
void oaPlugInMain::savePropString(QString, QString) { notBuilt("savePropString"); }
void oaPlugInMain::savePropInt(QString, int) { notBuilt("savePropInt"); }
