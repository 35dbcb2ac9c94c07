/*
 * Reads the layers of OpenAccess technologies and passes them to the plug-in's sink. readLayer
 * sends just the number-to-name map, while importLayer turns a name or path into a library, opens
 * its technology and sends host layers, technology layers or the map as asked. Old entries are
 * cleared before new ones are sent. openTech serves saving instead: it works on the shared save
 * state and leaves the opened technology there.
 */
#include "oatechlayers.h"

#include "oaconvert.h"
#include "oakiterrors.h"
#include "oalinkedsink.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>

#include <cstdio>
#include <utility>

using oaKitErrors::print;
using oaKitErrors::printLine;

namespace {

QString layerName(const oaLayer* layer)
{
    oaString name;
    layer->getName(name);
    return oaConvert::toString(name);
}

// A foundry rule of the layer, or 100 when the technology has none.
int layerRule(const oaConstraintGroup* foundry, unsigned layer, oaLayerConstraintTypeEnum type, const char* debugFormat)
{
    // Any gap leads to 100: no foundry group, no such constraint on the layer, or a value that is
    // not a plain integer.
    const oaLayerConstraint* rule = foundry ? oaLayerConstraint::find(foundry, layer, oaLayerConstraintDef::get(type), 0) : nullptr;
    const auto* value = rule ? dynamic_cast<const oaIntValue*>(rule->getValue()) : nullptr;
    if (!value)
        return 100;
    if (oaConvert::debug)
        std::printf(debugFormat, value->get());
    return value->get();
}

} // namespace

void oaTechLayers::readLayer(oaLib* lib)
{
    if (!oaTech::exists(lib, true)) {
        // Without a technology the present map stays as it is, and the lack is reported only if
        // the settings need a layer map.
        if (sink.settings().layerMapNeeded) {
            oaScalarName name;
            oaString path;
            lib->getName(name);
            lib->getFullPath(path);
            sink.reportError(QCoreApplication::translate("oaPlugInMain", "No tech.db, map layer by number."), 2,
                             QStringLiteral("%1 (%2)").arg(oaConvert::toString(name),
                                                                 QDir(oaConvert::toString(path)).filePath(QStringLiteral("tech.db"))));
        }
        return;
    }
    oaTech* tech = oaTech::open(lib, 'r');
    if (!tech)
        return;
    // Kept for techLibraryName. The returns above leave the name from the previous read in place.
    tech->getLibName(techLibName);
    if (oaConvert::debug)
        print(QStringLiteral("load mapping from tech lib name '%1'\n").arg(oaConvert::toString(techLibName)));
    bool first = true;
    oaIter<oaLayer> layers(tech->getLayers());
    while (const oaLayer* layer = layers.getNext()) {
        // The old map is cleared only when a first layer turns up, so a technology without layers
        // leaves it untouched.
        if (std::exchange(first, false))
            sink.clearLayerMap();
        const QString name = layerName(layer);
        if (oaConvert::debug)
            print(QStringLiteral("layer %1 = %2\n").arg(QString::number(layer->getNumber()), name));
        sink.setLayerMap(int(layer->getNumber()), name);
    }
}

QString oaTechLayers::importLayer(const QString& file, int layerCount, bool asLayerMap)
{
    try {
        return importTechnology(file, layerCount, asLayerMap);
    } catch (const oaException& e) {
        const QString message = oaKitErrors::message(e);
        if (oaConvert::debug)
            print(QStringLiteral("error %1\n").arg(message));
        return message;
    } catch (char c) {
        // A thrown character becomes an error text of one character.
        return QString(QLatin1Char(c));
    }
}

QString oaTechLayers::importTechnology(const QString& file, int layerCount, bool asLayerMap)
{
    QString libName = file;
    QString libPath;
    if (file.endsWith(QLatin1String(".db"))) {
        oaConvert::init();
        // The library is the directory that holds the file: "/data/libs/tech/tech.db" gives the
        // path "/data/libs/tech" and the name "tech".
        const qsizetype fileSlash = file.lastIndexOf(QLatin1Char('/'));
        libPath = fileSlash > 0 ? file.left(fileSlash) : QString();
        const qsizetype dirSlash = libPath.lastIndexOf(QLatin1Char('/'));
        libName = dirSlash > 0 ? libPath.mid(dirSlash + 1) : QString();
        if (oaConvert::debug)
            print(QStringLiteral("open tech dbl %1 (%2)\n").arg(libName, libPath));
        if (!oaConvert::checkLib(libName, libPath, false))
            return QCoreApplication::translate("oaPlugInMain", "Not a valid OpenAccess Library");
    }
    // A bare name is looked up among the libraries already open; a path goes through getLib.
    oaLib* lib = libPath.isEmpty() ? oaLib::find(oaConvert::toOaScalarName(libName))
                                   : oaConvert::getLib(oaConvert::toOaScalarName(libName), oaConvert::toOaPath(libPath));
    if (!lib)
        return QStringLiteral("OpenAccess library not found");
    oaTech* tech = oaTech::open(lib, 'r');
    if (!tech)
        return {};
    if (!asLayerMap)
        sendHostLayers(tech, layerCount);
    sendTechnologyLayers(tech, asLayerMap);
    if (oaConvert::debug)
        printLine(QStringLiteral("layer load end"));
    return {};
}

