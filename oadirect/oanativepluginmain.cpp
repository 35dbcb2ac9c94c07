#include "oanativepluginmain.h"

#include "oadatabase.h"
#include "oalibfs.h"
#include "oareadercommon.h"

#include <QFileInfo>
#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <tcl.h>

#include <cstdio>
#include <exception>

oaNativePlugInMain::oaNativePlugInMain() = default;

oaNativePlugInMain::~oaNativePlugInMain() = default;

// Every operation runs its body here: a failure never leaves the plug-in, it
// becomes the operation's empty result (and a debug line).
template <class Result, class Body>
Result oaNativePlugInMain::boundary(const char* operation, Result fallback, Body&& body) noexcept
{
    // A copy of the message: the exception is gone after its handler.
    char what[256] = "unknown error";
    try {
        return body();
    } catch (const std::exception& e) {
        std::snprintf(what, sizeof what, "%s", e.what());
    } catch (...) {
    }
    if (debug)
        std::printf("oadirect: %s failed: %s\n", operation, what);
    return fallback;
}

template <class Body>
void oaNativePlugInMain::boundary(const char* operation, Body&& body) noexcept
{
    boundary(operation, 0, [&] {
        body();
        return 0;
    });
}

void oaNativePlugInMain::notImplemented(const char* operation) const
{
    if (debug)
        std::printf("oadirect: %s not implemented\n", operation);
}

namespace {

// The reader interface this plug-in is built for.
constexpr unsigned readerAbiVersion = 2;

} // namespace

void oaNativePlugInMain::ensureLibDefs()
{
    libraries.ensureLibDefs();
}

QString oaNativePlugInMain::resolveLibPath(const QString& name, const QString& path)
{
    return libraries.resolveLibPath(name, path);
}

void oaNativePlugInMain::layoutReportError(const QString& message, int level, const QString& detail)
{
    emit reportError(message, level, detail);
}

QString oaNativePlugInMain::openExternalPcell(const QString& lib, const QString& cell, const QString& view,
                                              const QString& libPath, const QStringList& names, const QStringList& values)
{
    const OaReaderCommon::PcellVariant variant = OaReaderCommon::externalPcellVariant(lib, cell, view, libPath, names, values);
    if (variant.cellName.isEmpty())
        return {};
    emit pcellPluginMissing(variant.cellName, cell, variant.evaluator, lib, view, libPath, variant.names, variant.values,
                            variant.types);
    emit existCell(variant.cellName); // the answer is not needed here
    return variant.cellName;
}

void oaNativePlugInMain::init(bool on)
{
    debug = on;
    libraries.setDebug(on);
    cellReader.setDebug(on);
    const unsigned reported = unsigned(oa::oaDumpAbiVersion());
    if (reported != readerAbiVersion)
        std::fprintf(stderr,
                     "oadirect: oaDumpLib ABI mismatch (plugin=%u, lib=%u). Rebuild from project root: cd oaDumpLib && make "
                     "&& cd ../plugins/oadirect && make\n",
                     readerAbiVersion, reported);
    else if (debug)
        std::printf("oadirect native plugin init (no OA SDK)\n");
}

QString oaNativePlugInMain::info()
{
    return boundary("info", QString(), [&] {
        const QString top = libraries.libDefsFilename();
        return QStringLiteral("OpenAccess Native Reader (oadirect)\r\n\r\n") + QStringLiteral("Everything a static linked\r\n\r\n")
               + (top.isEmpty() ? QStringLiteral("lib.defs file not found\r\n")
                                : QStringLiteral("lib.defs file:\t") + top + QStringLiteral("\r\n"));
    });
}

QString oaNativePlugInMain::getLibDefsFilename()
{
    return boundary("getLibDefsFilename", QString(), [&] { return libraries.libDefsFilename(); });
}

QStringList oaNativePlugInMain::getLibs()
{
    return boundary("getLibs", QStringList(), [&] { return libraries.libs(); });
}

QStringList oaNativePlugInMain::getCellNames(QString lib)
{
    return boundary("getCellNames", QStringList(), [&] { return libraries.cellNames(lib); });
}

QStringList oaNativePlugInMain::getViewNames(QString lib, QString cell)
{
    return boundary("getViewNames", QStringList(), [&] { return libraries.viewNames(lib, cell); });
}

QStringList oaNativePlugInMain::getComponents(QString lib, QString libPath, bool)
{
    return boundary("getComponents", QStringList(), [&] { return libraries.components(lib, libPath); });
}

QString oaNativePlugInMain::getViewType(QString lib, QString cell, QString view)
{
    return boundary("getViewType", QString(), [&] { return libraries.viewType(lib, cell, view); });
}

QString oaNativePlugInMain::getLibPath(QString lib)
{
    return boundary("getLibPath", QString(), [&] { return libraries.libPath(lib); });
}

bool oaNativePlugInMain::existLib(QString path)
{
    return boundary("existLib", false, [&] { return libraries.existLib(path); });
}

