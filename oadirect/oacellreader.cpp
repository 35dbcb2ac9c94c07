/*
 * Finds a library's technology database and passes its layers to the sink. Reading a layer map
 * follows the library to the technology library it names and on to referenced technologies, and
 * reports problems through the sink. Importing layers looks only in the given library and returns
 * the error text instead; it also sends layer names and the conductor and via stack. In several
 * places the sink's old state is cleared only once there is something to replace it, so the order
 * of the clearing and sending calls matters.
 */
#include "oacellreader.h"

#include "oadatabase.h"
#include "oadirectsink.h"
#include "oalibfs.h"
#include "oareadercommon.h"

#include <QDir>
#include <QMap>
#include <QObject>

#include <algorithm>

#include <cstdio>

// An empty name is cached too, so a library that names no technology is looked up once. A later
// change to its data.dm goes unseen while the entry stays in the cache.
QString OaCellReader::techLibNameOf(const QString& libDir)
{
    auto cached = techLibNameCache.constFind(libDir);
    if (cached == techLibNameCache.cend()) {
        const QString dataDm = QDir(libDir).filePath(QStringLiteral("data.dm"));
        cached = techLibNameCache.insert(libDir, keptFiles.techLibName(dataDm));
    }
    return *cached;
}

// Tries the library's own tech.db first, then that of the technology library named in its data.dm.
// Each failure returns before the map is cleared, so the sink keeps its earlier map, and is
// reported only when the settings ask for a layer map.
void OaCellReader::readLayerMap(const QString& libDir, const QString& libName)
{
    const QString library = libName.isEmpty() ? OaLibFs::libraryNameFromPath(libDir) : libName;
    QString techLibrary = library;
    QString techDb = OaLibFs::techDbPath(libDir);
    // Used only in the error detail: the path where a tech.db was expected, or a note that the
    // named library could not be resolved.
    QString expected = QDir(libDir).filePath(QStringLiteral("tech.db"));
    if (techDb.isEmpty()) {
        const QString named = techLibNameOf(libDir);
        if (!named.isEmpty()) {
            techLibrary = named;
            const QString techDir = sink.resolveLibPath(named, QString());
            expected = techDir.isEmpty() ? QObject::tr("not in lib.defs") : QDir(techDir).filePath(QStringLiteral("tech.db"));
            if (!techDir.isEmpty())
                techDb = OaLibFs::techDbPath(techDir);
        }
        if (techDb.isEmpty()) {
            if (sink.settings().needLayerMap) {
                // When another library was named, the detail shows both, as in "cells → tech
                // (/path/tech.db)"; otherwise just the library and the path.
                const QString detail = techLibrary == library
                                           ? QStringLiteral("%1 (%2)").arg(techLibrary, expected)
                                           : QStringLiteral("%1 \u2192 %2 (%3)").arg(library, techLibrary, expected);
                sink.reportError(QObject::tr("No tech.db, map layer by number."), 2, detail);
            }
            return;
        }
    }

    QString error;
    const oa::OaDatabase* tech = technologyFile(techDb, &error);
    if (!tech) {
        if (sink.settings().needLayerMap)
            sink.reportError(error, 2, QStringLiteral("%1 (%2)").arg(techLibrary, techDb));
        return;
    }
    // A technology without layers of its own takes them from one it references.
    const TechnologyChain chain = technologyChain(tech);
    // The first database in the chain that has layers supplies the whole map; layers of several
    // databases are not merged.
    const auto withLayers = std::find_if(chain.databases.cbegin(), chain.databases.cend(),
                                         [](const oa::OaDatabase* db) { return !db->techLayers().isEmpty(); });
    if (withLayers == chain.databases.cend()) {
        // Without layer names Korvane keeps the map it has.
        if (!chain.missing.isEmpty() && sink.settings().needLayerMap) {
            QStringList missing;
            for (const QString& name : chain.missing) {
                const QString dir = sink.resolveLibPath(name, QString());
                missing << QStringLiteral("%1 (%2)").arg(name, dir.isEmpty() ? QObject::tr("not in lib.defs")
                                                                             : QDir(dir).filePath(QStringLiteral("tech.db")));
            }
            sink.reportError(QObject::tr("No tech.db, map layer by number."), 2,
                             QStringLiteral("%1 references %2").arg(techLibrary, missing.join(QStringLiteral(", "))));
        }
        return;
    }
    const QList<oa::TechNameRecord>& rows = (*withLayers)->techLayers();
    // Cleared only now that there are rows to send.
    sink.clearLayerMap();
    for (const oa::TechNameRecord& row : rows) {
        if (sink.settings().debug)
            std::printf("oadirect layer %u = %s\n", unsigned(row.number), row.name.toUtf8().constData());
        sink.setLayerMap(row.number, row.name);
    }
}