// Korvane's layers 0 to layerCount - 1: all off once a layer of the
// technology falls in that range, then each such layer on and named.
void oaTechLayers::sendHostLayers(oaTech* tech, int layerCount)
{
    bool switchedOff = false;
    oaIter<oaLayer> layers(tech->getLayers());
    while (const oaLayer* layer = layers.getNext()) {
        const unsigned number = layer->getNumber();
        // The count is tested for zero or less first, as a negative one would turn into a huge
        // unsigned number. With a count of 64, layer 63 passes and layer 64 is skipped.
        if (layerCount <= 0 || number >= unsigned(layerCount))
            continue;
        // This must happen once and before the first enableLayer; a repeat would switch off layers
        // that were just enabled.
        if (!std::exchange(switchedOff, true))
            for (int i = 0; i < layerCount; ++i)
                sink.disableLayer(i);
        sink.enableLayer(int(number));
        sink.setLayerName(int(number), layerName(layer));
    }
}

// The physical layers in mask order (a later layer of the same mask wins)
// become conductor and via layers; the map goes out on request.
void oaTechLayers::sendTechnologyLayers(oaTech* tech, bool asLayerMap)
{
    if (asLayerMap)
        sink.clearLayerMap();
    // QMap walks its keys in ascending order, so masks found as 30, 10, 20 are sent as 10, 20, 30.
    QMap<unsigned, unsigned> layerByMask;
    oaIter<oaLayer> layers(tech->getLayers());
    while (const oaLayer* layer = layers.getNext()) {
        // Only layers with a physical entry join the stack, whereas the map receives every layer.
        if (const oaPhysicalLayer* physical = oaPhysicalLayer::find(tech, layer->getNumber()))
            layerByMask.insert(physical->getMaskNumber(), layer->getNumber());
        if (asLayerMap)
            sink.setLayerMap(int(layer->getNumber()), layerName(layer));
    }

    const oaConstraintGroup* foundry =
        oaConstraintGroup::find(oaConstraintGroupDef::get(oacFoundryConstraintGroupType), tech);
    // Conductors and vias share this one running index: poly, cut and metal in mask order get 0, 1
    // and 2. Skipped layers use up no number.
    int index = 0;
    int lastConductorWidth = 0;
    bool stackCleared = false;
    for (auto entry = layerByMask.cbegin(); entry != layerByMask.cend(); ++entry) {
        const unsigned number = entry.value();
        const oaPhysicalLayer* layer = oaPhysicalLayer::find(tech, number);
        if (!layer)
            continue;
        const QString name = layerName(layer);
        if (name.startsWith(QLatin1String("LOCKED")))
            continue;
        const QString direction = oaConvert::toString(layer->getPrefRoutingDir().getName());
        const QString material = oaConvert::toString(layer->getMaterial().getName());
        if (oaConvert::debug)
            print(QStringLiteral("layer %1 (%2) = %3\nrouting direction %4\nmaterial %5\n")
                      .arg(QString::number(number), QString::number(entry.key()), name, direction, material));
        const int width = layerRule(foundry, number, oacMinWidth, "min width %d\n");
        const int space = layerRule(foundry, number, oacMinSpacing, "min space %d\n");
        // The old stack goes when the first layer passes the tests above, even if that layer then
        // turns out to be neither conductor nor via.
        if (!std::exchange(stackCleared, true))
            sink.removeTechnologyLayer();
        const bool routing = direction == QLatin1String("vertical") || direction == QLatin1String("horizontal");
        // Poly or metal needs a vertical or horizontal direction, else it is left out. A cut layer
        // needs none.
        if ((material == QLatin1String("poly") || material == QLatin1String("metal")) && routing) {
            sink.technologyLayerConductor(int(number), name, index++, width, space);
            lastConductorWidth = width;
        } else if (material == QLatin1String("cut")) {
            // A via also carries the minimum width of the last conductor sent before it, or 0 if
            // there was none.
            sink.technologyLayerVia(int(number), name, index++, width, space, lastConductorWidth);
        }
    }
}

void oaTechLayers::openTech(char mode)
{
    if (saving.tech) {
        // A technology already held is reused and reopened only when its mode differs, so the
        // pointer in the save state stays the same.
        if (saving.tech->getMode() != mode)
            saving.tech->reopen(mode);
        return;
    }
    if (!saving.design)
        return;
    const oaLib* lib = saving.design->getLib();
    oaTech* tech = oaTech::open(lib, mode);
    // A library without a technology gets a new one, which is then opened in the caller's mode.
    if (!tech) {
        oaTech::create(lib);
        tech = oaTech::open(lib, mode);
    }
    saving.tech = tech;
}
