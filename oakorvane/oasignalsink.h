/*
 * Separates the code that reads OpenAccess data from the way its results are delivered. Readers
 * hold a reference to this interface and push what they find one item at a time; no operation
 * declared here returns a value, so nothing flows back through them. The single concrete method
 * builds on the virtual reportError, so an implementation gets abort reports without extra work.
 * Layout operations name a layer by number, whereas the drawing operations of schematics and
 * symbols take a colour text, and two overloaded names exist in both forms.
 */
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>

// Everything an OpenAccess reader sends to Korvane: one operation per signal
// of the plug-in's signal set, named and ordered as the signals are. A plug-in
// implements it by emitting (OaSignalEmitter); a test records what arrives.
class OaSignalSink {
public:
    // Virtual so that an implementation may be destroyed through a pointer to this interface.
    virtual ~OaSignalSink() = default;

    // A failure that ends an operation, as Korvane is told of it: "Aborted."
    // and the reason.
    void reportAborted(const QString& reason)
    {
        // Goes first and at level 0, as the heading for the reason that follows. The text is
        // looked up at the time of the call, so a translator has to be installed by then; without
        // one the English text itself is sent.
        reportError(QCoreApplication::translate("OaSignalSink", "Aborted."), 0, QString());
        // Level 1 places the reason below the heading. It is sent as received, without
        // translation, and an empty reason still produces this second report.
        reportError(reason, 1, QString());
    }

