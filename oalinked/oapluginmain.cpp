/*
 * Takes Korvane's calls and passes them to the readers, the writers and the kit helpers, turning
 * failures into fallback values or reports on the way. Saving is a session: a start call for a
 * layout, schematic or symbol opens a design in the shared save state, element calls add to it,
 * and saveClose stores and closes it. Element calls pass through one gate that drops them while no
 * block is open. Settings and the answer to existCell are kept here, and the readers see them
 * through the sink.
 */
#include "oapluginmain.h"

#include "oacelldata.h"
#include "oadump.h"
#include "oainstancelookup.h"
#include "oacomponentreader.h"
#include "oakiterrors.h"
#include "oanetlistreader.h"
#include "oaschematicreader.h"
#include "oaschematictexts.h"
#include "oasignalemitter.h"
#include "oatclbridge.h"

#include <QPoint>
#include <QPolygon>
#include <QRect>


using oaKitErrors::guarded;

// The oaConvert operations that share a slot's name are called qualified:
// unqualified, the name would mean the slot itself.

// The sink of the readers and writers: the root's signals, and Korvane's
// answer and settings as the root keeps them.
class oaPlugInMain::Sink final : public OaSignalEmitter<oaPlugInMain, oaLinkedSink> {
public:
    using OaSignalEmitter::OaSignalEmitter;

    // Both accessors look at the root at the moment of the call, so an answer or setting that
    // Korvane changes during a read is seen by the reader already running.
    bool existCellAnswer() const override { return root->existCellAnswer; }
    const oaLinkedSettings& settings() const override { return root->settings; }
};

// The members after toKorvane dereference it, so it must be declared before them in the class:
// members are initialised in declaration order, whatever order this list has. The same save state
// goes to techLayers and to both writers, which is how saveClose can finish what any of them
// opened.
oaPlugInMain::oaPlugInMain()
    : toKorvane(std::make_unique<Sink>(this))
    , techLayers(*toKorvane, saving)
    , schematicWriter(*toKorvane, saving)
    , layoutReader(*toKorvane, techLayers)
    , layoutWriter(*toKorvane, saving, techLayers)
{
}

// The kit's objects stay open: closing them is the business of the
// operations that opened them.
oaPlugInMain::~oaPlugInMain() = default;

oaLinkedSink& oaPlugInMain::sink()
{
    return *toKorvane;
}

