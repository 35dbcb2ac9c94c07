#pragma once

#include "oaPlugInCore.h"
#include "signalrecorder.h"

#include <QList>
#include <QString>
#include <QVariantList>

// Korvane's side of a round trip: what a schematic reading sent, saved again
// in the own style through the save calls, the way Korvane saves a schematic
// it holds (nets numbered, placements with their data and connections, pins
// on their nets, figures, texts and net labels), or a symbol (its pins as the
// symbol's own). Arcs and cell data have no save call and are not carried.
class SchematicReplay {
public:
    // Records what `root` sends from now on.
    explicit SchematicReplay(QObject* root);

    void clear() { events.clear(); }
    void saveInto(oaPlugInCore* core, const QString& lib, const QString& cell, const QString& view, bool symbol = false) const;

private:
    struct Event {
        QString name;
        QVariantList args;
    };
    QList<Event> events;
    kvhost::SignalRecorder recorder;
};
