// Parameter texts, parameter merging, via lists, cell data and the cell
// names under which designs, pcell variants and devices reach Korvane.
#include "korvanetexts.h"
#include "oaconvert.h"

#include <QCryptographicHash>

#include <cstdio>

namespace {

QString paramName(const oaParam& param)
{
    oaString name;
    param.getName(name);
    return oaConvert::toString(name);
}

// Application data as text: the type name, a separator and the bytes, each
// taken as one Latin-1 character.
QString appText(const oaParam& param, const char* separator)
{
    // The byte count is passed along, so zero bytes inside the data do not end the text. Latin-1
    // maps each byte to one character, and toHash gets the same bytes back when it converts to
    // Latin-1.
    oaString type;
    oaByteArray bytes;
    param.getAppType(type);
    param.getAppVal(bytes);
    return oaConvert::toString(type) + QLatin1String(separator)
           + QString::fromLatin1(reinterpret_cast<const char*>(bytes.getElements()), qsizetype(bytes.getNumElements()));
}

bool isPcell(const oaDesign* design)
{
    // Parameters are read from a design only after this test, both for the parameter text and for
    // the cell data.
    return design->isSuperMaster() || design->isSubMaster();
}

// One cell data item per parameter that has a form Korvane knows.
void appendParams(QList<propertyItem2>& items, const oaParamArray& params)
{
    // The items keep the order of the array. toHash depends on it, so a different order here would
    // change the names of cell variants.
    for (unsigned i = 0; i < params.getNumElements(); ++i) {
        const oaParam& param = params[i];
        propertyItem2 item(paramName(param));
        switch (param.getType()) {
        case oacIntParamType: item.setValue(param.getIntVal()); break;
        case oacFloatParamType: item.setValue(param.getFloatVal()); break;
        // Doubles are narrowed so that they enter the cell data in the same form as float
        // parameters, with about seven significant digits.
        case oacDoubleParamType: item.setValue(float(param.getDoubleVal())); break;
        case oacStringParamType: {
            oaString value;
            param.getStringVal(value);
            item.setValue(oaConvert::toString(value));
            break;
        }
        case oacAppParamType: item.setValue(appText(param, ": ")); break;
        case oacBooleanParamType: item.setValue(QLatin1String(param.getBooleanVal() ? "true" : "false")); break;
        // The continue belongs to the loop, so a parameter of another type skips the append below
        // and leaves no item without a value.
        default: continue;
        }
        items << item;
    }
}

} // namespace

// Parameters from the last to the first, one line each.
QString oaConvert::toParameterString(const oaDesign* design)
{
    if (!isPcell(design))
        return {};
    oaParamArray params;
    design->getParams(params);
    QString text;
    // The index is unsigned, so it is tested before it is lowered: three parameters give 2, 1, 0
    // and an empty array ends at once. A test for i >= 0 would never fail.
    for (unsigned i = params.getNumElements(); i-- > 0;) {
        const oaParam& param = params[i];
        const QString name = KorvaneText::putString(paramName(param));
        switch (param.getType()) {
        case oacIntParamType: text += QStringLiteral("<int %1 %2 >\n").arg(name, QString::number(param.getIntVal())); break;
        case oacFloatParamType:
            // Six significant digits are written: 0.18 stays "0.18", while 1234567 becomes
            // "1.23457e+06". Float and double parameters share the same keyword.
            text += QStringLiteral("<double %1 %2 >\n").arg(name, QString::number(double(param.getFloatVal()), 'g', 6));
            break;
        case oacDoubleParamType:
            text += QStringLiteral("<double %1 %2 >\n").arg(name, QString::number(param.getDoubleVal(), 'g', 6));
            break;
        case oacStringParamType: {
            oaString value;
            param.getStringVal(value);
            text += QStringLiteral("<string %1 %2 >\n").arg(name, KorvaneText::putString(toString(value)));
            break;
        }
        case oacAppParamType: text += QStringLiteral("<string %1 %2 >\n").arg(name, appText(param, ":")); break;
        case oacBooleanParamType:
            // A boolean is written as a list of both choices with the current one first, so true
            // gives "true false".
            text += QStringLiteral("<list %1 %2 >\n").arg(name, QLatin1String(param.getBooleanVal() ? "true false" : "false true"));
            break;
        default: break;
        }
    }
    return text;
}