// Puts the plug-in in its starting state; settings such as needLayermap and setSchematicStyle must
// be made after it, since it overwrites them. The layer limits and the pattern of global nodes are
// left alone.
void oaPlugInMain::init(bool on)
{
    settings.schematicStyle = 0;
    debug = on;
    // If the kit does not start, the method ends here: the style and debug flag have changed
    // already, but the layer map setting and the held technology have not.
    if (!guarded("init", false, [] {
            oaConvert::init();
            return true;
        }))
        return;
    settings.layerMapNeeded = true;
    saving.tech = nullptr;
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

QString oaPlugInMain::getViewDump(QString lib, QString cell, QString view)
{
    return guarded("getViewDump", QString(), [&] { return oaDump::getViewDump(lib, cell, view); });
}

// The reader appends to the lists without clearing them, so a caller who wants only this cell's
// parameters passes empty ones. Any of the three may be null.
void oaPlugInMain::getParameter(QString lib, QString cell, QString view, QStringList* names, QStringList* types,
                                QStringList* values)
{
    guarded("getParameter", [&] { layoutReader.getParameter(lib, cell, view, names, types, values); });
}

// False has two meanings here: the library does not exist, or the question itself failed.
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

// Failures of every kind become false, with nothing printed or sent from here; the caller sees no
// difference between a library that fails the check and a check that broke off.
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

// This form takes no parameters and returns nothing; the overload below adds parameter names and
// values and returns a string, empty on failure. Both use the same label, so their messages look
// alike.
void oaPlugInMain::openLayout(QString lib, QString cell, QString view, QString libHint)
{
    guarded("openLayout", [&] { layoutReader.openLayout(lib, cell, view, libHint); });
}

QString oaPlugInMain::openLayout(QString lib, QString cell, QString view, QString libHint, QStringList names,
                                 QStringList values)
{
    return guarded("openLayout", QString(), [&] { return layoutReader.openLayout(lib, cell, view, libHint, names, values); });
}

// Scripts and file names go to Tcl as UTF-8, its own encoding, so that every
// character survives.
void oaPlugInMain::tclInit(Tcl_Interp* interp)
{
    // A null interpreter is passed over silently here, whereas the two calls that run Tcl code
    // answer it with TCL_ERROR.
    if (interp)
        guarded("tclInit", [&] { oaTclBridge::init(interp); });
}

int oaPlugInMain::tclExecFile(Tcl_Interp* interp, QString file)
{
    if (!interp)
        return TCL_ERROR;
    // The UTF-8 bytes are a temporary that lasts only until this call returns, so the pointer
    // handed over is valid during the run and not after it.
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
    // The cast gives the fallback the type Tcl_Obj*; a bare nullptr has a type of its own, which
    // does not match what the lookup returns.
    return guarded("getInst", static_cast<Tcl_Obj*>(nullptr),
                   [&] { return lookupInstance(lib, cell, view, instance); });
}

// Since init sets this to true, switching the report off has to follow init.
void oaPlugInMain::needLayermap(bool need)
{
    settings.layerMapNeeded = need;
}

// The limits are exclusive. With both at 256, the default, layer 255 keeps its number and layer
// 256 arrives as 0.
void oaPlugInMain::setLayerMax(int layer, int datatype)
{
    settings.layerMax = layer;
    settings.datatypeMax = datatype;
}

void oaPlugInMain::setGlobalNodes(QString pattern)
{
    settings.globalNodes = pattern;
}

// Korvane's reply to the existCell signal. It has to be given before the reader that sent the
// signal looks at the answer, and it stays in place until the next call.
void oaPlugInMain::setBool(bool value)
{
    existCellAnswer = value;
}

void oaPlugInMain::setSchematicStyle(int style)
{
    settings.schematicStyle = style;
}

// ---------------------------------------------------------------------------
// Reading schematics

void oaPlugInMain::openSchematic(QString lib, QString cell, QString view, QString path)
{
    // A reader is built for this one call, so no member state passes from one schematic to the
    // next. The component and netlist readers below are used in the same way.
    guarded("openSchematic", [&] { oaSchematicReader(*toKorvane).open(lib, cell, view, path); });
}

void oaPlugInMain::loadComponent(QString device, QString lib)
{
    guarded("loadComponent", [&] { oaComponentReader(*toKorvane).load(device, lib); });
}

void oaPlugInMain::loadNetlist(QString lib, QString cell, QString view)
{
    // The netlist reader already turns kit exceptions and views that do not open into messages;
    // the guard is there for whatever else it lets through.
    guarded("loadNetlist", [&] { oaNetlistReader(*toKorvane).load(lib, cell, view); });
}

// ---------------------------------------------------------------------------
// Layout and schematic reading and writing: not built yet.

// ---------------------------------------------------------------------------
// Writing layouts

void oaPlugInMain::saveLayout(QString lib, QString cell, QString view, bool replace, QStringList nets, QStringList pins)
{
    // A start call cannot go through writing, which would turn it away because no block is open
    // yet. It therefore catches and reports its own failure.
    if (const std::optional<QString> failed =
            oaKitErrors::failure([&] { layoutWriter.start(lib, cell, view, replace, nets, pins); }))
        reportSaveFailure("saveLayout", *failed);
}

// As with the other element calls, a failure is reported under the slot's name and the save stays
// open, so the elements that follow are still tried.
void oaPlugInMain::saveBox(QRect rect, int layer, int datatype, QString net)
{
    writing("saveBox", [&] { layoutWriter.saveBox(rect, layer, datatype, net); });
}

// The argument list decides the writer: layer and datatype lead to the layout writer, while the
// overload with a colour belongs to the schematic writer.
void oaPlugInMain::savePolygon(int layer, int datatype, QPolygon points, QString net)
{
    writing("savePolygon", [&] { layoutWriter.savePolygon(layer, datatype, points, net); });
}

void oaPlugInMain::savePath(QPolygon points, int width, int layer, int datatype, int cap, QString net)
{
    writing("savePath", [&] { layoutWriter.savePath(points, width, layer, datatype, cap, net); });
}

// Like savePolygon, this has an overload for schematics, which begins with the text and takes a
// colour in place of layer and datatype.
void oaPlugInMain::saveText(int layer, int datatype, QString text, QPoint origin, int presentation, QString transform,
                            int height)
{
    writing("saveText", [&] { layoutWriter.saveText(layer, datatype, text, origin, presentation, transform, height); });
}

void oaPlugInMain::saveCellref(QString lib, QString cell, QString view, QPoint origin, QString transform, QString name,
                               QStringList names, QStringList values, QStringList termNames, QStringList netNames)
{
    writing("saveCellref", [&] {
        layoutWriter.saveCellref(lib, cell, view, origin, transform, name, names, values, termNames, netNames);
    });
}

// The last four arguments are all plain integers, so the compiler cannot notice a swap: the order
// is dx, dy, columns, rows, here and in the writer.
void oaPlugInMain::saveCellrefArray(QString lib, QString cell, QString view, QPoint origin, QString transform,
                                    QString name, QStringList names, QStringList values, int dx, int dy, int columns,
                                    int rows)
{
    writing("saveCellrefArray", [&] {
        layoutWriter.saveCellrefArray(lib, cell, view, origin, transform, name, names, values, dx, dy, columns, rows);
    });
}

void oaPlugInMain::saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint origin, QString transform,
                                         QString name, QStringList names, QStringList values, QStringList termNames,
                                         QStringList netNames)
{
    writing("saveCellrefMultiplier", [&] {
        layoutWriter.saveCellrefMultiplier(lib, cell, view, origin, transform, name, names, values, termNames, netNames);
    });
}

