/*
 * Turns the operations Korvane calls into work for the library manager, the readers and the
 * writers, and answers through return values and signals. Library, read and save operations run
 * inside boundary, which keeps exceptions from reaching Korvane; those that open a view for
 * reading also go through readView, which reports why a read failed. Saving is a sequence:
 * saveLayout, saveSchematic or saveSymbol opens a view in a writer, further save calls add to it,
 * and saveClose finishes it. The sink gives readers and writers access to the settings and
 * libraries held here.
 */
#include "oanativepluginmain.h"

#include "oacellreader.h"
#include "oadatabase.h"
#include "oalibfs.h"
#include "oasignalemitter.h"

#include <QFileInfo>
#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <tcl.h>

#include <algorithm>
#include <cstdio>
#include <exception>

// The sink of the readers and writers: the root's signals, Korvane's answer
// and settings as the root keeps them, and the root's libraries.
class oaNativePlugInMain::Sink final : public OaSignalEmitter<oaNativePlugInMain, OaDirectSink> {
public:
    using OaSignalEmitter::OaSignalEmitter;

    // Looked up at the moment of the call, so it gives what the latest setBool left.
    bool existCellAnswer() const override { return root->cellExists; }
    // Hands out the root's own settings and no copy, so a change by one of the set operations
    // shows at the next look.
    const OaHostSettings& settings() const override { return root->settings; }
    QString resolveLibPath(const QString& name, const QString& path) override
    {
        return root->libraries.resolveLibPath(name, path);
    }
};

// The readers and the component writer are given the sink by reference, so it has to exist before
// them. Members are built in the order the class declares them, not in the order of this list:
// toKorvane must stay declared ahead of them.
oaNativePlugInMain::oaNativePlugInMain()
    : toKorvane(std::make_unique<Sink>(this))
    , netlistReader(*toKorvane)
    , componentReader(*toKorvane)
    , schematicReader(*toKorvane)
    , componentWriter(*toKorvane)
{
}

oaNativePlugInMain::~oaNativePlugInMain() = default;

OaDirectSink& oaNativePlugInMain::sink()
{
    return *toKorvane;
}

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
        // A longer message is cut to 255 characters, and the text is ended properly in either
        // case.
        std::snprintf(what, sizeof what, "%s", e.what());
    } catch (...) {
    }
    if (settings.debug)
        std::printf("oadirect: %s failed: %s\n", operation, what);
    // Reached only when the body threw, so a caller cannot tell this value from the same value
    // returned normally. Choose a fallback that reads as "nothing" or "failed" for the operation.
    return fallback;
}

template <class Body>
void oaNativePlugInMain::boundary(const char* operation, Body&& body) noexcept
{
    // A body without a result is wrapped in one that returns 0, so that the catching is written
    // once, in the overload above. The 0 is thrown away.
    boundary(operation, 0, [&] {
        body();
        return 0;
    });
}

// Leaves a line in debug mode and nothing else: Korvane gets no signal that the call had no
// effect.
void oaNativePlugInMain::notImplemented(const char* operation) const
{
    if (settings.debug)
        std::printf("oadirect: %s not implemented\n", operation);
}

namespace {

// The reader interface this plug-in is built for.
constexpr unsigned readerAbiVersion = 2;

} // namespace

// Sets the debug flag here and hands it on to the parts that hold one of their own. The beginnings
// of a save pass it to their writer again.
void oaNativePlugInMain::init(bool on)
{
    settings.debug = on;
    libraries.setDebug(on);
    cellWriter.setDebug(on);
    componentWriter.setDebug(on);
    const unsigned reported = unsigned(oa::oaDumpAbiVersion());
    // The mismatch is printed whatever the debug setting. It is a warning only: init goes on and
    // no operation is switched off.
    if (reported != readerAbiVersion)
        std::fprintf(stderr,
                     "oadirect: oaDumpLib ABI mismatch (plugin=%u, lib=%u). Rebuild from project root: cd oaDumpLib && make "
                     "&& cd ../plugins/oadirect && make\n",
                     readerAbiVersion, reported);
    else if (settings.debug)
        std::printf("oadirect native plugin init (no OA SDK)\n");
}