// A values list shorter than the names list reads as empty values.
QString oaConvert::getParameter_(const QString& name, const QStringList& names, const QStringList& values,
                                 const QString& fallback)
{
    // The first match decides when a name occurs more than once. The fallback covers only a name
    // that is absent; a name with an empty value returns that empty value.
    const qsizetype at = names.indexOf(name);
    return at < 0 ? fallback : values.value(at);
}

oaParamArray oaConvert::mergeParameter(const oaParamArray& defaults, const QStringList& names, const QStringList& values)
{
    // The defaults set the order and the types of the result. A name that matches none of them is
    // ignored, so callers cannot add parameters this way.
    oaParamArray merged;
    for (unsigned i = 0; i < defaults.getNumElements(); ++i) {
        // The parameter is copied, so setting a value leaves the caller's defaults unchanged.
        oaParam param = defaults[i];
        const QString name = paramName(param);
        bool given = false;
        for (qsizetype k = 0; k < names.size(); ++k) {
            if (names[k] != name)
                continue;
            given = true;
            const QString value = values.value(k);
            switch (param.getType()) {
            // Text that is not a whole number converts to 0, so both "2.5" and an empty value set
            // 0.
            case oacIntParamType: param.setIntVal(value.toInt()); break;
            case oacFloatParamType: param.setFloatVal(float(value.toDouble())); break;
            case oacStringParamType: param.setStringVal(toOaString(value)); break;
            case oacDoubleParamType: param.setDoubleVal(value.toDouble()); break;
            // Only the exact text "true" sets true; "TRUE" and "1" give false. This is the
            // spelling appendParams writes.
            case oacBooleanParamType: param.setBooleanVal(value == QLatin1String("true")); break;
            // For other types, application data among them, the given text is ignored and the
            // default value goes into the result.
            default: break;
            }
            merged.append(param);
        }
        if (!given)
            merged.append(param);
    }
    return merged;
}

void oaConvert::printOaParamArray(const oaParamArray& params)
{
    for (unsigned i = 0; i < params.getNumElements(); ++i) {
        const oaParam& param = params[i];
        // The Latin-1 copy is a temporary that lives until the end of the statement, long enough
        // for printf to read it.
        std::printf("%d: %s ", int(i), paramName(param).toLatin1().constData());
        switch (param.getType()) {
        case oacIntParamType: std::printf("(int) %d", param.getIntVal()); break;
        case oacFloatParamType: std::printf("(float) %f", double(param.getFloatVal())); break;
        case oacStringParamType: {
            oaString value;
            param.getStringVal(value);
            std::printf("(string) %s", toString(value).toLatin1().constData());
            break;
        }
        case oacAppParamType: std::printf("(app) %s", appText(param, " : ").toLatin1().constData()); break;
        // The value passes through float first, so the print shows the precision that the cell
        // data carries and not that of the stored double.
        case oacDoubleParamType: std::printf("(double) %f", double(float(param.getDoubleVal()))); break;
        case oacBooleanParamType: std::printf("(bool) %s", param.getBooleanVal() ? "true" : "false"); break;
        default: break;
        }
        std::printf("\n");
    }
}