void oaPlugInMain::savePrBoundary(QPolygon points)
{
    writing("savePrBoundary", [&] { layoutWriter.savePrBoundary(points); });
}

// ---------------------------------------------------------------------------
// Writing schematics and symbols

void oaPlugInMain::reportSaveFailure(const char* label, const QString& message)
{
    // The message takes two routes, the printed error and the signal to Korvane, and the label
    // names the failing operation in both.
    oaKitErrors::printError(label, message);
    emit reportError(message, 1, QString::fromLatin1(label));
}

// The gate for all element calls: runs the body only while a save has a block open, and turns a
// failure in it into a report, so that it does not travel on to the caller.
void oaPlugInMain::writing(const char* label, const std::function<void()>& body)
{
    // This case is only traced. After a start that opened nothing, Korvane thus gets the one
    // report about the start and not another for each element it goes on to send.
    if (!saving.block) {
        oaKitErrors::trace(QStringLiteral("%1: no save open\n").arg(QLatin1String(label)));
        return;
    }
    if (const std::optional<QString> failed = oaKitErrors::failure(body))
        reportSaveFailure(label, *failed);
}

void oaPlugInMain::saveSchematic(QString lib, QString cell, QString view)
{
    // The same writer serves schematics and symbols; the last argument is false for a schematic
    // and true for a symbol.
    if (const std::optional<QString> failed = oaKitErrors::failure([&] { schematicWriter.start(lib, cell, view, false); }))
        reportSaveFailure("saveSchematic", *failed);
}

void oaPlugInMain::saveSymbol(QString lib, QString cell, QString view)
{
    if (const std::optional<QString> failed = oaKitErrors::failure([&] { schematicWriter.start(lib, cell, view, true); })) {
        // The signal has the same form as for the other saves, but the printed line uses the
        // "OpenAccess Exception" wording and so does not go through reportSaveFailure.
        oaKitErrors::print(QStringLiteral("OpenAccess Exception: %1\n").arg(*failed));
        emit reportError(*failed, 1, QStringLiteral("saveSymbol"));
    }
}

