#pragma once

#include "oakitapi.h"

#include <QHash>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>

class oaLinkedSink;
struct oaSaveState;

// Writes a schematic or symbol view through the kit, one Korvane save call at
// a time, into the plug-in's open design and top block: nets with their
// terminals and pins, wires, buses, dots and labels, graphics and texts,
// label texts, ports and pins, placements with their properties and
// connections. The schematic style decides layers, purposes and symbols.
//
// Korvane's net numbers name the nets, terminals and pins saveNet made in
// the open design; the numbers and the current placement are forgotten when
// a save starts or ends, so nothing here outlives its design. Kit failures
// reach the caller (the plug-in reports them).
class oaSchematicWriter {
public:
    oaSchematicWriter(oaLinkedSink& sink, oaSaveState& saving) : sink(sink), saving(saving) {}

    // Opens the view for writing and empties it; the design and its top block
    // become the plug-in's.
    void start(const QString& lib, const QString& cell, const QString& view, bool symbol);
    // Forgets the net numbers and the current placement.
    void forget();

    // Nets, wires and labels.
    void saveNet(int netNumber, const QString& name, int type);
    void saveWire(const QPolygon& points, int netNumber);
    void saveBus(const QPolygon& points, const QString& name);
    void saveWireDot(const QPoint& position, int netNumber);
    void saveWireLabel(const QString& text, const QPoint& position, const QPoint& offset, int netNumber, int height);
    void saveGround(int netNumber, const QPoint& position);
    void saveGlobalPort(const QString& name);

    // Graphics, texts and label texts.
    void saveRect(int left, int bottom, int right, int top, const QString& colour);
    void savePolygon(const QPolygon& points, const QString& colour);
    void saveCircle(int left, int bottom, int right, int top, const QString& colour);
    void savePolyline(const QPolygon& points, const QString& colour);
    void saveText(const QString& text, const QPoint& position, const QString& colour, int rotation, int height);
    void saveEvalText(const QString& labelText, const QPoint& position, const QStringList& parameters);

    // Ports, pins and bus ports.
    void savePort(const QString& name, const QPoint& position, const QString& type);
    void savePortPolygon(const QPolygon& points, const QString& name, const QString& type);
    void savePortRect(int left, int top, int right, int bottom, const QString& name, const QString& type);
    void savePort(int netNumber, const QPoint& position, bool global, const QString& type, const QString& symbol);
    void saveBusport(const QString& name, const QPoint& position, bool global, const QString& type,
                     const QString& symbol);

    // Placements, properties and connections.
    void savePlacement(const QString& lib, const QString& cell, const QString& view, const QString& name,
                       const QPoint& position, const QString& orientation);
    void saveVectorPlacement(const QString& lib, const QString& cell, const QString& view, const QString& name,
                             const QPoint& position, const QString& orientation, int start, int stop);
    void saveStringProp(const QString& name, const QString& value);
    void saveIntProp(const QString& name, int value);
    void saveDoubleProp(const QString& name, double value);
    void saveBoolProp(const QString& name, bool value);
    void savePointProp(const QString& name, const QPoint& value);
    void savePropString(const QString& name, const QString& value);
    void savePropInt(const QString& name, int value);
    void savePlacementConnection(int netNumber, const QString& terminal);
    void saveVectorPlacementConnection(const QString& terminal, const QString& net);

private:
    oaBlock* block() const;
    int style() const;
    oaNet* registeredNet(int netNumber) const { return netsById.value(netNumber); }
    // The net, terminal and pin of a symbol port, the figure in the pin.
    void addPort(oaPinFig* figure, const QString& name, const QString& type);
    // The reference style's pin name label of a symbol port.
    void addPortLabel(const QString& name, const QPoint& position);
    oaTransform placement(const QPoint& position, const QString& orientation);
    oaNet* bundleNet(const oaBundleName& name);

    oaLinkedSink& sink;
    oaSaveState& saving;
    QHash<int, oaNet*> netsById;
    QHash<int, oaTerm*> termsById;
    QHash<int, oaPin*> pinsById;
    oaScalarInst* lastScalarInst = nullptr;
    oaVectorInst* lastVectorInst = nullptr;
    oaInst* lastInst = nullptr;
};
