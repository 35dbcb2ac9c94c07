#pragma once

#include <QList>
#include <QString>

class oaNativePlugInMain;

namespace oa {
struct TechNameRecord;
struct TechPhysicalLayerRecord;
} // namespace oa

// The layout reader. It reads through the native reader and sends what it
// reads to Korvane through the plug-in object's signals; it keeps its own copy
// of Korvane's settings, which the plug-in object hands it before each run.
class OaCellReader {
public:
    explicit OaCellReader(oaNativePlugInMain* owner);

    void setDebug(bool on) { debug = on; }
    void setNeedLayerMap(bool need) { needLayerMap = need; }
    void setLayerMax(int layers, int datatypes)
    {
        layerMax = layers;
        datatypeMax = datatypes;
    }

    // Sends the technology's layer names as Korvane's layer map, from the
    // library's tech.db or, without one, from the tech.db of the library its
    // data.dm names as "techLibName"; without a technology, a note says that
    // layers are mapped by number.
    void readLayerMap(const QString& libDir, const QString& libName);
    // Switches Korvane's layers, names them and sends the layer map and the
    // technology layer stack from the library's own tech.db. Empty on
    // success, else what went wrong (and nothing is sent).
    QString importLayer(const QString& libDir, int layerCount, bool mapOnly);
    // What importLayer sends, from the technology's records.
    void sendTechnology(const QList<oa::TechNameRecord>& names, const QList<oa::TechPhysicalLayerRecord>& physical,
                        int layerCount, bool mapOnly);

private:
    void sendLayerStack(const QList<oa::TechPhysicalLayerRecord>& physical);

    oaNativePlugInMain* owner;
    bool debug = false;
    bool needLayerMap = true;
    int layerMax = 256;
    int datatypeMax = 256;
};