QString oaNativePlugInMain::info()
{
    return boundary("info", QString(), [&] {
        // A missing lib.defs is told in the text itself; the result is empty only when the lookup
        // throws.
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

// The library calls that change cell data return their reason as text, empty on success, so the
// callers below can pass the result straight in.
void oaNativePlugInMain::reportUnsavedCellData(const QString& reason, const QString& cell)
{
    if (!reason.isEmpty())
        emit reportError(reason, 1, cell);
}

void oaNativePlugInMain::removeLayoutData(QString lib, QString cell)
{
    // Only a returned reason reaches Korvane as reportError. An exception ends in boundary
    // instead, with a debug line and no signal; the same holds for the two writing operations that
    // follow.
    boundary("removeLayoutData", [&] { reportUnsavedCellData(libraries.removeLayoutData(lib, cell), cell); });
}

void oaNativePlugInMain::writeLayoutData(QString lib, QString cell, QString data)
{
    boundary("writeLayoutData", [&] { reportUnsavedCellData(libraries.writeLayoutData(lib, cell, data), cell); });
}

void oaNativePlugInMain::writeCdfData(QString lib, QString cell, QString cdf)
{
    boundary("writeCdfData", [&] { reportUnsavedCellData(libraries.writeCdfData(lib, cell, cdf), cell); });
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
    // The fallback is a message here, where the other operations that return text fall back to an
    // empty one: a failed registration must not come back without a reason.
    return boundary("registerLibrary", QStringLiteral("cannot register library"),
                    [&] { return libraries.registerLibrary(path); });
}

// Also serves the read operations below, which call it with `create` false. Since it has a
// boundary of its own, an exception during the check reaches them as false and is reported as an
// invalid library.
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
    // Tcl would use the interpreter without looking at it, so a null one is answered here with
    // Tcl's own error code.
    if (!interp)
        return TCL_ERROR;
    // The cast makes the fallback an int, the type that Tcl_EvalFile returns. The temporary UTF-8
    // bytes live until that call is over.
    return boundary("tclExecFile", int(TCL_ERROR), [&] { return Tcl_EvalFile(interp, file.toUtf8().constData()); });
}

int oaNativePlugInMain::tclExec(Tcl_Interp* interp, QString script)
{
    if (!interp)
        return TCL_ERROR;
    return boundary("tclExec", int(TCL_ERROR), [&] {
        // Pointer and length must come from the same bytes, hence the named array. The length
        // counts bytes, not characters: a script of one é has length 2.
        const QByteArray bytes = script.toUtf8();
        return Tcl_EvalEx(interp, bytes.constData(), int(bytes.size()), 0);
    });
}

Tcl_Obj* oaNativePlugInMain::getInst(QString, QString, QString, QString)
{
    return nullptr; // no OpenAccess object to hand out
}

// `lib` is either a library's name or the path of a file ending in .db: /libs/a/tech.db stands for
// the directory /libs/a, and anything else is looked up as a name. A library that is not found is
// told through the returned text, without a signal.
QString oaNativePlugInMain::importLayer(QString lib, int layerCount, bool mapOnly)
{
    return boundary("importLayer", QString(), [&] {
        libraries.ensureLibDefs();
        // A technology file stands for the library that holds it.
        const QString libDir = lib.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? QFileInfo(lib).absolutePath()
                                                                                      : libraries.resolveLibPath(lib, QString());
        if (libDir.isEmpty() || !OaLibFs::existLib(libDir))
            return tr("OpenAccess library not found");
        // The reader lasts for this call only, while keptFiles belongs to the plug-in and carries
        // what was read from library files over to the next one.
        return OaCellReader(*toKorvane, keptFiles).importLayer(libDir, layerCount, mapOnly);
    });
}

void oaNativePlugInMain::needLayermap(bool need)
{
    settings.needLayerMap = need;
}

void oaNativePlugInMain::setLayerMax(int layers, int datatypes)
{
    settings.layerMax = layers;
    settings.datatypeMax = datatypes;
}

// Stored as plain text: a pattern that is no valid expression is not noticed here.
void oaNativePlugInMain::setGlobalNodes(QString pattern)
{
    settings.globalNodes = pattern;
}

// Korvane's answer to existCell. It has to arrive before the sending reader goes on, because
// existCellAnswer simply reads this field. Nothing here resets it, so the value stands until the
// next call.
void oaNativePlugInMain::setBool(bool value)
{
    cellExists = value;
}

// Besides being visible through the sink, the style is handed to the component writer by
// beginComponentSave, at the start of each schematic or symbol save.
void oaNativePlugInMain::setSchematicStyle(int style)
{
    settings.schematicStyle = style;
}

// Operations that read or write views, layers and cell data follow.

QString oaNativePlugInMain::getViewDump(QString lib, QString cell, QString view)
{
    return boundary("getViewDump", QString(), [&] {
        libraries.ensureLibDefs();
        const QString libPath = libraries.resolveLibPath(lib, QString());
        // An unknown library gives an empty text, the same as a dump that failed with an
        // exception.
        return libPath.isEmpty() ? QString() : OaCellReader(*toKorvane, keptFiles).viewDump(libPath, cell, view);
    });
}

void oaNativePlugInMain::getParameter(QString lib, QString cell, QString view, QStringList* names, QStringList* types,
                                      QStringList* values)
{
    // When the library is unknown the three lists stay as the caller passed them, so empty them
    // beforehand if old entries would mislead.
    boundary("getParameter", [&] {
        libraries.ensureLibDefs();
        const QString libPath = libraries.resolveLibPath(lib, QString());
        if (!libPath.isEmpty())
            OaCellReader(*toKorvane, keptFiles).getParameter(libPath, cell, view, names, types, values);
    });
}

// The common part of both openLayout operations. The name is assigned only once the reader has
// returned, so after any failure the result is empty, and readView has by then reported the
// reason.
QString oaNativePlugInMain::readLayout(const QString& lib, const QString& cell, const QString& view,
                                       const QString& libHint, const QStringList& names, const QStringList& values)
{
    QString name;
    readView("openLayout", tr("Unknown error opening layout"), [&] {
        const QString libPath = libraries.resolveLibPath(lib, libHint);
        // The directory may be empty here when the library was not found; a false answer ends the
        // read before a reader is made.
        if (!checkLib(lib, libPath, false))
            return tr("Not a valid OpenAccess Library");
        OaCellReader reader(*toKorvane, keptFiles);
        name = reader.openLayout(lib, cell, view, libPath, names, values);
        // An empty reason tells readView that there is nothing to report.
        return QString();
    });
    return name;
}

void oaNativePlugInMain::openLayout(QString lib, QString cell, QString view, QString libHint)
{
    boundary("openLayout", [&] {
        const QString name = readLayout(lib, cell, view, libHint, {}, {});
        // An empty name means the read failed and was reported already, so no current cell is
        // announced.
        if (!name.isEmpty())
            emit setCurrentCell(name);
    });
}

// Unlike the form above, this one takes parameter names and values, and it returns the cell's name
// instead of sending setCurrentCell.
QString oaNativePlugInMain::openLayout(QString lib, QString cell, QString view, QString libHint, QStringList names,
                                       QStringList values)
{
    return boundary("openLayout", QString(), [&] { return readLayout(lib, cell, view, libHint, names, values); });
}

// Opens a layout in the cell writer for the save calls that follow. Success is silent; an unknown
// library and a refusal by the writer both fall through to the one report at the end, each with
// its own error text.
void oaNativePlugInMain::saveLayout(QString lib, QString cell, QString view, bool withNets, QStringList nets,
                                    QStringList pins)
{
    boundary("saveLayout", [&] {
        libraries.ensureLibDefs();
        const QString libDir = libraries.resolveLibPath(lib, QString());
        cellWriter.setDebug(settings.debug);
        // The bits that saveCellrefMultiplier hands out start from 0 again in every view.
        multiplierCounts.clear();
        QString error;
        if (libDir.isEmpty()) {
            if (settings.debug)
                std::printf("oadirect: saveLayout: unknown library %s\n", lib.toUtf8().constData());
            // Whatever an earlier save left open is not this view: the calls
            // that follow must not end up in it.
            cellWriter.abandon();
            error = tr("library not found: %1").arg(lib);
        } else if (cellWriter.beginLayout(cell, view, libDir, withNets, nets, pins, &error)) {
            // The writer is open from here on and stays so until saveClose.
            return;
        }
        toKorvane->reportAborted(tr("can not save %1").arg(error));
    });
}

// The common start of saveSchematic and saveSymbol, built like saveLayout but around the component
// writer. `symbol` chooses the kind of view; `operation` serves the debug line only.
void oaNativePlugInMain::beginComponentSave(const char* operation, const QString& lib, const QString& cell,
                                            const QString& view, bool symbol)
{
    const QString libDir = libraries.resolveLibPath(lib, QString());
    componentWriter.setDebug(settings.debug);
    // Set before the view is opened, so that the writer has the current style from its first
    // object on.
    componentWriter.setSchematicStyle(settings.schematicStyle);
    multiplierCounts.clear();
    QString error;
    if (libDir.isEmpty()) {
        if (settings.debug)
            std::printf("oadirect: %s: unknown library %s\n", operation, lib.toUtf8().constData());
        // Whatever an earlier save left open is not this view: the calls that
        // follow must not end up in it.
        componentWriter.reset();
        error = tr("library not found: %1").arg(lib);
    } else if (symbol ? componentWriter.beginSymbol(cell, view, libDir, &error)
                      : componentWriter.beginSchematic(cell, view, libDir, &error)) {
        return;
    }
    toKorvane->reportAborted(tr("can not save %1").arg(error));
}

// Runs the body of a read and sends one reportAborted if it fails. The body can fail in two ways,
// by returning a reason or by throwing, and both end up in the same text. The outer boundary is
// left to catch what goes wrong while reporting.
void oaNativePlugInMain::readView(const char* operation, const QString& unknownError,
                                  const std::function<QString()>& body) noexcept
{
    boundary(operation, [&] {
        QString reason;
        try {
            reason = body();
        } catch (const OaReadError& e) {
            // The two known error types bring their own message.
            reason = e.message;
        } catch (const oa::OaError& e) {
            reason = e.message();
        } catch (...) {
            // Anything else gets the operation's general text. As it is caught here, boundary does
            // not see it and prints no debug line for it.
            reason = unknownError;
        }
        // Empty means success, which is why a body must return a text whenever it gives up.
        if (!reason.isEmpty())
            toKorvane->reportAborted(reason);
    });
}

void oaNativePlugInMain::saveSchematic(QString lib, QString cell, QString view)
{
    boundary("saveSchematic", [&] { beginComponentSave("saveSchematic", lib, cell, view, false); });
}

void oaNativePlugInMain::saveSymbol(QString lib, QString cell, QString view)
{
    boundary("saveSymbol", [&] { beginComponentSave("saveSymbol", lib, cell, view, true); });
}

void oaNativePlugInMain::saveBox(QRect rect, int layer, int datatype, QString net)
{
    boundary("saveBox", [&] { cellWriter.addBox(rect, layer, datatype, net); });
}

// The overload with layer and datatype belongs to layouts and goes to the cell writer; the one
// with a colour goes to the component writer. saveText is divided in the same way.
void oaNativePlugInMain::savePolygon(int layer, int datatype, QPolygon points, QString net)
{
    boundary("savePolygon", [&] { cellWriter.addPolygon(points, layer, datatype, net); });
}

void oaNativePlugInMain::savePath(QPolygon points, int width, int layer, int datatype, int cap, QString net)
{
    boundary("savePath", [&] { cellWriter.addPath(points, width, layer, datatype, cap, net); });
}

void oaNativePlugInMain::saveText(int layer, int datatype, QString text, QPoint origin, int presentation,
                                  QString transform, int height)
{
    boundary("saveText",
             [&] { cellWriter.addText(layer, datatype, text, origin, presentation, transform, height); });
}

void oaNativePlugInMain::saveCellref(QString lib, QString cell, QString view, QPoint origin, QString transform,
                                     QString name, QStringList, QStringList, QStringList, QStringList)
{
    boundary("saveCellref", [&] { cellWriter.addCellref(lib, cell, view, origin, transform, name); });
}

void oaNativePlugInMain::saveCellrefArray(QString lib, QString cell, QString view, QPoint origin, QString transform,
                                          QString name, QStringList, QStringList, int dx, int dy, int columns, int rows)
{
    boundary("saveCellrefArray",
             [&] { cellWriter.addCellrefArray(lib, cell, view, origin, transform, name, dx, dy, columns, rows); });
}

void oaNativePlugInMain::saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint origin, QString transform,
                                               QString name, QStringList, QStringList, QStringList ports, QStringList nets)
{
    boundary("saveCellrefMultiplier", [&] {
        // The n-th call for one name since the view was opened is bit n - 1.
        const int bit = multiplierCounts.value(name, 0);
        // Counted by name, whichever writer takes the placement: calls for M1, M1 and M2 get the
        // bits 0, 1 and 0. The table is cleared when a save begins.
        multiplierCounts.insert(name, bit + 1);
        if (componentWriter.isOpen()) {
            // The bit is passed as both first and last, a range of one bit.
            componentWriter.addVectorPlacement(lib, cell, view, name, origin, transform, bit, bit);
            // Ports and nets pair up by position, and the shorter list sets the end: three ports
            // and two nets give two connections. A connection does not say which placement it is
            // for, so these calls must directly follow theirs.
            for (qsizetype i = 0; i < qMin(ports.size(), nets.size()); ++i)
                componentWriter.addVectorPlacementConnection(ports[i], nets[i]);
        } else if (cellWriter.isOpen()) {
            // In a layout only the placement and its bit are passed on, without ports and nets.
            cellWriter.addCellrefVectorBit(lib, cell, view, origin, transform, name, bit);
        } else {
            notImplemented("saveCellrefMultiplier");
        }
    });
}

void oaNativePlugInMain::saveClose()
{
    boundary("saveClose", [&] {
        QString error;
        // The cell writer is asked first, and one call closes one writer at most. When closing
        // fails, Korvane gets the same kind of message as when a save could not begin.
        if (cellWriter.isOpen()) {
            if (!cellWriter.close(&error))
                toKorvane->reportAborted(tr("can not save %1").arg(error));
        } else if (componentWriter.isOpen()) {
            if (!componentWriter.close(&error))
                toKorvane->reportAborted(tr("can not save %1").arg(error));
        } else {
            notImplemented("saveClose");
        }
    });
}

void oaNativePlugInMain::savePrBoundary(QPolygon points)
{
    boundary("savePrBoundary", [&] {
        // The boundary exists for layouts only: with just a schematic or symbol open, the call
        // leaves no more than a debug line.
        if (cellWriter.isOpen())
            cellWriter.addPrBoundary(points);
        else
            notImplemented("savePrBoundary");
    });
}

void oaNativePlugInMain::loadNetlist(QString lib, QString cell, QString view)
{
    readView("loadNetlist", tr("Unknown error loading netlist"), [&] {
        const QString dir = libraries.resolveLibPath(lib, QString());
        if (!checkLib(lib, dir, false))
            return tr("Not a valid OpenAccess Library");
        // The reader's result is itself the reason for readView: empty when all went well. The
        // component and schematic readers below answer in the same way. All three are members and
        // last from one call to the next, unlike OaCellReader.
        return netlistReader.loadNetlist(lib, cell, view, dir);
    });
}

void oaNativePlugInMain::loadComponent(QString device, QString lib)
{
    readView("loadComponent", tr("Unknown error loading component"), [&] {
        // Found by name alone, as in loadNetlist; openSchematic and readLayout can give a path as
        // well.
        const QString dir = libraries.resolveLibPath(lib, QString());
        if (!checkLib(lib, dir, false))
            return tr("Not a valid OpenAccess Library");
        return componentReader.loadComponent(device, lib, dir);
    });
}

void oaNativePlugInMain::openSchematic(QString lib, QString cell, QString view, QString path)
{
    readView("openSchematic", tr("Unknown error opening schematic"), [&] {
        const QString dir = libraries.resolveLibPath(lib, path);
        if (!checkLib(lib, dir, false))
            return tr("Not a valid OpenAccess Library");
        return schematicReader.openSchematic(lib, cell, view, dir);
    });
}

// Wires, dots, labels, numbered ports, grounds and placement connections refer to their net by
// this number and do not repeat its name.
void oaNativePlugInMain::saveNet(int netNumber, QString name, int type)
{
    boundary("saveNet", [&] { componentWriter.addNet(netNumber, name, type); });
}

void oaNativePlugInMain::saveWire(QPolygon points, int netNumber)
{
    boundary("saveWire", [&] { componentWriter.addWire(points, netNumber); });
}

// A bus is given by its name, where a wire has a net number.
void oaNativePlugInMain::saveBus(QPolygon points, QString name)
{
    boundary("saveBus", [&] { componentWriter.addBus(points, name); });
}

void oaNativePlugInMain::saveWireDot(QPoint position, int netNumber)
{
    boundary("saveWireDot", [&] { componentWriter.addWireDot(position, netNumber); });
}

void oaNativePlugInMain::saveWireLabel(QString text, QPoint position, QPoint offset, int netNumber, int height)
{
    boundary("saveWireLabel", [&] { componentWriter.addWireLabel(text, position, offset, netNumber, height); });
}

// The sides come as left, bottom, right, top, in saveCircle too. savePortRect has top and bottom
// the other way round, and with four plain ints the compiler will not notice a mix-up.
void oaNativePlugInMain::saveRect(int left, int bottom, int right, int top, QString colour)
{
    boundary("saveRect", [&] { componentWriter.addRect(left, bottom, right, top, colour); });
}

void oaNativePlugInMain::savePolygon(QPolygon points, QString colour)
{
    boundary("savePolygon", [&] { componentWriter.addPolygon(points, colour); });
}

// The circle is described by the box around it, not by centre and radius.
void oaNativePlugInMain::saveCircle(int left, int bottom, int right, int top, QString colour)
{
    boundary("saveCircle", [&] { componentWriter.addCircle(left, bottom, right, top, colour); });
}

void oaNativePlugInMain::savePolyline(QPolygon points, QString colour)
{
    boundary("savePolyline", [&] { componentWriter.addPolyline(points, colour); });
}

void oaNativePlugInMain::saveText(QString text, QPoint position, QString colour, int rotation, int height)
{
    boundary("saveText", [&] { componentWriter.addText(text, position, colour, rotation, height); });
}

void oaNativePlugInMain::saveEvalText(QString labelText, QPoint position, QStringList)
{
    boundary("saveEvalText", [&] { componentWriter.addEvalText(labelText, position); });
}

// This overload names the port itself; the other one gives a net number and the port's symbol
// instead.
void oaNativePlugInMain::savePort(QString name, QPoint position, QString type)
{
    boundary("savePort", [&] { componentWriter.addPort(name, position, type); });
}

void oaNativePlugInMain::saveGlobalPort(QString name)
{
    boundary("saveGlobalPort", [&] { componentWriter.addGlobalPort(name); });
}

void oaNativePlugInMain::savePortPolygon(QPolygon points, QString name, QString type)
{
    boundary("savePortPolygon", [&] { componentWriter.addPortPolygon(points, name, type); });
}

// Top comes before bottom here, unlike in saveRect, and addPortRect is called in the same order.
// Change both together or neither.
void oaNativePlugInMain::savePortRect(int left, int top, int right, int bottom, QString name, QString type)
{
    boundary("savePortRect", [&] { componentWriter.addPortRect(left, top, right, bottom, name, type); });
}

void oaNativePlugInMain::savePort(int netNumber, QPoint position, bool global, QString type, QString symbol)
{
    boundary("savePort", [&] { componentWriter.addPort(netNumber, position, global, type, symbol); });
}

void oaNativePlugInMain::saveBusport(QString name, QPoint position, bool global, QString type, QString symbol)
{
    boundary("saveBusport", [&] { componentWriter.addBusport(name, position, global, type, symbol); });
}

void oaNativePlugInMain::saveGround(int netNumber, QPoint position)
{
    boundary("saveGround", [&] { componentWriter.addGround(netNumber, position); });
}

void oaNativePlugInMain::savePlacement(QString lib, QString cell, QString view, QString name, QPoint position, QString transform)
{
    boundary("savePlacement", [&] { componentWriter.addPlacement(lib, cell, view, name, position, transform); });
}

void oaNativePlugInMain::saveVectorPlacement(QString lib, QString cell, QString view, QString name, QPoint position,
                                              QString transform, int first, int last)
{
    boundary("saveVectorPlacement", [&] {
        // A refused placement is reported as an error on its name, but the save itself is not
        // aborted. The message gives the lower end of the range, whichever way round it came:
        // first 3 and last 0 name bit 0.
        if (!componentWriter.addVectorPlacement(lib, cell, view, name, position, transform, first, last))
            emit reportError(tr("no bit %1 in a vector instance").arg(std::min(first, last)), 1, name);
    });
}

// Easily confused with savePropString further down: this one calls addStringProp, that one
// addDesignPropString. saveIntProp and savePropInt differ in the same way.
void oaNativePlugInMain::saveStringProp(QString name, QString value)
{
    boundary("saveStringProp", [&] { componentWriter.addStringProp(name, value); });
}

void oaNativePlugInMain::saveIntProp(QString name, int value)
{
    boundary("saveIntProp", [&] { componentWriter.addIntProp(name, value); });
}

void oaNativePlugInMain::saveDoubleProp(QString name, double value)
{
    boundary("saveDoubleProp", [&] { componentWriter.addDoubleProp(name, value); });
}

void oaNativePlugInMain::saveBoolProp(QString name, bool value)
{
    boundary("saveBoolProp", [&] { componentWriter.addBoolProp(name, value); });
}

void oaNativePlugInMain::savePointProp(QString name, QPoint value)
{
    boundary("savePointProp", [&] { componentWriter.addPointProp(name, value); });
}

// Neither this call nor the vector form below says which placement it means, so the order of the
// calls has to tell: connections come after their placement.
void oaNativePlugInMain::savePlacementConnection(int netNumber, QString terminal)
{
    boundary("savePlacementConnection", [&] { componentWriter.addPlacementConnection(netNumber, terminal); });
}

// Here the terminal comes first and the net is a name; savePlacementConnection takes a net number
// first and then the terminal.
void oaNativePlugInMain::saveVectorPlacementConnection(QString terminal, QString net)
{
    boundary("saveVectorPlacementConnection", [&] { componentWriter.addVectorPlacementConnection(terminal, net); });
}

// The design's counterpart of saveStringProp, with the same arguments but another call on the
// writer.
void oaNativePlugInMain::savePropString(QString name, QString value)
{
    boundary("savePropString", [&] { componentWriter.addDesignPropString(name, value); });
}

void oaNativePlugInMain::savePropInt(QString name, int value)
{
    boundary("savePropInt", [&] { componentWriter.addDesignPropInt(name, value); });
}