// The design saved and closed, the technology opened for writing too; what
// named the design's objects is forgotten with it.
void oaPlugInMain::saveClose()
{
    // All steps share one failure check, so the first that throws skips the rest. If saving the
    // design throws, the state still names it, which is what oaSaveState::abandon needs to close
    // it later.
    if (const std::optional<QString> failed = oaKitErrors::failure([&] {
            if (saving.design) {
                saving.design->save();
                saving.design->close();
            }
            saving.design = nullptr;
            // The block goes with its design; with this pointer null, writing turns away any
            // element sent after the close.
            saving.block = nullptr;
            // Both writers are told, whichever of them was in use, and also when no design was
            // open.
            schematicWriter.forget();
            layoutWriter.forget();
            // Only a technology in mode 'a' or 'w' is stored, closed and dropped. One held in
            // another mode stays open and stays in the save state.
            if (saving.tech && (saving.tech->getMode() == 'a' || saving.tech->getMode() == 'w')) {
                saving.tech->save();
                saving.tech->close();
                saving.tech = nullptr;
            }
        }))
        reportSaveFailure("saveClose", *failed);
}

// Brings a net's number and name together; wires, dots, labels, grounds and placement connections
// then refer to the net by that number.
void oaPlugInMain::saveNet(int netNumber, QString name, int type)
{
    writing("saveNet", [&] { schematicWriter.saveNet(netNumber, name, type); });
}

void oaPlugInMain::saveWire(QPolygon points, int netNumber)
{
    writing("saveWire", [&] { schematicWriter.saveWire(points, netNumber); });
}

// A bus is identified by its name, unlike a wire, which carries a net number.
void oaPlugInMain::saveBus(QPolygon points, QString name)
{
    writing("saveBus", [&] { schematicWriter.saveBus(points, name); });
}

void oaPlugInMain::saveWireDot(QPoint position, int netNumber)
{
    writing("saveWireDot", [&] { schematicWriter.saveWireDot(position, netNumber); });
}

void oaPlugInMain::saveWireLabel(QString text, QPoint position, QPoint offset, int netNumber, int height)
{
    writing("saveWireLabel", [&] { schematicWriter.saveWireLabel(text, position, offset, netNumber, height); });
}

void oaPlugInMain::saveGround(int netNumber, QPoint position)
{
    writing("saveGround", [&] { schematicWriter.saveGround(netNumber, position); });
}

void oaPlugInMain::saveGlobalPort(QString name)
{
    writing("saveGlobalPort", [&] { schematicWriter.saveGlobalPort(name); });
}

// The order is left, bottom, right, top, the same as for saveCircle; savePortRect has top and
// bottom the other way round.
void oaPlugInMain::saveRect(int left, int bottom, int right, int top, QString colour)
{
    writing("saveRect", [&] { schematicWriter.saveRect(left, bottom, right, top, colour); });
}

void oaPlugInMain::savePolygon(QPolygon points, QString colour)
{
    writing("savePolygon", [&] { schematicWriter.savePolygon(points, colour); });
}

void oaPlugInMain::saveCircle(int left, int bottom, int right, int top, QString colour)
{
    writing("saveCircle", [&] { schematicWriter.saveCircle(left, bottom, right, top, colour); });
}

void oaPlugInMain::savePolyline(QPolygon points, QString colour)
{
    writing("savePolyline", [&] { schematicWriter.savePolyline(points, colour); });
}

void oaPlugInMain::saveText(QString text, QPoint position, QString colour, int rotation, int height)
{
    writing("saveText", [&] { schematicWriter.saveText(text, position, colour, rotation, height); });
}

void oaPlugInMain::saveEvalText(QString labelText, QPoint position, QStringList parameters)
{
    writing("saveEvalText", [&] { schematicWriter.saveEvalText(labelText, position, parameters); });
}