void oaNativePlugInMain::removeView(QString lib, QString cell, QString view)
{
    boundary("removeView", [&] { libraries.removeView(lib, cell, view); });
}

void oaNativePlugInMain::removeCell(QString lib, QString cell)
{
    boundary("removeCell", [&] { libraries.removeCell(lib, cell); });
}

void oaNativePlugInMain::removeLayoutData(QString lib, QString cell)
{
    boundary("removeLayoutData", [&] { libraries.removeLayoutData(lib, cell); });
}

void oaNativePlugInMain::writeLayoutData(QString lib, QString cell, QString data)
{
    boundary("writeLayoutData", [&] { libraries.writeLayoutData(lib, cell, data); });
}

void oaNativePlugInMain::writeCdfData(QString lib, QString cell, QString cdf)
{
    boundary("writeCdfData", [&] { libraries.writeCdfData(lib, cell, cdf); });
}

bool oaNativePlugInMain::isOaLibrary(QString path, QString* libName, QString* libDir)
{
    return boundary("isOaLibrary", false, [&] { return libraries.isOaLibrary(path, libName, libDir); });
}

bool oaNativePlugInMain::existComponent(QString device, QString lib)
{
    return boundary("existComponent", false, [&] { return libraries.existComponent(device, lib); });
}

QString oaNativePlugInMain::registerLibrary(QString path)
{
    return boundary("registerLibrary", QStringLiteral("cannot register library"),
                    [&] { return libraries.registerLibrary(path); });
}

bool oaNativePlugInMain::checkLib(QString lib, QString path, bool create)
{
    return boundary("checkLib", false, [&] { return libraries.checkLib(lib, path, create); });
}

void oaNativePlugInMain::tclInit(Tcl_Interp*)
{
    // The native plug-in adds no Tcl commands.
}

// Scripts and file names go to Tcl as UTF-8, its own encoding, so that every
// character survives.
int oaNativePlugInMain::tclExecFile(Tcl_Interp* interp, QString file)
{
    if (!interp)
        return TCL_ERROR;
    return boundary("tclExecFile", int(TCL_ERROR), [&] { return Tcl_EvalFile(interp, file.toUtf8().constData()); });
}

int oaNativePlugInMain::tclExec(Tcl_Interp* interp, QString script)
{
    if (!interp)
        return TCL_ERROR;
    return boundary("tclExec", int(TCL_ERROR), [&] {
        const QByteArray bytes = script.toUtf8();
        return Tcl_EvalEx(interp, bytes.constData(), int(bytes.size()), 0);
    });
}

Tcl_Obj* oaNativePlugInMain::getInst(QString, QString, QString, QString)
{
    return nullptr; // no OpenAccess object to hand out
}

QString oaNativePlugInMain::importLayer(QString lib, int layerCount, bool mapOnly)
{
    return boundary("importLayer", QString(), [&] {
        libraries.ensureLibDefs();
        // A technology file stands for the library that holds it.
        const QString libDir = lib.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? QFileInfo(lib).absolutePath()
                                                                                      : libraries.resolveLibPath(lib, QString());
        if (libDir.isEmpty() || !OaLibFs::existLib(libDir))
            return tr("OpenAccess library not found");
        cellReader.setLayerMax(layerMax, datatypeMax);
        return cellReader.importLayer(libDir, layerCount, mapOnly);
    });
}

void oaNativePlugInMain::needLayermap(bool need)
{
    needLayerMap = need;
    cellReader.setNeedLayerMap(need);
}

void oaNativePlugInMain::setLayerMax(int layers, int datatypes)
{
    layerMax = layers;
    datatypeMax = datatypes;
    cellReader.setLayerMax(layers, datatypes);
}

void oaNativePlugInMain::setGlobalNodes(QString pattern)
{
    globalNodes = pattern;
}

void oaNativePlugInMain::setBool(bool value)
{
    cellExists = value;
}

void oaNativePlugInMain::setSchematicStyle(int style)
{
    schematicStyle = style;
}

// Operations that read or write views, layers and cell data follow.

QString oaNativePlugInMain::getViewDump(QString, QString, QString)
{
    notImplemented("getViewDump");
    return {};
}

void oaNativePlugInMain::getParameter(QString, QString, QString, QStringList*, QStringList*, QStringList*)
{
    notImplemented("getParameter");
}



void oaNativePlugInMain::openLayout(QString, QString, QString, QString)
{
    notImplemented("openLayout");
}

QString oaNativePlugInMain::openLayout(QString, QString, QString, QString, QStringList, QStringList)
{
    notImplemented("openLayout");
    return {};
}

void oaNativePlugInMain::saveLayout(QString, QString, QString, bool, QStringList, QStringList)
{
    notImplemented("saveLayout");
}

void oaNativePlugInMain::saveSchematic(QString, QString, QString)
{
    notImplemented("saveSchematic");
}

void oaNativePlugInMain::saveSymbol(QString, QString, QString)
{
    notImplemented("saveSymbol");
}

void oaNativePlugInMain::saveBox(QRect, int, int, QString)
{
    notImplemented("saveBox");
}

