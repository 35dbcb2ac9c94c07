#pragma once

#include "oawriterecords.h"

#include <QHash>
#include <QPoint>
#include <QPolygon>
#include <QString>

#include <memory>

class OaDirectSink;
class OaMasterDesigns;

// The schematic and symbol writer. Korvane saves a schematic or symbol view as
// a sequence of calls: the view is opened, then come its nets, wires, figures,
// texts, ports, placements and properties, then saveClose. The writer collects
// them as the native writer's records and has it write the view's file in one
// piece on close; nothing reaches the disk before.
//
// Korvane's net ids (saveNet) name the nets the later calls lie on; an id that
// was never given leaves a figure without net.
class OaComponentWriter {
public:
    explicit OaComponentWriter(OaDirectSink& sink);
    ~OaComponentWriter();

    void setDebug(bool on) { debug = on; }
    void setSchematicStyle(int style) { schematicStyle = style; }
    bool isOpen() const { return open; }

    // Start collecting the view "schematic.oa" or "symbol.oa" of a cell in a
    // library directory, dropping whatever was collected and not closed. False
    // with the reason, and the writer closed, when the cell or view name
    // cannot name a directory of the library.
    bool beginSchematic(const QString& cell, const QString& view, const QString& libDir, QString* error);
    bool beginSymbol(const QString& cell, const QString& view, const QString& libDir, QString* error);
    // Drops what was collected without writing.
    void reset();
    // Writes what was collected and closes the writer. False with the reason
    // when nothing was open or the file could not be written; the file on disk
    // is then unchanged.
    bool close(QString* error);

    // Drawing figures, texts and properties.
    void addRect(int left, int bottom, int right, int top, const QString& color);
    void addPolygon(const QPolygon& points, const QString& color);
    void addCircle(int left, int bottom, int right, int top, const QString& color);
    void addPolyline(const QPolygon& points, const QString& color);
    void addText(const QString& text, const QPoint& origin, const QString& color, int angle, int height);
    void addEvalText(const QString& text, const QPoint& origin);
    // Properties of the placement saved last (ignored before the first one).
    void addStringProp(const QString& name, const QString& value);
    void addIntProp(const QString& name, int value);
    void addDoubleProp(const QString& name, double value);
    void addBoolProp(const QString& name, bool value);
    void addPointProp(const QString& name, const QPoint& value);
    // Properties of the design itself.
    void addDesignPropString(const QString& name, const QString& value);
    void addDesignPropInt(const QString& name, int value);

    // Connectivity: nets, wires and labels on them, pins and ports,
    // placements and their connections.
    void addNet(int id, const QString& name, int type);
    int netIndexForName(const QString& name);
    void addWire(const QPolygon& points, int netId);
    void addBus(const QPolygon& points, const QString& name);
    void addWireDot(const QPoint& point, int netId);
    void addWireLabel(const QString& text, const QPoint& origin, const QPoint& offset, int netId, int height);
    // A symbol's pins.
    void addPort(const QString& name, const QPoint& point, const QString& type);
    void addPortPolygon(const QPolygon& points, const QString& name, const QString& type);
    void addPortRect(int left, int bottom, int right, int top, const QString& name, const QString& type);
    void addGlobalPort(const QString& name);
    // A schematic's ports and grounds.
    void addPort(int netId, const QPoint& point, bool global, const QString& type, const QString& symbol);
    void addBusport(const QString& name, const QPoint& point, bool global, const QString& type, const QString& symbol);
    void addGround(int netId, const QPoint& point);
    void addPlacement(const QString& lib, const QString& cell, const QString& view, const QString& name,
                      const QPoint& origin, const QString& transform);
    // False, with nothing placed, for a range with a negative end: no bus
    // has such a bit. The calls that follow have no placement to go to.
    bool addVectorPlacement(const QString& lib, const QString& cell, const QString& view, const QString& name,
                            const QPoint& origin, const QString& transform, int first, int last);
    // A connection of the placement saved last; the terminal is looked up
    // among its master's terminals by name (none when the master is unknown).
    void addPlacementConnection(int netId, const QString& terminal);
    void addVectorPlacementConnection(const QString& terminal, const QString& net);

    // What is collected, for tests.
    const QList<oa::WriteShapeRecord>& shapeRecords() const { return shapes; }
    const QList<oa::WriteInstRecord>& instanceRecords() const { return instances; }
    const oa::WriteConnectivity& connectivityRecords() const { return connectivity; }
    QString targetFile() const { return filePath; }

private:
    bool beginCommon(const QString& cell, const QString& view, const QString& libDir, const QString& fileName,
                     QString* error);
    // Appends a figure; returns its position counted from 1.
    int pushShape(oa::WriteShapeRecord shape); // on the drawing purpose
    void addShapeStringProp(int shape, const QString& name, const QString& value);
    void addColoredShape(oa::WriteShapeRecord shape, const QString& color);
    void addPlacementProp(oa::WritePropRecord prop);
    // A terminal of the net, of the port type's direction, and its pin, both
    // named `name`; returns the pin's index.
    int addTermAndPin(const QString& name, const QString& portType, int netIndex);
    // A symbol pin: its own net, terminal and pin; returns the pin's index.
    int createPortConnectivity(const QString& name, const QString& type);
    void addPinShape(oa::WriteShapeRecord shape, const QString& name, const QString& type);
    // A schematic port's box with its "type" and "symbol" properties.
    void addPortBox(oa::WriteShapeRecord box, const QString& type, const QString& symbol);
    int netOf(int netId) const { return netById.value(netId, -1); }
    void addConnection(int netIndex, const QString& terminal);
    // "x y", as point properties are stored.
    static QString pointToString(const QPoint& point);

    OaDirectSink& sink;
    bool debug = false;
    bool open = false;
    int schematicStyle = 0;
    QString filePath;
    QString cellName;
    QList<oa::WriteShapeRecord> shapes;
    QList<oa::WriteInstRecord> instances;
    oa::WriteConnectivity connectivity;
    QHash<int, int> netById;
    QHash<int, int> termById;
    QHash<int, int> pinById;
    QHash<QString, int> netByName;
    int currentPlacement = -1;
    std::unique_ptr<OaMasterDesigns> masters;
};
