// Pcells for Korvane: the parameters of a pcell with their defaults, and the
// report of a pcell whose evaluator the kit lacks, which Korvane evaluates
// and caches itself.
#include "oalayoutreader.h"

#include "oaconvert.h"
#include "oakiterrors.h"
#include "oaopendesign.h"
#include "oalinkedsink.h"
#include "oatclbridge.h"

#include <QCoreApplication>

namespace {

struct ParamText {
    QString type;
    QString value;
};

// A parameter as Korvane's parameter dialogue takes it; a boolean as a
// choice list, the current value first.
ParamText paramText(const oaParam& param)
{
    switch (param.getType()) {
    case oacIntParamType: return {QStringLiteral("int"), QString::number(param.getIntVal())};
    // Six significant digits are kept: 0.1234567 arrives as 0.123457.
    case oacFloatParamType: return {QStringLiteral("double"), QString::number(double(param.getFloatVal()), 'g', 6)};
    case oacStringParamType: {
        oaString value;
        param.getStringVal(value);
        return {QStringLiteral("string"), oaConvert::toString(value)};
    }
    case oacDoubleParamType: return {QStringLiteral("double"), QString::number(param.getDoubleVal(), 'g', 6)};
    case oacBooleanParamType:
        return {QStringLiteral("list"), QLatin1String(param.getBooleanVal() ? "true false" : "false true")};
    // An unknown type still yields an entry, so the caller's lists of names, types and values keep
    // the same length.
    default: return {QStringLiteral("unsupported"), QString()};
    }
}

} // namespace

// Appends one entry per parameter of a parametric cell to the lists, then opens the cell with
// those defaults to find out whether it can be created. For an ordinary cell the lists are left as
// they came.
void oaLayoutReader::getParameter(const QString& lib, const QString& cell, const QString& view, QStringList* names,
                                  QStringList* types, QStringList* values)
{
    reportingFailures(0, [&] {
        oaConvert::init();
        const oaScalarName libName = oaConvert::toOaScalarName(lib), cellName = oaConvert::toOaScalarName(cell),
                           viewName = oaConvert::toOaScalarName(view);
        // Kept in the reader because reportPcellPluginMissing builds its cell name relative to
        // this library.
        openedLib = oaConvert::toString(libName);
        bool superMaster = false;
        oaOpenDesign design(openDesign(libName, cellName, viewName, &superMaster, nullptr, nullptr));
        if (!design)
            return 0;
        if (superMaster) {
            oaKitErrors::trace(QStringLiteral("parametric cell load parameter\n"));
            oaParamArray params;
            design->getParams(params, 1);
            for (unsigned i = 0; i < params.getNumElements(); ++i) {
                oaString name;
                params[i].getName(name);
                const ParamText text = paramText(params[i]);
                // Each of the three lists is optional; a null pointer just leaves that one out.
                if (names)
                    *names << oaConvert::toString(name);
                if (types)
                    *types << text.type;
                if (values)
                    *values << text.value;
            }
            // Closed here, before the next opening, because reset alone would close the super
            // master only after the variant had been opened.
            design.closeNow();
            design.reset(openDesign(libName, cellName, viewName, nullptr, nullptr, nullptr, &params));
            // Entries already added to the lists remain there when this failure is thrown.
            if (!design)
                throw oaKitErrors::ReadFailure{QCoreApplication::translate("oaPlugInMain", "can not create parametric cell")};
        }
        design.closeNow();
        return 0;
    });
}

QString oaLayoutReader::reportPcellPluginMissing(oaDesign* design, const QList<propertyItem2>& cellData,
                                                 const oaScalarName& lib, const oaScalarName& cell,
                                                 const oaScalarName& view, const QString& evaluatorName,
                                                 const QString& libraryPath)
{
    // Ownership passes to this method at once, so the design is closed even if a later step
    // throws, and the caller must not close it again.
    oaOpenDesign held(design);
    const QString cacheName = oaConvert::toCellName(cellData, openedLib);
    QStringList parameters, values, types;
    for (const propertyItem2& item : cellData) {
        if (item.isNum())
            continue;
        parameters << item.getString();
        // Every branch adds exactly one type and one value to match the name added above. Floats
        // are written with ten significant digits here, against six in paramText.
        if (item.hasFloatValue()) {
            types << QStringLiteral("float");
            values << QString::number(double(item.getValueFloat()), 'g', 10);
        } else if (item.hasIntValue()) {
            types << QStringLiteral("int");
            values << QString::number(item.getValueInt());
        } else {
            types << QStringLiteral("string");
            values << item.getValueString();
        }
    }
    // A path passed in takes precedence. Otherwise the design's own library is asked, then the
    // library definitions by name, and if neither gives a library the path stays empty.
    QString path = libraryPath;
    if (path.isEmpty()) {
        const oaLib* found = design ? design->getLib() : nullptr;
        if (!found)
            found = oaLib::find(lib);
        if (found) {
            oaString libDir;
            found->getPath(libDir);
            path = oaConvert::toString(libDir);
        }
    }
    sink.pcellPluginMissing(cacheName, oaConvert::toString(cell), evaluatorName, oaConvert::toString(lib),
                            oaConvert::toString(view), path, parameters, values, types);
    // Asked under the same name that the report has just carried, so report and question concern
    // one cell.
    sink.existCell(cacheName);
    oaTclBridge::SuspendPcellObserver quiet;
    // The explicit close is needed: quiet is destroyed before held, so a close left to held's
    // destructor would run after the suspension had ended.
    held.closeNow();
    return cacheName;
}
