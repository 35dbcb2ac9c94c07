// The placements of a cell: its instances and arrays, pcell variants and
// pcells Korvane evaluates itself, standard and custom vias. A master
// Korvane lacks is read where it is first placed; every master, via design
// and technology opened here is closed again.
#include "oalayoutreader.h"

#include "oaconvert.h"
#include "oakiterrors.h"
#include "oaopendesign.h"
#include "oalinkedsink.h"

#include <QCoreApplication>

using oaKitErrors::trace;

namespace {

// The view of Korvane's schematic devices, which a layout cannot place.
const char* const kComponentView = "KorvaneComponent";

QString nameText(const oaScalarName& name)
{
    return oaConvert::toString(name);
}

// The technology a via walk opened to look definitions up, closed at its end.
class LookupTech {
public:
    // Nothing is opened here; a cell whose vias all know their definitions costs no technology
    // access.
    explicit LookupTech(const oaDesign* design) : design(design) {}
    ~LookupTech()
    {
        // The catch has to stay: destructors are noexcept by default, so an exception leaving this
        // one would end the program.
        try {
            if (tech)
                tech->close();
        } catch (...) {
            // Closing after a failure: the first failure is the one reported.
        }
    }
    // A copy would hold the same technology pointer and close it a second time.
    LookupTech(const LookupTech&) = delete;
    LookupTech& operator=(const LookupTech&) = delete;

    oaViaDef* find(const oaString& name)
    {
        // The flag is set before the attempt, so a library whose technology does not open, or
        // whose opening throws, is tried once; later calls get null straight away.
        if (!opened) {
            opened = true;
            tech = oaTech::open(design->getLib(), 'r');
        }
        return tech ? oaViaDef::find(tech, name) : nullptr;
    }

private:
    const oaDesign* design;
    oaTech* tech = nullptr;
    bool opened = false;
};

} // namespace

// A view placing many devices of a missing library would say so for every
// placement: once per read is enough.
void oaLayoutReader::reportMissingLibrary(const QString& lib)
{
    // startRead empties the set, so the next read names the same library again.
    if (!reportedMissingLibraries.contains(lib)) {
        reportedMissingLibraries.insert(lib);
        sink.reportError(QCoreApplication::translate("oaPlugInMain", "library not found"), 1, lib);
    }
}

void oaLayoutReader::sendInstances(oaBlock* block)
{
    oaIter<oaInst> insts(block->getInsts(oacInstIterNotImplicit));
    while (oaInst* inst = insts.getNext()) {
        oaScalarName lib, cell, view;
        inst->getLibName(lib);
        inst->getCellName(cell);
        inst->getViewName(view);
        oaString instText;
        inst->getName(oaConvert::ns, instText);
        const QString instName = oaConvert::toString(instText);
        oaParamArray params;
        inst->getParams(params);
        trace(QStringLiteral("need cell %1 %2 %3 %4\n")
                  .arg(nameText(lib), nameText(cell), nameText(view))
                  .arg(params.getNumElements()));

        // Tested before the library lookup, so a schematic device gives this message and not one
        // about its library.
        if (nameText(view) == QLatin1String(kComponentView)) {
            sink.reportError(QStringLiteral("schematic devices cannot be loaded into layout window"), 1, nameText(cell));
            trace(QStringLiteral("KorvaneComponent cannot loaded into Korvane window\n"));
            continue;
        }
        // Checked ahead of openDesign, so that a missing library is named once per read instead of
        // giving "cell not found" at each placement.
        if (!oaLib::find(lib)) {
            reportMissingLibrary(nameText(lib));
            continue;
        }

        bool superMaster = false, evaluatorMissing = false;
        QString evaluator;
        const bool ownParams = params.getNumElements() > 0;
        // With values of its own the instance gets its variant here. Without them the pointer is
        // null, and a pcell comes back as its super-master, which the next block deals with.
        oaOpenDesign master(openDesign(lib, cell, view, &superMaster, &evaluatorMissing, &evaluator,
                                       ownParams ? &params : nullptr));
        if (!ownParams && master && superMaster && !evaluatorMissing) {
            // A pcell placed without values of its own: the variant of its
            // defaults, or, when there is none, Korvane evaluates it.
            oaParamArray defaults;
            master->getParams(defaults, 1);
            // Defaults and evaluator name are copied out while the super-master is open; after
            // closeNow there is no design left to ask.
            oaString superEvaluator;
            master->getPcellEvaluatorName(superEvaluator);
            master.closeNow();
            // Starts as true so that a pcell without default parameters, for which no variant is
            // opened, still enters the fallback below.
            bool variantMissing = true;
            if (defaults.getNumElements() > 0)
                master.reset(openDesign(lib, cell, view, nullptr, &variantMissing, &evaluator, &defaults));
            if (!master || variantMissing) {
                // Reopened without parameters to have the super-master again. Setting
                // evaluatorMissing sends the placement to reportPcellPluginMissing even where the
                // kit has the evaluator but gave no variant. In that case openDesign leaves the
                // evaluator name empty, hence the name saved above.
                master.reset(openDesign(lib, cell, view, nullptr, nullptr, &evaluator));
                evaluatorMissing = true;
                if (evaluator.isEmpty())
                    evaluator = oaConvert::toString(superEvaluator);
            }
            // The cell data built further down must carry the defaults, since the instance brought
            // no values.
            params = defaults;
        }
        // Only this placement is dropped; the loop goes on with the next instance.
        if (!master) {
            sink.reportError(QCoreApplication::translate("oaPlugInMain", "cell not found"), 1, instName);
            trace(QStringLiteral("error inst not found: %1\n").arg(instName));
            continue;
        }

        QString name;
        if (evaluatorMissing) {
            // Built in a statement of its own because it may read from the master, which release()
            // hands over in the next one; reportPcellPluginMissing then closes it.
            const QList<propertyItem2> data = params.getNumElements() > 0
                                                  ? oaConvert::toCellData(lib, cell, view, params)
                                                  : oaConvert::toCellData(master.get(), QStringList());
            name = reportPcellPluginMissing(master.release(), data, lib, cell, view, evaluator, QString());
        } else {
            // May read the whole tree below the master through readCell, so the cell is sent
            // before the reference that names it.
            name = masterName(master.get(), QStringList());
            master.closeNow();
        }

        oaPoint origin;
        inst->getOrigin(origin);
        const QString transform = oaConvert::toTrans(inst->getOrient());
        // An array stays one reference with its spacing and counts: 4 columns by 3 rows make one
        // call, not twelve.
        if (inst->getType() == oacArrayInstType) {
            const auto* array = static_cast<const oaArrayInst*>(inst);
            sink.addCellRefArray(name, oaConvert::toPoint(origin), array->getDX(), array->getDY(),
                                 int(array->getNumCols()), int(array->getNumRows()), transform, instName);
        } else {
            sink.addCellRef(name, oaConvert::toPoint(origin), transform, instName);
        }
    }
}

