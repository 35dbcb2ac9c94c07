/*
 * Collects what a library stores about one device and sends it to the sink piece by piece, while
 * the kit's objects are open. Technology and referenced libraries are opened first, then the
 * cell's stored texts are read; a stored Korvane text ends the load there. Otherwise layout, data
 * sheets, schematic reference and symbol follow in that order, and the global nets found in the
 * layout are passed on to the symbol's drawing. Opened objects sit in guards, so early returns and
 * exceptions leave through their cleanup.
 */
#include "oacomponentreader.h"

#include "korvanetexts.h"
#include "oaconvert.h"
#include "oakiterrors.h"
#include "oalibaccess.h"
#include "oaopendesign.h"
#include "oalinkedsink.h"
#include "oatclbridge.h"

#include <QRegularExpression>

using oaKitErrors::trace;

namespace {

QString typeName(const oaObject* object)
{
    return QString::fromUtf8(static_cast<const char*>(object->getType().getName()));
}

// One successful step of the iterator answers the question, so the terminals are not counted.
// Implicit terminals do not count.
bool hasTerminals(const oaNet* net)
{
    oaIter<oaTerm> terms(net->getTerms(oacTermIterNotImplicit));
    return terms.getNext() != nullptr;
}

} // namespace

void oaComponentReader::load(const QString& device, const QString& lib)
{
    trace(QStringLiteral("load component %1 from %2 \n").arg(device, lib));
    // Needs its name: an unnamed temporary would end at this semicolon, whereas this one lasts
    // until load is left by any path.
    oaTclBridge::SuspendPcellObserver quiet;
    const oaScalarName libName = oaConvert::toOaScalarName(lib);
    // For a device symbol@inv this is inv. The view part is taken from the same device text later,
    // in sendSymbol.
    const QString cellText = KorvaneText::toCellName(device);
    const oaScalarName cellName = oaConvert::toOaScalarName(cellText);

    oaLib* library = oaConvert::getLib(libName, oaString());
    if (!library)
        throw 'e';
    // Read so that the kit has the technology while it opens the views; given
    // back at the end.
    oaOpened<oaTech> tech(oaTech::exists(library, false) ? oaTech::open(library, 'r') : nullptr);

    if (oaLibDMData::exists(libName)) {
        oaOpened<oaLibDMData> data(oaLibDMData::open(libName, 'r'));
        oaIter<oaProp> props(data->getProps());
        while (const oaProp* prop = props.getNext()) {
            const QString name = oaConvert::propName(prop), value = oaConvert::propValue(prop);
            if (name == QLatin1String("techLibName")) {
                trace(QStringLiteral("open refered tech lib %1\n").arg(value));
                // Happens before any design is opened below, so that the referenced technology
                // library is already there for the layout and the symbol.
                oaConvert::openTechLib(value);
            }
            trace(QStringLiteral("lib DM prop (%1): %2\n").arg(name, value));
            trace(QStringLiteral("lib DM proname (%1)\n").arg(typeName(prop)));
        }
        data.closeNow();
    }

    QString hostData, cdf;
    if (oaCellDMData::exists(libName, cellName)) {
        oaOpened<oaCellDMData> data(oaCellDMData::open(libName, cellName, 'r'));
        oaIter<oaProp> props(data->getProps());
        while (const oaProp* prop = props.getNext()) {
            const QString name = oaConvert::propName(prop), value = oaConvert::propValue(prop);
            // The texts are only remembered here, since KorvaneData decides whether the CDF text
            // is sent at all and the properties may come in either order. Of several properties
            // with one name, the last one read wins.
            if (name == QLatin1String("cdfData"))
                cdf = value;
            else if (name == QLatin1String("KorvaneData"))
                hostData = value;
            trace(QStringLiteral("cell DM prop (%1): %2\n").arg(name, value));
            trace(QStringLiteral("cell DM proname (%1)\n").arg(typeName(prop)));
        }
        data.closeNow();
    }
    // Korvane's own data is the whole component.
    if (!hostData.isEmpty()) {
        sink.compData(hostData, 0);
        // Leaves without sending CDF text, layout, data sheets or symbol. The technology is still
        // given back, by its guard.
        return;
    }
    if (!cdf.isEmpty())
        sink.compData(cdf, 1);

    // Has to run before sendSymbol, which needs the global nets found here.
    const QStringList globalNets = sendLayout(libName, cellName, lib, cellText);
    sendDataSheets(library, cellName);
    // Type 9 is sent in both cases: as lib|inv|schematic for a cell inv in lib, or with an empty
    // text when there is no such view. Only existence is tested; the schematic is not opened.
    if (oaDesign::exists(libName, cellName, oaConvert::toOaScalarName(QStringLiteral("schematic"))))
        sink.compData(lib + QLatin1Char('|') + cellText + QLatin1String("|schematic"), 9);
    else
        sink.compData(QString(), 9);
    sendSymbol(libName, cellName, device, cellText, globalNets);
    tech.closeNow();
    trace(QStringLiteral("end load component %1\n").arg(device));
}