// This overload identifies the port by name; the one that starts with a net number also takes a
// global flag and a symbol.
void oaPlugInMain::savePort(QString name, QPoint position, QString type)
{
    writing("savePort", [&] { schematicWriter.savePort(name, position, type); });
}

void oaPlugInMain::savePortPolygon(QPolygon points, QString name, QString type)
{
    writing("savePortPolygon", [&] { schematicWriter.savePortPolygon(points, name, type); });
}

// Here top comes before bottom, unlike in saveRect. All four are integers, so a mix-up compiles
// without complaint.
void oaPlugInMain::savePortRect(int left, int top, int right, int bottom, QString name, QString type)
{
    writing("savePortRect", [&] { schematicWriter.savePortRect(left, top, right, bottom, name, type); });
}

void oaPlugInMain::savePort(int netNumber, QPoint position, bool global, QString type, QString symbol)
{
    writing("savePort", [&] { schematicWriter.savePort(netNumber, position, global, type, symbol); });
}

// The counterpart of the numbered savePort for buses: the remaining arguments are the same, but a
// name stands where the net number was.
void oaPlugInMain::saveBusport(QString name, QPoint position, bool global, QString type, QString symbol)
{
    writing("busport", [&] { schematicWriter.saveBusport(name, position, global, type, symbol); });
}

void oaPlugInMain::savePlacement(QString lib, QString cell, QString view, QString name, QPoint position,
                                 QString orientation)
{
    writing("savePlacement", [&] { schematicWriter.savePlacement(lib, cell, view, name, position, orientation); });
}

// The two integers are passed on as the ends of the bit range. The netlist reader counts such a
// range from start to stop in either direction, so 3 and 0 stand for four bits.
void oaPlugInMain::saveVectorPlacement(QString lib, QString cell, QString view, QString name, QPoint position,
                                       QString orientation, int start, int stop)
{
    writing("saveVectorPlacement",
            [&] { schematicWriter.saveVectorPlacement(lib, cell, view, name, position, orientation, start, stop); });
}

// Not the same as savePropString, despite equal arguments: each calls a different operation of the
// writer, and the same holds for saveIntProp and savePropInt.
void oaPlugInMain::saveStringProp(QString name, QString value)
{
    writing("saveStringProp", [&] { schematicWriter.saveStringProp(name, value); });
}

void oaPlugInMain::saveIntProp(QString name, int value)
{
    writing("saveIntProp", [&] { schematicWriter.saveIntProp(name, value); });
}

void oaPlugInMain::saveDoubleProp(QString name, double value)
{
    writing("saveDoubleProp", [&] { schematicWriter.saveDoubleProp(name, value); });
}

void oaPlugInMain::saveBoolProp(QString name, bool value)
{
    writing("saveBoolProp", [&] { schematicWriter.saveBoolProp(name, value); });
}

void oaPlugInMain::savePointProp(QString name, QPoint value)
{
    writing("savePointProp", [&] { schematicWriter.savePointProp(name, value); });
}

// The net is given by number and comes first; the vector form below puts the terminal first.
void oaPlugInMain::savePlacementConnection(int netNumber, QString terminal)
{
    writing("savePlacementConnection", [&] { schematicWriter.savePlacementConnection(netNumber, terminal); });
}

// Terminal and net are both strings, so swapping them would go unnoticed by the compiler. The net
// is given by name, not by number.
void oaPlugInMain::saveVectorPlacementConnection(QString terminal, QString net)
{
    writing("saveVectorPlacementConnection", [&] { schematicWriter.saveVectorPlacementConnection(terminal, net); });
}

void oaPlugInMain::savePropString(QString name, QString value)
{
    writing("savePropString", [&] { schematicWriter.savePropString(name, value); });
}

void oaPlugInMain::savePropInt(QString name, int value)
{
    writing("savePropInt", [&] { schematicWriter.savePropInt(name, value); });
}