void oaNativePlugInMain::savePolygon(int, int, QPolygon, QString)
{
    notImplemented("savePolygon");
}

void oaNativePlugInMain::savePath(QPolygon, int, int, int, int, QString)
{
    notImplemented("savePath");
}

void oaNativePlugInMain::saveText(int, int, QString, QPoint, int, QString, int)
{
    notImplemented("saveText");
}

void oaNativePlugInMain::saveCellref(QString, QString, QString, QPoint, QString, QString, QStringList, QStringList, QStringList, QStringList)
{
    notImplemented("saveCellref");
}

void oaNativePlugInMain::saveCellrefArray(QString, QString, QString, QPoint, QString, QString, QStringList, QStringList, int, int, int, int)
{
    notImplemented("saveCellrefArray");
}

void oaNativePlugInMain::saveCellrefMultiplier(QString, QString, QString, QPoint, QString, QString, QStringList, QStringList, QStringList, QStringList)
{
    notImplemented("saveCellrefMultiplier");
}

void oaNativePlugInMain::saveClose()
{
    notImplemented("saveClose");
}

void oaNativePlugInMain::savePrBoundary(QPolygon)
{
    notImplemented("savePrBoundary");
}

void oaNativePlugInMain::loadNetlist(QString, QString, QString)
{
    notImplemented("loadNetlist");
}

void oaNativePlugInMain::loadComponent(QString, QString)
{
    notImplemented("loadComponent");
}

void oaNativePlugInMain::openSchematic(QString, QString, QString, QString)
{
    notImplemented("openSchematic");
}

void oaNativePlugInMain::saveNet(int, QString, int)
{
    notImplemented("saveNet");
}

void oaNativePlugInMain::saveWire(QPolygon, int)
{
    notImplemented("saveWire");
}

void oaNativePlugInMain::saveBus(QPolygon, QString)
{
    notImplemented("saveBus");
}

void oaNativePlugInMain::saveWireDot(QPoint, int)
{
    notImplemented("saveWireDot");
}

void oaNativePlugInMain::saveWireLabel(QString, QPoint, QPoint, int, int)
{
    notImplemented("saveWireLabel");
}

void oaNativePlugInMain::saveRect(int, int, int, int, QString)
{
    notImplemented("saveRect");
}

void oaNativePlugInMain::savePolygon(QPolygon, QString)
{
    notImplemented("savePolygon");
}

void oaNativePlugInMain::saveCircle(int, int, int, int, QString)
{
    notImplemented("saveCircle");
}

void oaNativePlugInMain::savePolyline(QPolygon, QString)
{
    notImplemented("savePolyline");
}

void oaNativePlugInMain::saveText(QString, QPoint, QString, int, int)
{
    notImplemented("saveText");
}

void oaNativePlugInMain::saveEvalText(QString, QPoint, QStringList)
{
    notImplemented("saveEvalText");
}

void oaNativePlugInMain::savePort(QString, QPoint, QString)
{
    notImplemented("savePort");
}

void oaNativePlugInMain::saveGlobalPort(QString)
{
    notImplemented("saveGlobalPort");
}

void oaNativePlugInMain::savePortPolygon(QPolygon, QString, QString)
{
    notImplemented("savePortPolygon");
}

void oaNativePlugInMain::savePortRect(int, int, int, int, QString, QString)
{
    notImplemented("savePortRect");
}

void oaNativePlugInMain::savePort(int, QPoint, bool, QString, QString)
{
    notImplemented("savePort");
}

void oaNativePlugInMain::saveBusport(QString, QPoint, bool, QString, QString)
{
    notImplemented("saveBusport");
}

void oaNativePlugInMain::saveGround(int, QPoint)
{
    notImplemented("saveGround");
}

void oaNativePlugInMain::savePlacement(QString, QString, QString, QString, QPoint, QString)
{
    notImplemented("savePlacement");
}

void oaNativePlugInMain::saveVectorPlacement(QString, QString, QString, QString, QPoint, QString, int, int)
{
    notImplemented("saveVectorPlacement");
}

void oaNativePlugInMain::saveStringProp(QString, QString)
{
    notImplemented("saveStringProp");
}

void oaNativePlugInMain::saveIntProp(QString, int)
{
    notImplemented("saveIntProp");
}

void oaNativePlugInMain::saveDoubleProp(QString, double)
{
    notImplemented("saveDoubleProp");
}

void oaNativePlugInMain::saveBoolProp(QString, bool)
{
    notImplemented("saveBoolProp");
}

void oaNativePlugInMain::savePointProp(QString, QPoint)
{
    notImplemented("savePointProp");
}

void oaNativePlugInMain::savePlacementConnection(int, QString)
{
    notImplemented("savePlacementConnection");
}

void oaNativePlugInMain::saveVectorPlacementConnection(QString, QString)
{
    notImplemented("saveVectorPlacementConnection");
}

void oaNativePlugInMain::savePropString(QString, QString)
{
    notImplemented("savePropString");
}

void oaNativePlugInMain::savePropInt(QString, int)
{
    notImplemented("savePropInt");
}