    // Pure like the rest of the operations: a class that leaves one out stays abstract and cannot
    // be instantiated. A new operation therefore needs its override in OaSignalEmitter and a
    // signal on each root, or the build stops.
    virtual void clearLayerMap() = 0;
    virtual void setLayerMap(int layer, const QString& name) = 0;
    virtual void disableLayer(int layer) = 0;
    virtual void enableLayer(int layer) = 0;
    virtual void setLayerName(int layer, const QString& name) = 0;
    virtual void removeTechnologyLayer() = 0;
    virtual void technologyLayerConductor(int layerNum, const QString& layerName, int count, int width, int space) = 0;
    virtual void technologyLayerVia(
        int layerNum, const QString& layerName, int count, int width, int space, int lastWidth)
        = 0;
    // The level orders related messages, as reportAborted shows with 0 for the heading and 1 for
    // the reason. The detail may be a null string.
    virtual void reportError(const QString& message, int level, const QString& detail) = 0;
    virtual void setUnits(double userUnit, double meters) = 0;
    virtual void setCurrentCell(const QString& cellname) = 0;
    virtual void addCell(const QString& cellname) = 0;
    virtual void addCellData(const QString& name, const QString& value) = 0;
    virtual void addCellNumData(int kind, const QString& value) = 0;
    virtual void addCellDataInt(const QString& name, int value) = 0;
    virtual void addCellDataFloat(const QString& name, float value) = 0;
    // Takes sides instead of a second corner. KorvaneText::boxSide is the shared rule for such a
    // side: edges 7 and 7 give 1, not 0, and a distance too wide for an int is capped.
    virtual void addBox(int left, int bottom, int width, int height, int layer, int datatype) = 0;
    virtual void addPath(const QPolygon& pa, int layer, int datatype, int width, int caps, int bExt, int eExt) = 0;
    // The layer numbers select this overload; the one with a colour text belongs to drawings. An
    // implementation that overrides one should override both, or the other name is hidden in its
    // class.
    virtual void addPolygon(const QPolygon& pa, int layer, int datatype) = 0;
    // The text by value: a text a reader makes for the call moves on into the
    // signal, which takes it by value, without a count of its references
    // going up and down on the way.
    virtual void addText(QString text, const QPoint& origin, int height, int layer, int datatype, int presentation,
        const QString& trans)
        = 0;
    virtual void addCellRef(const QString& cell, const QPoint& origin, const QString& trans, const QString& devicename)
        = 0;
    virtual void addCellRefArray(const QString& cell, const QPoint& origin, int sx, int sy, int nx, int ny,
        const QString& trans, const QString& devicename)
        = 0;
    virtual void addPin(const QString& name) = 0;
    virtual void existCell(const QString& cellname) = 0;
    virtual void endCell() = 0;
    // A string literal as second argument converts to QString and selects this form, while the
    // layout form needs two integers after the points.
    virtual void addPolygon(const QPolygon& pa, const QString& color) = 0;
    virtual void addPolyline(const QPolygon& pa, const QString& color) = 0;
    virtual void addPort(const QPoint& position, const QString& name) = 0;
    virtual void addText(const QPoint& position, const QString& color, const QString& text, int rot, int height) = 0;
    virtual void addCircle(const QPoint& corner, const QPoint& otherCorner, const QString& color) = 0;
    virtual void addRect(const QPoint& corner, const QPoint& otherCorner, const QString& color) = 0;
    virtual void addArc(const QPolygon& pa, const QString& color) = 0;
    virtual void addWireLabel(const QPoint& position, const QString& name, const QPoint& offset) = 0;
    virtual void addWire(const QPolygon& pa, const QString& net) = 0;
    virtual void addBus(const QPolygon& pa) = 0;
    virtual void addWireDot(const QPoint& position) = 0;
    virtual void addGround(const QPoint& position) = 0;
    virtual void setGlobal(bool global) = 0;
    virtual void addPlacement(const QString& device, const QString& library, const QPoint& origin, const QString& trans)
        = 0;
    virtual void upgradeToVectorPlacement(int start, int stop) = 0;
    virtual void setVectorPlacementConnection(const QString& port, const QString& net) = 0;
    virtual void setDataString(const QString& key, const QString& value) = 0;
    virtual void setDataPoint(int type, const QPoint& position) = 0;
    virtual void setDataPointString(int type, const QPoint& position, const QString& text) = 0;
    virtual void compPolygon(const QPolygon& pa, const QString& color) = 0;
    virtual void compPolyline(const QPolygon& pa, const QString& color) = 0;
    virtual void compPort(const QPoint& position, const QString& name, const QString& type) = 0;
    virtual void compText(const QPoint& position, const QString& color, const QString& text, int height) = 0;
    virtual void compCircle(const QPoint& corner, const QPoint& otherCorner, const QString& color) = 0;
    virtual void compRect(const QPoint& corner, const QPoint& otherCorner, const QString& color) = 0;
    virtual void compOffset(const QPoint& offset) = 0;
    virtual void compSetGlobal(bool global) = 0;
    virtual void netlistAddNode(const QString& name, int nodeCount, bool external) = 0;
    // The lists carry no common length, so agreement between parameter and parameterValue is the
    // caller's duty.
    virtual void netlistAddDevice(const QString& devicename, const QString& cellname, const QStringList& connections,
        const QList<int>& toNode, const QStringList& parameter, const QStringList& parameterValue)
        = 0;
    // The type tells what the text is. oaComponentReader sends 0 for Korvane's own data, 1 for the
    // CDF text, 2 for rule text, 3 and 7 for the instance prefixes of symbol and layout, 6 for
    // model name with port order, 8 for layout parameters, 9 for the schematic and 11 for a data
    // sheet file. Empty data can carry meaning: with 9 it says that there is no schematic.
    virtual void compData(const QString& data, int type) = 0;
    virtual void addProperty(const QString& name, const QString& value) = 0;
    virtual void netType(const QString& net, const QString& type) = 0;
    virtual void prBoundary(const QPolygon& boundary) = 0;
    virtual void pcellPluginMissing(const QString& cacheCellName, const QString& displayCellName,
        const QString& evaluatorName, const QString& libName, const QString& viewName, const QString& libPath,
        const QStringList& parameter, const QStringList& parameterValue, const QStringList& parameterType)
        = 0;
};
