// Writing vias: Korvane's via cells come back as instances whose name/value
// lists mark them; they become the kit's vias, their definition (with its
// layers) made in the technology when it lacks it.
#include "oalayoutwriter.h"

#include "oaconvert.h"
#include "oalinkedsink.h"
#include "oatechlayers.h"

#include <QCoreApplication>

namespace {

// Finds a via's definition by name in the technology, creates it when the lookup fails, and places
// the via in the open block. saveCustomVia and saveStdVia take the same course: read the name
// stored under oaViaDefName, open the technology with 'r', look the definition up, and on a miss
// open it again with 'a', settle two layers, create the definition and save the technology.
// viaLayers reports the coming additions through noteSharedTechnology before it makes them. The
// technology pointer sits in the shared save state, so viaTech has to run before any lookup.
constexpr unsigned kFirstViaLayer = 998;
// viaLayers repeats 998 and 999 as text defaults for layer1 and layer2, so a change to either
// constant must be made there too.
constexpr unsigned kSecondViaLayer = 999;

// The first layer numbered `number`, else the fallback number, else a new
// layer of that name and number.
oaPhysicalLayer* viaLayer(oaTech* tech, unsigned number, unsigned fallback, const char* name)
{
    // The requested number wins, so a via on layers the technology already has adds nothing to it.
    if (oaPhysicalLayer* layer = oaPhysicalLayer::find(tech, number))
        return layer;
    if (oaPhysicalLayer* layer = oaPhysicalLayer::find(tech, fallback))
        return layer;
    // The new layer gets the fallback number, not the one asked for: a request for 57 in a
    // technology without 57 and 998 makes via-layer1 as 998, and the next such request finds it.
    return oaPhysicalLayer::create(tech, name, fallback, oacOtherMaterial, 0xffffffffu);
}

oaViaParam viaParams(const QStringList& names, const QStringList& values)
{
    // Both helpers look a name up in the parallel lists and pass a default as text; this one turns
    // the text into a vector.
    const auto vector = [&](const char* name, const char* fallback) {
        return oaConvert::toOaVector(oaConvert::getParameter_(QLatin1String(name), names, values, QLatin1String(fallback)));
    };
    const auto number = [&](const char* name) {
        // The default "0/0" is not an integer, so toInt gives 0 for it, as it does for any other
        // text it can't parse.
        return oaConvert::getParameter_(QLatin1String(name), names, values, QStringLiteral("0/0")).toInt();
    };
    oaViaParam params;
    params.setLayer1Enc(vector("layer1Enc", "0/0"));
    params.setLayer2Enc(vector("layer2Enc", "0/0"));
    params.setImplant1Enc(vector("implant1Enc", "0/0"));
    params.setImplant2Enc(vector("implant2Enc", "0/0"));
    params.setLayer1Offset(vector("layer1Offset", "0/0"));
    params.setLayer2Offset(vector("layer2Offset", "0/0"));
    // Cut spacing is the one vector whose default isn't "0/0".
    params.setCutSpacing(vector("cutSpacing", "100/100"));
    params.setOriginOffset(vector("originOffset", "0/0"));
    params.setCutWidth(number("cutWidth"));
    params.setCutHeight(number("cutHeight"));
    params.setCutLayer(unsigned(number("cutLayer")));
    params.setCutColumns(unsigned(number("cutColumns")));
    params.setCutRows(unsigned(number("cutRows")));
    return params;
}

} // namespace

oaTech* oaLayoutWriter::viaTech(char mode)
{
    // openTech leaves its result in the save state, which is why the pointer is read back from
    // there. Callers take the pointer returned for 'a' rather than keep the one they had from 'r'.
    techLayers.openTech(mode);
    return saving.tech;
}

std::pair<oaPhysicalLayer*, oaPhysicalLayer*> oaLayoutWriter::viaLayers(oaTech* tech, const QString& definition,
                                                                        const QStringList& names, const QStringList& values)
{
    // Without a layer1 entry the number asked for is 998 itself, so viaLayer then looks for the
    // same layer twice before making it.
    const unsigned first = oaConvert::getParameter_(QStringLiteral("layer1"), names, values, QStringLiteral("998")).toUInt();
    const unsigned second = oaConvert::getParameter_(QStringLiteral("layer2"), names, values, QStringLiteral("999")).toUInt();
    // These tests mirror the two lookups in viaLayer and must run before it, since afterwards the
    // layers exist and nothing would count as new. With layer1 = 15 present and layer2 = 16 and
    // 999 both absent, only madeSecond is true and the text ends in ", layer 999".
    const bool madeFirst = !oaPhysicalLayer::find(tech, first) && !oaPhysicalLayer::find(tech, kFirstViaLayer);
    const bool madeSecond = !oaPhysicalLayer::find(tech, second) && !oaPhysicalLayer::find(tech, kSecondViaLayer);
    QString what = QStringLiteral("via definition %1").arg(definition);
    if (madeFirst && madeSecond)
        what += QStringLiteral(", layers %1 and %2").arg(kFirstViaLayer).arg(kSecondViaLayer);
    else if (madeFirst || madeSecond)
        what += QStringLiteral(", layer %1").arg(madeFirst ? kFirstViaLayer : kSecondViaLayer);
    // The report comes before the layers and the definition are made, so it also goes out when a
    // later step fails.
    noteSharedTechnology(tech, what);
    return {viaLayer(tech, first, kFirstViaLayer, "via-layer1"), viaLayer(tech, second, kSecondViaLayer, "via-layer2")};
}

