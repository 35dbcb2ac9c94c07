// The layout reader: both openLayout operations, the design opener and the
// cell reader that sends one cell and, through its placements, the masters
// Korvane lacks.
#include "oalayoutreader.h"

#include "korvanetexts.h"
#include "oaconvert.h"
#include "oakiterrors.h"
#include "oaopendesign.h"
#include "oalinkedsink.h"
#include "oatclbridge.h"
#include "oatechlayers.h"

#include <QCoreApplication>

using oaKitErrors::ReadFailure;
using oaKitErrors::trace;

namespace {

// Names a cell is in progress under while it is read, also when a failure
// ends the read.
class InProgress {
public:
    // The name must not be in the set yet: an inner guard for the same name would remove it while
    // the outer read still runs. masterName checks the set before it calls readCell, and a new
    // read starts with an empty one.
    InProgress(QSet<QString>& cells, const QString& name)
        : cells(cells)
        , name(name)
    {
        cells.insert(name);
    }
    ~InProgress() { cells.remove(name); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

private:
    // Held by reference, so the set has to outlive the guard; the name is a copy.
    QSet<QString>& cells;
    QString name;
};

// Metres per user unit of the kit's unit codes.
double metresPerUserUnit(int code)
{
    // A mil is a thousandth of an inch, 0.0254 / 1000 = 2.54e-5. Codes not listed count as
    // micrometres.
    switch (code) {
    case oacMillimeter: return 1e-3;
    case oacCentimeter: return 1e-2;
    case oacMeter: return 1.0;
    case oacMil: return 2.54e-5;
    case oacInch: return 0.0254;
    case oacNanometer: return 1e-9;
    default: return 1e-6;
    }
}

void traceDefaults(const oaParamArray& params)
{
    // trace() tests the same flag, but only after its text has been built; leaving here saves the
    // whole walk.
    if (!oaConvert::debug)
        return;
    trace(QStringLiteral("parametric cell, use defaults\n"));
    for (unsigned i = 0; i < params.getNumElements(); ++i) {
        const oaParam& param = params[i];
        oaString name, text;
        param.getName(name);
        QString line = oaConvert::toString(name) + QStringLiteral(" = ");
        switch (param.getType()) {
        case oacIntParamType: line += QStringLiteral("int %1\n").arg(param.getIntVal()); break;
        case oacFloatParamType: line += QStringLiteral("float %1\n").arg(double(param.getFloatVal()), 0, 'f', 6); break;
        case oacStringParamType:
            param.getStringVal(text);
            line += QStringLiteral("string %1\n").arg(oaConvert::toString(text));
            break;
        case oacDoubleParamType: line += QStringLiteral("double %1\n").arg(param.getDoubleVal(), 0, 'f', 6); break;
        case oacBooleanParamType: line += QStringLiteral("bool %1\n").arg(int(param.getBooleanVal())); break;
        default: break;
        }
        trace(line);
    }
}

} // namespace

void oaLayoutReader::aborted(const QString& reason)
{
    sink.reportAborted(reason);
}

oaDesign* oaLayoutReader::openDesign(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view,
                                     bool* superMaster, bool* evaluatorMissing, QString* evaluatorName,
                                     const oaParamArray* params)
{
    // Stays in force until the function returns, so it covers the first opening and the one with
    // parameters.
    oaTclBridge::SuspendPcellObserver quiet;
    // The out arguments are reset before anything can fail. Callers pass the same variables twice,
    // as the openLayout with values does with read.evaluatorMissing, and must not see the result
    // of an earlier call.
    if (evaluatorMissing)
        *evaluatorMissing = false;
    if (evaluatorName)
        evaluatorName->clear();
    if (superMaster)
        *superMaster = false;
    // The plain view is opened first even when parameters are given, since only an open design can
    // tell whether it is a super-master and which evaluator it needs.
    oaDesign* design = oaDesign::open(lib, cell, view, 'r');
    // A view that does not open plainly may still open as a variant, so with parameters that is
    // tried before giving up.
    if (!design)
        return params ? oaDesign::open(lib, cell, view, *params) : nullptr;
    if (design->isSuperMaster()) {
        if (superMaster)
            *superMaster = true;
        oaString evaluator;
        design->getPcellEvaluatorName(evaluator);
        // Without a link for the evaluator no variant can be computed. The super-master is
        // returned open and the parameters are left unused; the caller learns this from
        // evaluatorMissing alone, not from a null design.
        if (!oaPcellLink::find(evaluator)) {
            if (evaluatorMissing)
                *evaluatorMissing = true;
            if (evaluatorName)
                *evaluatorName = oaConvert::toString(evaluator);
            return design;
        }
    }
    if (!params)
        return design;
    // Closed before the variant is opened, so the caller has exactly one design to close. A null
    // result here means that the variant failed.
    design->close();
    return oaDesign::open(lib, cell, view, *params);
}

void oaLayoutReader::startRead(Read& read, const QString& lib, const QString& cell, const QString& view,
                               const QString& libPath)
{
    oaConvert::init();
    // Both sets belong to a single read and are emptied before any cell of the new one is handled.
    cellsInProgress.clear();
    reportedMissingLibraries.clear();
    read.lib = oaConvert::toOaScalarName(lib);
    read.cell = oaConvert::toOaScalarName(cell);
    read.view = oaConvert::toOaScalarName(view);
    // Has to be set before the first toCellName call, which uses it to leave the library out of
    // names from this library.
    openedLib = oaConvert::toString(read.lib);
    oaLib* found = libPath.isEmpty() ? oaLib::find(read.lib) : oaConvert::getLib(read.lib, oaConvert::toOaPath(libPath));
    // A library that is not found merely skips the layer map; whether the read fails is decided by
    // the opening below.
    if (found)
        techLayers.readLayer(found);
    read.design.reset(openDesign(read.lib, read.cell, read.view, &read.superMaster, &read.evaluatorMissing, &read.evaluator));
    // reportingFailures catches this and passes the reason to aborted().
    if (!read.design)
        throw ReadFailure{QCoreApplication::translate("oaPlugInMain", "can not open design")};
}

void oaLayoutReader::openLayout(const QString& lib, const QString& cell, const QString& view, const QString& libPath)
{
    // The body has no result to give; the 0 is there because reportingFailures stores what the
    // body returns.
    reportingFailures(0, [&] {
        oaTclBridge::SuspendPcellObserver quiet;
        Read read;
        startRead(read, lib, cell, view, libPath);
        oaOpenDesign& design = read.design;
        if (read.evaluatorMissing) {
            // Built before release() gives the design away, since the data is read from it.
            const QList<propertyItem2> data = oaConvert::toCellData(design.get(), QStringList());
            sink.setCurrentCell(
                reportPcellPluginMissing(design.release(), data, read.lib, read.cell, read.view, read.evaluator, QString()));
            return 0;
        }
        if (read.superMaster) {
            sink.reportError(QCoreApplication::translate("oaPlugInMain", "Parametric cell, open with default parameter"), 2, QString());
            oaParamArray defaults;
            // The defaults are needed after closeNow, for the variant and for the report, so they
            // are copied first.
            design->getParams(defaults, 1);
            traceDefaults(defaults);
            design.closeNow();
            bool missing = false;
            QString evaluator;
            design.reset(openDesign(read.lib, read.cell, read.view, nullptr, &missing, &evaluator, &defaults));
            // Two cases meet here. With no design the super-master is opened again; with a missing
            // evaluator openDesign has already returned it.
            if (!design || missing) {
                if (!design)
                    design.reset(openDesign(read.lib, read.cell, read.view, nullptr, nullptr, &evaluator));
                if (!design)
                    throw ReadFailure{QCoreApplication::translate("oaPlugInMain", "can not create parametric cell")};
                if (evaluator.isEmpty())
                    evaluator = read.evaluator;
                // The cell data comes from the names and the defaults, not from the design, so it
                // does not matter whether release() is evaluated before or after it.
                sink.setCurrentCell(reportPcellPluginMissing(design.release(),
                                                                   oaConvert::toCellData(read.lib, read.cell, read.view, defaults),
                                                                   read.lib, read.cell, read.view, evaluator, QString()));
                return 0;
            }
        }
        // sendUnits needs a top block. A design without one still goes to readCell, which reports
        // it.
        if (design->getTopBlock())
            sendUnits(design.get());
        // Calls readCell directly rather than masterName, so the requested cell is sent even if
        // Korvane has it already.
        sink.setCurrentCell(readCell(design.get(), QStringList()));
        design.closeNow();
        return 0;
    });
}

QString oaLayoutReader::openLayout(const QString& lib, const QString& cell, const QString& view, const QString& libPath,
                                   const QStringList& names, const QStringList& values)
{
    return reportingFailures(QString(), [&] {
        oaTclBridge::SuspendPcellObserver quiet;
        Read read;
        startRead(read, lib, cell, view, libPath);
        oaOpenDesign& design = read.design;
        // The names and values matter for pcells only; for a plain cell they are not looked at.
        if (read.evaluatorMissing || read.superMaster) {
            oaParamArray defaults;
            design->getParams(defaults);
            const oaParamArray merged = oaConvert::mergeParameter(defaults, names, values);
            // With the evaluator missing, the open design is the super-master that the report
            // needs, so no variant is tried. Otherwise openDesign writes evaluatorMissing anew,
            // which is why the flag is tested again below.
            if (!read.evaluatorMissing) {
                design.closeNow();
                design.reset(openDesign(read.lib, read.cell, read.view, nullptr, &read.evaluatorMissing, &read.evaluator, &merged));
                if (!design)
                    throw ReadFailure{QCoreApplication::translate("oaPlugInMain", "can not create parametric cell")};
            }
            if (read.evaluatorMissing)
                return reportPcellPluginMissing(design.release(), oaConvert::toCellData(read.lib, read.cell, read.view, merged),
                                                read.lib, read.cell, read.view, read.evaluator, QString());
        }
        // Unlike the other openLayout, this asks Korvane first and reads the cell only if it is
        // lacking. existCell puts the question and existCellAnswer reads the reply, so they have
        // to stay in this order.
        QString name = oaConvert::toCellName(oaConvert::toCellData(design.get(), QStringList()), openedLib);
        sink.existCell(name);
        if (!sink.existCellAnswer())
            name = readCell(design.get(), QStringList());
        design.closeNow();
        return name;
    });
}

void oaLayoutReader::sendUnits(oaDesign* design)
{
    const oaBlock* block = design->getTopBlock();
    const unsigned dbu = block->getDBUPerUU();
    // A block reporting 0 units is taken as 1000, which avoids a division by zero. With 1000 units
    // per micrometre the call sends 0.001 user units and 1e-6 / 1000 = 1e-9 metres.
    const double perUnit = dbu ? double(dbu) : 1000.0;
    sink.setUnits(1.0 / perUnit, metresPerUserUnit(int(block->getUserUnits())) / perUnit);
}

int oaLayoutReader::layerNumber(unsigned layer) const
{
    return KorvaneText::clampLayer(layer, sink.settings().layerMax);
}

int oaLayoutReader::datatypeNumber(unsigned purpose) const
{
    return KorvaneText::clampLayer(purpose, sink.settings().datatypeMax);
}

QString oaLayoutReader::readCell(oaDesign* design, const QStringList& pairs)
{
    const QString name = oaConvert::toCellName(oaConvert::toCellData(design, pairs), openedLib);
    // Needs a named variable: a temporary would be destroyed at the end of the statement and take
    // the name out of the set before the placements are read.
    const InProgress inProgress(cellsInProgress, name);
    sink.addCell(name);
    trace(QStringLiteral("load cell %1\n").arg(name));
    sink.sendCellData(design);
    // Takes name and value together: four entries give two calls, and a last name without a value
    // is ignored.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        sink.addCellData(pairs[i], pairs[i + 1]);
    oaBlock* block = design->getTopBlock();
    // endCell is sent on this path too, so that each addCell has its counterpart, and the name is
    // returned for the placement to refer to.
    if (!block) {
        sink.reportError(QCoreApplication::translate("oaPlugInMain", "no layout data or parametic cell can not be created"), 1, name);
        sink.endCell();
        return name;
    }
    // sendShapes collects here the names that texts already show, and sendTerminalLabels skips
    // those, so the shapes have to go first.
    QStringList labelled;
    sendShapes(block, labelled);
    sendTerminalLabels(block, labelled);
    // Comes back into readCell through masterName for masters Korvane lacks; their addCell and
    // endCell then fall between those of this cell.
    sendInstances(block);
    traceConnectivity(block);
    sendVias(design, block);
    if (const oaPRBoundary* boundary = oaPRBoundary::find(block)) {
        oaPointArray points;
        boundary->getPoints(points);
        sink.prBoundary(oaConvert::toPointArray(points));
    }
    sink.endCell();
    return name;
}

QString oaLayoutReader::masterName(oaDesign* master, const QStringList& pairs)
{
    const QString name = oaConvert::toCellName(oaConvert::toCellData(master, pairs), openedLib);
    sink.existCell(name);
    // If A places B and B places A, reading B finds A in the set and returns its name. B gets its
    // reference to A, and the recursion ends there.
    if (cellsInProgress.contains(name) || sink.existCellAnswer())
        return name;
    return readCell(master, pairs);
}

void oaLayoutReader::traceConnectivity(oaBlock* block)
{
    // The walks below produce trace text and send nothing to Korvane, so they are skipped when
    // debugging is off.
    if (!oaConvert::debug)
        return;
    oaIter<oaTerm> terms(block->getTerms(oacTermIterAllNotHidden | oacTermIterNotImplicit));
    while (const oaTerm* term = terms.getNext()) {
        oaName name;
        term->getName(name);
        trace(QStringLiteral("term:  \"%1\", ").arg(oaConvert::toString(name)));
    }
    oaIter<oaPin> pins(block->getPins());
    while (const oaPin* pin = pins.getNext()) {
        oaString name;
        pin->getName(name);
        trace(QStringLiteral("pin:  \"%1\", ").arg(oaConvert::toString(name)));
    }
    oaIter<oaNet> nets(block->getNets(oacNetIterAll | oacNetIterNotImplicit));
    while (const oaNet* net = nets.getNext()) {
        oaName name;
        net->getName(name);
        trace(QStringLiteral("net: \"%1\", ").arg(oaConvert::toString(name)));
    }
}