// Returns an empty string on success. With `mapOnly` the layer names and the enabled state are
// left alone, but the layer stack is still sent.
QString OaCellReader::importLayer(const QString& libDir, int layerCount, bool mapOnly)
{
    const QString techDb = OaLibFs::techDbPath(libDir);
    if (techDb.isEmpty())
        return QObject::tr("No tech.db in library");
    QString error;
    const oa::OaDatabase* db = technologyFile(techDb, &error);
    if (!db)
        return error;
    // Both tables are fetched before sendTechnology runs, so an error thrown while fetching them
    // leaves the sink untouched.
    try {
        sendTechnology(db->techLayers(), db->techPhysicalLayers(), layerCount, mapOnly);
    } catch (const oa::OaError& e) {
        return e.message();
    }
    return {};
}

void OaCellReader::sendTechnology(const QList<oa::TechNameRecord>& names,
                                  const QList<oa::TechPhysicalLayerRecord>& physical, int layerCount, bool mapOnly)
{
    if (mapOnly) {
        sink.clearLayerMap();
    } else {
        bool switchedOff = false;
        for (const oa::TechNameRecord& row : names) {
            if (row.number < 0 || row.number >= layerCount)
                continue;
            // The layers are switched off at the first row in range, not before the loop, so a
            // technology with no usable layer number leaves them as they were. It must happen once
            // only, or each row would switch off the layers enabled before it.
            if (!switchedOff) {
                for (int i = 0; i < layerCount; ++i)
                    sink.disableLayer(i);
                switchedOff = true;
            }
            sink.enableLayer(row.number);
            sink.setLayerName(row.number, row.name);
        }
    }
    // Map entries carry the technology's numbers as stored, in range or not.
    for (const oa::TechNameRecord& row : names)
        sink.setLayerMap(row.number, row.name);
    sendLayerStack(physical);
}

void OaCellReader::sendLayerStack(const QList<oa::TechPhysicalLayerRecord>& physical)
{
    // Mask order is the stack order; a later layer with the same mask wins.
    QMap<qint32, quint32> layerByMask;
    // Layers with a negative mask number have no place in the stack. The map sorts the rest by
    // mask, and inserting an existing mask replaces its layer.
    for (const oa::TechPhysicalLayerRecord& layer : physical)
        if (layer.mask >= 0)
            layerByMask.insert(layer.mask, layer.layerNumber);

    // Counts only the layers sent, so skipped ones leave no gaps in the stack positions.
    int index = 0;
    int lastConductorWidth = 100;
    bool stackCleared = false;
    for (auto entry = layerByMask.cbegin(); entry != layerByMask.cend(); ++entry) {
        // Takes the first record with this layer number, which supplies the name, material and
        // widths.
        const auto layer = std::find_if(physical.cbegin(), physical.cend(),
                                        [&](const oa::TechPhysicalLayerRecord& l) { return l.layerNumber == entry.value(); });
        if (layer == physical.cend() || layer->name.isEmpty() || layer->name.startsWith(QLatin1String("LOCKED")))
            continue;
        const QString material = OaReaderCommon::oaMaterialName(layer->material);
        const QString direction = OaReaderCommon::oaPrefRoutingDirName(layer->prefRoutingDir);
        if (sink.settings().debug)
            std::printf("oadirect tech layer %d mask %d %s mat=%s dir=%s w=%d s=%d\n", int(layer->layerNumber), entry.key(),
                        layer->name.toUtf8().constData(), material.toUtf8().constData(), direction.toUtf8().constData(),
                        layer->minWidth, layer->minSpacing);
        // The old stack is removed at the first layer that passes the name test, even if its
        // material then keeps it from being sent. Without such a layer the old stack stays.
        if (!stackCleared) {
            sink.removeTechnologyLayer();
            stackCleared = true;
        }
        const int number = int(layer->layerNumber);
        const int width = layer->minWidth > 0 ? layer->minWidth : 100;
        const int space = layer->minSpacing > 0 ? layer->minSpacing : 100;
        // Metal or poly without a horizontal or vertical direction is left out and uses up no
        // index.
        const bool routing = direction == QLatin1String("horizontal") || direction == QLatin1String("vertical");
        if ((material == QLatin1String("metal") || material == QLatin1String("poly")) && routing) {
            sink.technologyLayerConductor(number, layer->name, index++, width, space);
            lastConductorWidth = width;
        } else if (material == QLatin1String("cut")) {
            // A via also gets the width of the last conductor below it, or 100 if there is none.
            // With masks 10 (metal, width 50), 20 (cut) and 30 (metal), the indexes are 0, 1 and 2
            // and the via gets 50.
            sink.technologyLayerVia(number, layer->name, index++, width, space, lastConductorWidth);
        }
    }
}