// Libraries that use the technology besides the one written: the design's
// own, when it uses another library's technology, and every library the kit
// knows that is attached to the technology's library.
void oaLayoutWriter::noteSharedTechnology(oaTech* tech, const QString& what)
{
    // Example: a design in library A uses the technology of T, and B is attached to T. The report
    // then names T as shared with A, B.
    oaScalarName techLib, designLib;
    tech->getLibName(techLib);
    saving.design->getLibName(designLib);
    QStringList sharing;
    // A design that lives in the technology's own library isn't a second user, so it isn't listed.
    if (techLib != designLib)
        sharing << oaConvert::toString(designLib);
    for (const QString& name : oaConvert::getLibraries()) {
        const oaScalarName libName = oaConvert::toOaScalarName(name);
        // The technology's library is the owner, and the design's library was dealt with above;
        // without this skip either could be listed wrongly or twice.
        if (libName == techLib || libName == designLib)
            continue;
        if (const oaLib* lib = oaLib::find(libName)) {
            oaScalarName attached;
            oaTech::getAttachment(lib, attached);
            if (attached == techLib && !sharing.contains(name))
                sharing << name;
        }
    }
    // Nobody else is affected, so the addition goes unreported.
    if (sharing.isEmpty())
        return;
    sink.reportError(QCoreApplication::translate("oaPlugInMain", "The technology of library %1 is shared with %2; added to it: %3.")
                               .arg(oaConvert::toString(techLib), sharing.join(QStringLiteral(", ")), what),
                           2, oaConvert::toString(techLib));
}

void oaLayoutWriter::saveCustomVia(const oaTransform& transform, const QString& lib, const QString& cell,
                                   const QString& view, const QStringList& names, const QStringList& values)
{
    // The name's position serves as index into the values too; the lists run in parallel.
    const qsizetype at = names.indexOf(QStringLiteral("oaViaDefName"));
    if (at < 0) {
        sink.reportError(QStringLiteral("error, custom via not stored"), 1, QString());
        return;
    }
    // value() yields an empty string when the values list is shorter than the names, where
    // operator[] would be out of range.
    const QString definition = values.value(at);
    // Reading is enough when the definition exists, so the technology is opened for change on a
    // miss alone.
    if (!viaTech('r')) {
        sink.reportError(QStringLiteral("oaTech error, custom via not stored"), 1, QString());
        return;
    }
    oaViaDef* def = oaViaDef::find(saving.tech, oaConvert::toOaString(definition));
    if (!def) {
        oaTech* tech = viaTech('a');
        if (!tech) {
            sink.reportError(QStringLiteral("oaTech error, custom via not stored"), 1, QString());
            return;
        }
        // Library, cell and view go into a new definition only. When the name is already defined,
        // the existing definition decides the master and these arguments have no effect.
        const auto [layer1, layer2] = viaLayers(tech, definition, names, values);
        def = oaCustomViaDef::create(tech, oaConvert::toOaString(definition), oaConvert::toOaScalarName(lib),
                                     oaConvert::toOaScalarName(cell), oaConvert::toOaScalarName(view), layer1, layer2);
        // The technology is saved here, apart from the design, because the via placed below refers
        // to a definition that lives in it.
        tech->save();
        if (!def)
            return;
    }
    // The lookup goes by name and returns the base type, so a standard via definition of the same
    // name can turn up. The cast sorts that out and the via is reported instead of placed.
    if (auto* custom = dynamic_cast<oaCustomViaDef*>(def))
        oaCustomVia::create(saving.block, custom, transform);
    else
        sink.reportError(QStringLiteral("error, custom via not stored"), 1, definition);
}

void oaLayoutWriter::saveStdVia(const oaTransform& transform, const QStringList& names, const QStringList& values)
{
    const qsizetype at = names.indexOf(QStringLiteral("oaViaDefName"));
    if (at < 0) {
        sink.reportError(QStringLiteral("error, std via not stored"), 1, QString());
        return;
    }
    const QString definition = values.value(at);
    if (!viaTech('r')) {
        sink.reportError(QStringLiteral("oaTech error, std via not stored"), 1, QString());
        return;
    }
    oaViaDef* def = oaViaDef::find(saving.tech, oaConvert::toOaString(definition));
    // Built ahead of the branch because it is used twice: as the parameters of a newly made
    // definition and as those of this via.
    const oaViaParam params = viaParams(names, values);
    if (!def) {
        oaTech* tech = viaTech('a');
        if (!tech) {
            sink.reportError(QStringLiteral("oaTech error, std via not stored"), 1, QString());
            return;
        }
        const auto [layer1, layer2] = viaLayers(tech, definition, names, values);
        def = oaStdViaDef::create(tech, oaConvert::toOaString(definition), layer1, layer2, params);
        tech->save();
        if (!def)
            return;
    }
    // The via passes its own parameters, so two vias can share one definition and still differ,
    // say in cutRows. The definition keeps the values of the via that first created it.
    if (auto* standard = dynamic_cast<oaStdViaDef*>(def))
        oaStdVia::create(saving.block, standard, transform, &params);
    else
        sink.reportError(QStringLiteral("error, std via not stored"), 1, definition);
}