QStringList oaComponentReader::sendLayout(const oaScalarName& lib, const oaScalarName& cell, const QString& libText,
                                          const QString& cellText)
{
    QStringList globalNets;
    const oaScalarName layout = oaConvert::toOaScalarName(QStringLiteral("layout"));
    if (!oaDesign::exists(lib, cell, layout)) {
        // Without a layout, rule text is still sent, now with an ignore section, but no parameters
        // of type 8 follow and the list of global nets stays empty.
        sink.compData(QStringLiteral("[ignore]\n*\n"), 2);
        return globalNets;
    }
    oaOpenDesign design(oaDesign::open(lib, cell, layout, 'r'));
    sink.compData(oaConvert::toParameterString(design.get()), 8);
    // A tab-separated table: for cell inv in library lib, the last line holds an asterisk, lib,
    // inv and layout.
    sink.compData(QStringLiteral("[oa]\n#condition\tlib\tcell\tview\n*\t") + libText + QLatin1Char('\t') + cellText
                            + QLatin1String("\tlayout\n"),
                        2);
    // Korvane's pattern of global names, over the whole name.
    const QRegularExpression globalName(QRegularExpression::anchoredPattern(sink.settings().globalNodes));
    // A design without a top block has no nets to look through, but its properties are still read
    // below.
    if (oaBlock* block = design->getTopBlock()) {
        oaIter<oaNet> nets(block->getNets(oacNetIterAll | oacNetIterNotImplicit));
        while (const oaNet* net = nets.getNext()) {
            const QString name = oaConvert::nameText(net);
            trace(QStringLiteral("net: %1\n").arg(name));
            // A net marked global in the design counts at once. One that only matches the pattern
            // must also have a terminal, and that search runs last because it is needed for
            // matching names alone.
            if (net->isGlobal() || (globalName.match(name).hasMatch() && hasTerminals(net))) {
                globalNets << name;
                trace(QStringLiteral("global: %1\n").arg(name));
            }
        }
    }
    oaIter<oaProp> props(design->getProps());
    while (const oaProp* prop = props.getNext()) {
        const QString name = oaConvert::propName(prop), value = oaConvert::propValue(prop);
        // The layout's prefix goes out as type 7; the property of the same name on the symbol is
        // sent as type 3.
        if (name == QLatin1String("instNamePrefix"))
            sink.compData(value, 7);
        trace(QStringLiteral("prop layout design(%1): %2\n").arg(name, value));
    }
    design.closeNow();
    return globalNets;
}

// The files of the cell's view "dataSheet" but its design files and snapshot.
void oaComponentReader::sendDataSheets(oaLib* lib, const oaScalarName& cell)
{
    // Access is given back only when taken here: a holder's own stays.
    const bool take = lib->getAccessLevel() == oacNoLibAccessLevel;
    if (take)
        lib->getAccess(lib->isWritable() ? oacWriteLibAccess : oacReadLibAccess, 10);
    // With a null pointer the guard has nothing to give back, so access that a caller already held
    // survives this method. Otherwise it covers the early return below as well.
    oaLibAccess release(take ? lib : nullptr);
    oaCellView* sheets = oaCellView::find(lib, cell, oaConvert::toOaScalarName(QStringLiteral("dataSheet")));
    if (!sheets)
        return;
    oaIter<oaDMFile> files(sheets->getDMFiles());
    while (const oaDMFile* file = files.getNext()) {
        oaString path;
        file->getPath(path);
        const QString text = oaConvert::toString(path);
        // Only the end of the path is compared, with letter case: layout.oa is skipped, and so is
        // a file named mysnapshot.png.
        if (text.endsWith(QLatin1String(".oa")) || text.endsWith(QLatin1String("snapshot.png")))
            continue;
        sink.compData(QStringLiteral("file:") + text, 11);
    }
}

void oaComponentReader::sendSymbol(const oaScalarName& lib, const oaScalarName& cell, const QString& device,
                                   const QString& cellText, const QStringList& globalNets)
{
    // The view comes from the device name, symbol for symbol@inv, so a device can name another
    // view of the same cell as its drawing.
    oaOpenDesign design(oaDesign::open(lib, cell, oaConvert::toOaScalarName(KorvaneText::toViewName(device)), 'r'));
    if (!design)
        return;
    // Collected first and sent after the loop, because the two belong in one text and the order of
    // the properties is not fixed.
    QString modelName, portOrder;
    oaIter<oaProp> props(design->getProps());
    while (const oaProp* prop = props.getNext()) {
        const QString name = oaConvert::propName(prop), value = oaConvert::propValue(prop);
        if (name == QLatin1String("instNamePrefix"))
            sink.compData(value, 3);
        else if (name == QLatin1String("modelName"))
            modelName = value;
        else if (name == QLatin1String("portOrder"))
            portOrder = value;
        trace(QStringLiteral("prop symbol design(%1): %2\n").arg(name, value));
    }
    // Sent only when both are present: modelName nch and portOrder D G S become nch-space#text-D G
    // S.
    if (!modelName.isEmpty() && !portOrder.isEmpty())
        sink.compData(modelName + QLatin1String("-space#text-") + portOrder, 6);
    // The figures follow the properties and are read while the design is open, since the block
    // belongs to it. A symbol without a top block sends its properties alone.
    if (oaBlock* block = design->getTopBlock())
        sendFigures(block, cellText, globalNets);
    design.closeNow();
}