void oaLayoutReader::sendVias(oaDesign* design, oaBlock* block)
{
    // Lives outside the loop, so the vias of this cell share one opened technology.
    LookupTech lookup(design);
    oaIter<oaVia> vias(block->getVias());
    while (oaVia* via = vias.getNext()) {
        oaString defText;
        via->getViaDefName(defText);
        const QString defName = oaConvert::toString(defText);
        trace(QStringLiteral("via: %1, ").arg(defName));
        oaPoint origin;
        via->getOrigin(origin);
        const QString transform = oaConvert::toTrans(via->getOrient());

        oaOpenDesign master;
        QStringList pairs;
        if (via->getType() == oacStdViaType) {
            oaViaParam params;
            static_cast<const oaStdVia*>(via)->getViaParams(params);
            // The via may not resolve its definition itself; the name is then looked up in the
            // technology of the design's library.
            oaViaDef* def = via->getViaDef();
            if (!def)
                def = lookup.find(defText);
            // The cast gives null both for a missing definition and for one that is not a standard
            // via, so one test covers the two.
            const auto* stdDef = dynamic_cast<const oaStdViaDef*>(def);
            if (!stdDef) {
                sink.reportError(QCoreApplication::translate("oaPlugInMain", "std via definition not found"), 1, defName);
                continue;
            }
            master.reset(oaDesign::open(stdDef, params));
            if (!master)
                continue;
            // These pairs enter the cell name through masterName and are sent as cell data when
            // the master is read, so they have to be complete before that call.
            pairs = oaConvert::toViaParameterList(&params, defName, def->getLayer1Num(), def->getLayer2Num());
        } else if (via->getType() == oacCustomViaType) {
            const auto* custom = static_cast<const oaCustomVia*>(via);
            oaScalarName lib, cell, view;
            custom->getHeader()->getLibName(lib);
            custom->getHeader()->getCellName(cell);
            custom->getHeader()->getViewName(view);
            oaParamArray params;
            custom->getParams(params);
            if (!oaLib::find(lib)) {
                reportMissingLibrary(nameText(lib));
                continue;
            }
            // A via with parameters opens the variant for them, one without opens the plain view
            // for reading.
            master.reset(params.getNumElements() > 0 ? oaDesign::open(lib, cell, view, params)
                                                     : oaDesign::open(lib, cell, view, 'r'));
            if (!master) {
                sink.reportError(QCoreApplication::translate("oaPlugInMain", "custom via not found"), 1, defName);
                continue;
            }
            pairs = QStringList{QStringLiteral("oaType"), QStringLiteral("oaCustomVia"), QStringLiteral("oaViaDefName"), defName};
            // Layers are added only when the definition resolves. Each addition is a name followed
            // by its value, which keeps the list even, as the pair loop in readCell expects.
            if (const oaViaDef* def = via->getViaDef())
                pairs << QStringLiteral("layer1") << QString::number(def->getLayer1Num()) << QStringLiteral("layer2")
                      << QString::number(def->getLayer2Num());
        } else {
            // Vias of other types are passed over without a reference.
            continue;
        }
        const QString name = masterName(master.get(), pairs);
        master.closeNow();
        // The via's definition name takes the place an instance name has in sendInstances.
        sink.addCellRef(name, oaConvert::toPoint(origin), transform, defName);
    }
}