QStringList oaConvert::toViaParameterList(const oaViaParam* via, const QString& viaDefName, unsigned layer1,
                                          unsigned layer2)
{
    // Names and values alternate in one flat list, the form toCellData expects for its extra
    // entries. The two layers come from the caller, while the cut layer is read from the via
    // parameters.
    return {QStringLiteral("oaType"),       QStringLiteral("oaStdVia"),
            QStringLiteral("oaViaDefName"), viaDefName,
            QStringLiteral("layer1Enc"),    toString(via->getLayer1Enc()),
            QStringLiteral("layer2Enc"),    toString(via->getLayer2Enc()),
            QStringLiteral("implant1Enc"),  toString(via->getImplant1Enc()),
            QStringLiteral("implant2Enc"),  toString(via->getImplant2Enc()),
            QStringLiteral("layer1Offset"), toString(via->getLayer1Offset()),
            QStringLiteral("layer2Offset"), toString(via->getLayer2Offset()),
            QStringLiteral("cutSpacing"),   toString(via->getCutSpacing()),
            QStringLiteral("originOffset"), toString(via->getOriginOffset()),
            QStringLiteral("cutWidth"),     QString::number(via->getCutWidth()),
            QStringLiteral("cutHeight"),    QString::number(via->getCutHeight()),
            QStringLiteral("cutLayer"),     QString::number(via->getCutLayer()),
            QStringLiteral("cutColumns"),   QString::number(via->getCutColumns()),
            QStringLiteral("cutRows"),      QString::number(via->getCutRows()),
            QStringLiteral("layer1"),       QString::number(layer1),
            QStringLiteral("layer2"),       QString::number(layer2)};
}

QList<propertyItem2> oaConvert::toCellData(const oaDesign* design, const QStringList& extra)
{
    oaString lib, cell, view;
    design->getLibName(ns, lib);
    design->getCellName(ns, cell);
    design->getViewName(ns, view);
    // The numbers 1, 3 and 4 mark library, cell and view. toCellName reads them back by the same
    // numbers, so both places must change together.
    QList<propertyItem2> items{propertyItem2(1, toString(lib)), propertyItem2(3, toString(cell)),
                               propertyItem2(4, toString(view))};
    // For an ordinary design the result is just these three items plus the extra pairs.
    if (isPcell(design)) {
        oaParamArray params;
        design->getParams(params);
        appendParams(items, params);
    }
    // Name/value pairs; a name without its value is left out.
    for (qsizetype m = 0; m + 1 < extra.size(); m += 2)
        items << propertyItem2(extra[m], extra[m + 1]);
    return items;
}

QList<propertyItem2> oaConvert::toCellData(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view,
                                           const oaParamArray& params)
{
    QList<propertyItem2> items{propertyItem2(1, toString(lib)), propertyItem2(3, toString(cell)),
                               propertyItem2(4, toString(view))};
    // The parameters are taken as given, without the pcell test of the other overload. Both
    // overloads must see the same values in the same order for toCellName to give the same name.
    appendParams(items, params);
    return items;
}

QString oaConvert::toCellName(const QList<propertyItem2>& data, const QString& topLibrary)
{
    QString lib, cell, view;
    bool parametric = false;
    for (const propertyItem2& item : data) {
        if (!item.isNum()) {
            // One item with a text name is enough to make the cell parametric, whether it came
            // from a parameter or from an extra pair.
            parametric = true;
            continue;
        }
        switch (item.getNum()) {
        case 1: lib = item.getValueString(); break;
        case 3: cell = item.getValueString(); break;
        case 4: view = item.getValueString(); break;
        default: break;
        }
    }
    // With top library "work", cell "nmos" of library "prim" becomes "nmos~prim" for view "layout"
    // and "nmos_symbol~prim" for view "symbol". The same cell from "work" is plain "nmos", and
    // parameters add "~" and a hash.
    QString name = cell;
    if (!view.isEmpty() && view != QLatin1String("layout"))
        name += QLatin1Char('_') + view;
    if (!lib.isEmpty() && lib != topLibrary)
        name += QLatin1Char('~') + lib;
    if (parametric)
        name += QLatin1Char('~') + toHash(data);
    return name;
}

QString oaConvert::toHash(const QList<propertyItem2>& data)
{
    // Numbered items are left out because library, cell and view already shape the name itself.
    // Items w=1 and l=2 are hashed as "w=1;l=2;", so order and separators count, and any change to
    // this form renames every parametric cell.
    QByteArray bytes;
    for (const propertyItem2& item : data)
        if (!item.isNum())
            bytes += item.getString().toLatin1() + '=' + item.getValueString().toLatin1() + ';';
    // MD5 in hexadecimal is always 32 characters, so the name grows by a fixed length however many
    // parameters there are.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
