// Texts exchanged with Korvane: parameter lines, bus names, colours and code
// names.
#include "oareadercommon.h"

#include "oareadercommon_p.h"

#include "korvanetexts.h"

namespace OaReaderCommon {

bool isTrueText(const QString& value)
{
    // A 1 anywhere in the text is enough, so a value still in its quotes counts too, while the
    // word true must be the whole text, in upper or lower case.
    return value.contains(QLatin1Char('1')) || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString stripParamQuotes(const QString& value)
{
    // The size check keeps a lone quote, which both starts and ends its text, from being taken for
    // a pair.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

QString parameterLine(const QString& name, unsigned char typeCode, const QString& value)
{
    const QString n = KorvaneText::putString(name);
    const auto stringLine = [&] {
        return QStringLiteral("<string %1 %2 >\n").arg(n, KorvaneText::putString(stripParamQuotes(value)));
    };
    // The type code picks the tag of the line. An unknown code gives an empty text, which
    // toParameterString can append without effect.
    switch (typeCode) {
    case 0: {
        bool ok = false;
        const int number = value.toInt(&ok, 10);
        // A value that is not a whole decimal number within the range of int, such as 2.5, is sent
        // as 0.
        return QStringLiteral("<int %1 %2 >\n").arg(n).arg(ok ? number : 0);
    }
    case 1:
    case 4: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // Twelve significant digits hide the rounding of binary fractions: 0.1 is written as 0.1.
        return QStringLiteral("<double %1 %2 >\n").arg(n, QString::asprintf("%.12g", ok ? number : 0.0));
    }
    case 2:
        return stringLine();
    case 3: {
        // Application data "a:b": only the part before the colon is a value text.
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        // Covers both a text without a colon (-1) and one that begins with it (0): neither has a
        // value part to split off.
        if (colon < 1)
            return stringLine();
        // Only the first colon splits, and what follows it goes out as it stands: a:b:c gives the
        // value a and the rest b:c.
        return QStringLiteral("<string %1 %2:%3 >\n").arg(n, KorvaneText::putString(stripParamQuotes(value.left(colon))), value.mid(colon + 1));
    }
    case 5:
        // Both lines hold the same two words; their order alone tells the value.
        return isTrueText(value) ? QStringLiteral("<list %1 true false >\n").arg(n)
                                 : QStringLiteral("<list %1 false true >\n").arg(n);
    default:
        return {};
    }
}

QString toParameterString(const oa::OaDatabase& database)
{
    return toParameterString(database.params(), database.texts());
}

QString toParameterString(const QList<oa::ParamRecord>& params, const oa::RecordTexts& texts)
{
    QString text;
    // Runs from the last record to the first, so the lines come out in the reverse order of the
    // table. Parameters that belong to an object inside the design are passed over, as are those
    // without a name.
    for (qsizetype i = params.size() - 1; i >= 0; --i) {
        const oa::ParamRecord& param = params[i];
        if (const QString& name = texts.text(param.name); param.ownerType == oa::kNoRef && !name.isEmpty())
            text += parameterLine(name, param.subType, texts.text(param.value));
    }
    return text;
}

QString formatNetName(const QString& name)
{
    // Works on a copy and replaces every bracket, wherever it stands: a[3:0] becomes a<3:0>.
    QString out = name;
    out.replace(QLatin1Char('['), QLatin1Char('<'));
    out.replace(QLatin1Char(']'), QLatin1Char('>'));
    return out;
}

QString schematicLayerColor(int layer)
{
    switch (layer) {
    case 229: return QStringLiteral("pinColor");
    case 230: return QStringLiteral("textColor");
    case 231: return QStringLiteral("deviceColor");
    case 236: return QStringLiteral("instanceColor");
    default: return QStringLiteral("#309030");
    }
}

QString viewTypeFromViewName(const QString& view)
{
    if (view == QLatin1String("layout"))
        return QStringLiteral("maskLayout");
    if (view == QLatin1String("symbol"))
        return QStringLiteral("schematicSymbol");
    return view; // "schematic" and "netlist" name their own type
}

double userUnitMeters(unsigned char userUnit)
{
    switch (userUnit) {
    case 1: return 0.001;     // millimetre
    case 2: return 0.01;      // centimetre
    case 3: return 1.0;       // metre
    case 4: return 0.0000254; // mil
    case 5: return 0.0254;    // inch
    case 6: return 1e-9;      // nanometre
    default: return 1e-6;     // micron
    }
}

QString oaMaterialName(unsigned char code)
{
    static const char* const names[] = {"other",    "nWell", "pWell", "nDiff", "pDiff",            "nImplant",   "pImplant",
                                        "poly",     "cut",   "metal", "contactlessMetal", "diffusion", "recognition"};
    // The table covers codes 0 to 12; from 13 on the name is that of entry 0, "other".
    return QString::fromLatin1(code < std::size(names) ? names[code] : names[0]);
}

QString oaPrefRoutingDirName(unsigned char code)
{
    static const char* const names[] = {"notApplicable", "none", "horizontal", "vertical", "leftDiag", "rightDiag"};
    // An unknown code falls back to entry 1, "none", and not to the first entry.
    return QString::fromLatin1(code < std::size(names) ? names[code] : names[1]);
}

oa::TableKinds layoutDecodeKinds()
{
    using K = oa::TableKind;
    return K::LppHeader | K::LayerHeader | K::Prop | K::Module | K::Block | K::Term | K::Inst | K::Shape
           | K::Boundary;
}

oa::TableKinds designDecodeKinds()
{
    return layoutDecodeKinds() | oa::TableKind::Net | oa::TableKind::InstTerm;
}

oa::TableKinds techDecodeKinds()
{
    return oa::TableKind::TechLayer | oa::TableKind::TechPurpose;
}

oa::TableKinds dmDecodeKinds()
{
    return oa::TableKind::Prop;
}

} // namespace OaReaderCommon
