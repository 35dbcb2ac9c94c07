/*
 * Carries each reader call from the abstract sink interface to a Qt signal of the root object,
 * with the arguments unchanged and nothing checked, converted or queued here. The only state is
 * the root pointer, so signals leave in the order in which the readers make their calls. Slots on
 * a direct connection in the same thread have finished when the operation returns, and a reader
 * may go on from there. Root is a template parameter, so a signal whose name or arguments do not
 * fit shows up only when the template is instantiated with a concrete root class.
 */
#pragma once

#include "oasignalsink.h"

#include <utility>

// The signal half of a plug-in's sink: each operation emits the signal of the
// same name on the root object, to which Korvane is connected. `Sink` is the
// plug-in's sink interface (derived from OaSignalSink); the plug-in adds what
// it answers itself.
template <class Root, class Sink>
class OaSignalEmitter : public Sink {
public:
    // Keeps the pointer without owning it: root must not be null and must outlive the emitter,
    // since no operation tests it. Inside the initializer the outer name is the member and the
    // inner one the parameter. Sink is default-constructed, so the plug-in's interface needs a
    // default constructor.
    explicit OaSignalEmitter(Root* root) : root(root) {}

    // The call has to go through root: without it the name would find this override again and
    // recurse without end. The word emit expands to nothing, so this is a plain member call that
    // runs the connected slots.
    void clearLayerMap() override { emit root->clearLayerMap(); }
    // Texts pass by reference down to the signal. A direct connection reads the caller's own
    // string, while a queued one stores a copy, so the caller may drop its string once the call
    // returns.
    void setLayerMap(int layer, const QString& name) override { emit root->setLayerMap(layer, name); }
    void disableLayer(int layer) override { emit root->disableLayer(layer); }
    void enableLayer(int layer) override { emit root->enableLayer(layer); }
    void setLayerName(int layer, const QString& name) override { emit root->setLayerName(layer, name); }
    void removeTechnologyLayer() override { emit root->removeTechnologyLayer(); }
    void technologyLayerConductor(int layerNum, const QString& layerName, int count, int width, int space) override
    {
        emit root->technologyLayerConductor(layerNum, layerName, count, width, space);
    }
    void technologyLayerVia(
        int layerNum, const QString& layerName, int count, int width, int space, int lastWidth) override
    {
        // Takes the conductor's five values in the same order and adds lastWidth at the end; three
        // neighbouring integers look alike to the compiler, so keep their order when editing.
        emit root->technologyLayerVia(layerNum, layerName, count, width, space, lastWidth);
    }
    void reportError(const QString& message, int level, const QString& detail) override
    {
        // Also reached through reportAborted of the base class, which calls this virtual twice;
        // one abort therefore leaves as two emissions, level 0 and then level 1.
        emit root->reportError(message, level, detail);
    }
    void setUnits(double userUnit, double meters) override { emit root->setUnits(userUnit, meters); }
    void setCurrentCell(const QString& cellname) override { emit root->setCurrentCell(cellname); }
    void addCell(const QString& cellname) override { emit root->addCell(cellname); }
    void addCellData(const QString& name, const QString& value) override { emit root->addCellData(name, value); }
    void addCellNumData(int kind, const QString& value) override { emit root->addCellNumData(kind, value); }
    void addCellDataInt(const QString& name, int value) override { emit root->addCellDataInt(name, value); }
    // The value is a float along the whole way: a caller's double is rounded to about seven
    // significant digits before it gets here.
    void addCellDataFloat(const QString& name, float value) override { emit root->addCellDataFloat(name, value); }
    void addBox(int left, int bottom, int width, int height, int layer, int datatype) override
    {
        // A box travels as one corner and two sides, not as two corners as in addRect: edges 10
        // and 25 across, 20 and 60 up go out as 10, 20, 15, 40.
        emit root->addBox(left, bottom, width, height, layer, datatype);
    }
    void addPath(const QPolygon& pa, int layer, int datatype, int width, int caps, int bExt, int eExt) override
    {
        emit root->addPath(pa, layer, datatype, width, caps, bExt, eExt);
    }
    // Both addPolygon overloads are overridden in this class. Overriding just one would hide the
    // other from callers that use the emitter's own type, because a name declared here hides all
    // of that name in the base.
    void addPolygon(const QPolygon& pa, int layer, int datatype) override
    {
        emit root->addPolygon(pa, layer, datatype);
    }
    void addText(QString text, const QPoint& origin, int height, int layer, int datatype, int presentation,
        const QString& trans) override
    {
        // Hands the string's buffer on to the signal. The parameter is moved from afterwards, so
        // nothing may read text after this line.
        emit root->addText(std::move(text), origin, height, layer, datatype, presentation, trans);
    }
    void addCellRef(const QString& cell, const QPoint& origin, const QString& trans, const QString& devicename) override
    {
        emit root->addCellRef(cell, origin, trans, devicename);
    }
    void addCellRefArray(const QString& cell, const QPoint& origin, int sx, int sy, int nx, int ny,
        const QString& trans, const QString& devicename) override
    {
        // One emission stands for the whole array; it is not unrolled here into nx times ny single
        // references.
        emit root->addCellRefArray(cell, origin, sx, sy, nx, ny, trans, devicename);
    }
    void addPin(const QString& name) override { emit root->addPin(name); }
    void existCell(const QString& cellname) override { emit root->existCell(cellname); }
    void endCell() override { emit root->endCell(); }
    void addPolygon(const QPolygon& pa, const QString& color) override { emit root->addPolygon(pa, color); }
    void addPolyline(const QPolygon& pa, const QString& color) override { emit root->addPolyline(pa, color); }
    void addPort(const QPoint& position, const QString& name) override { emit root->addPort(position, name); }
    // Told apart from the layout overload by its argument types: here the position comes first and
    // the text third, and the text stays a reference instead of being moved.
    void addText(const QPoint& position, const QString& color, const QString& text, int rot, int height) override
    {
        emit root->addText(position, color, text, rot, height);
    }
    void addCircle(const QPoint& corner, const QPoint& otherCorner, const QString& color) override
    {
        emit root->addCircle(corner, otherCorner, color);
    }
    void addRect(const QPoint& corner, const QPoint& otherCorner, const QString& color) override
    {
        emit root->addRect(corner, otherCorner, color);
    }
    void addArc(const QPolygon& pa, const QString& color) override { emit root->addArc(pa, color); }
    void addWireLabel(const QPoint& position, const QString& name, const QPoint& offset) override
    {
        emit root->addWireLabel(position, name, offset);
    }
    void addWire(const QPolygon& pa, const QString& net) override { emit root->addWire(pa, net); }
    void addBus(const QPolygon& pa) override { emit root->addBus(pa); }
    void addWireDot(const QPoint& position) override { emit root->addWireDot(position); }
    void addGround(const QPoint& position) override { emit root->addGround(position); }
    void setGlobal(bool global) override { emit root->setGlobal(global); }
    void addPlacement(
        const QString& device, const QString& library, const QPoint& origin, const QString& trans) override
    {
        emit root->addPlacement(device, library, origin, trans);
    }
    // The range is passed as given, also when start is greater than stop; no placement is emitted
    // from here.
    void upgradeToVectorPlacement(int start, int stop) override { emit root->upgradeToVectorPlacement(start, stop); }
    void setVectorPlacementConnection(const QString& port, const QString& net) override
    {
        emit root->setVectorPlacementConnection(port, net);
    }
    void setDataString(const QString& key, const QString& value) override { emit root->setDataString(key, value); }
    void setDataPoint(int type, const QPoint& position) override { emit root->setDataPoint(type, position); }
    void setDataPointString(int type, const QPoint& position, const QString& text) override
    {
        emit root->setDataPointString(type, position, text);
    }
    void compPolygon(const QPolygon& pa, const QString& color) override { emit root->compPolygon(pa, color); }
    void compPolyline(const QPolygon& pa, const QString& color) override { emit root->compPolyline(pa, color); }
    void compPort(const QPoint& position, const QString& name, const QString& type) override
    {
        emit root->compPort(position, name, type);
    }
    void compText(const QPoint& position, const QString& color, const QString& text, int height) override
    {
        emit root->compText(position, color, text, height);
    }
    void compCircle(const QPoint& corner, const QPoint& otherCorner, const QString& color) override
    {
        emit root->compCircle(corner, otherCorner, color);
    }
    void compRect(const QPoint& corner, const QPoint& otherCorner, const QString& color) override
    {
        emit root->compRect(corner, otherCorner, color);
    }
    void compOffset(const QPoint& offset) override { emit root->compOffset(offset); }
    void compSetGlobal(bool global) override { emit root->compSetGlobal(global); }
    void netlistAddNode(const QString& name, int nodeCount, bool external) override
    {
        emit root->netlistAddNode(name, nodeCount, external);
    }
    void netlistAddDevice(const QString& devicename, const QString& cellname, const QStringList& connections,
        const QList<int>& toNode, const QStringList& parameter, const QStringList& parameterValue) override
    {
        // The lists go out without a comparison of their lengths, so a caller that pairs parameter
        // with parameterValue by index has to fill both alike.
        emit root->netlistAddDevice(devicename, cellname, connections, toNode, parameter, parameterValue);
    }
    void compData(const QString& data, int type) override { emit root->compData(data, type); }
    void addProperty(const QString& name, const QString& value) override { emit root->addProperty(name, value); }
    void netType(const QString& net, const QString& type) override { emit root->netType(net, type); }
    void prBoundary(const QPolygon& boundary) override { emit root->prBoundary(boundary); }
    void pcellPluginMissing(const QString& cacheCellName, const QString& displayCellName, const QString& evaluatorName,
        const QString& libName, const QString& viewName, const QString& libPath, const QStringList& parameter,
        const QStringList& parameterValue, const QStringList& parameterType) override
    {
        // The first six arguments are all strings and the last three all string lists, so two
        // swapped ones would still compile. Their order has to match the sink's declaration and
        // the signal.
        emit root->pcellPluginMissing(cacheCellName, displayCellName, evaluatorName, libName, viewName, libPath,
            parameter, parameterValue, parameterType);
    }

protected:
    // Protected so that a deriving plug-in can use the same root for the operations it answers
    // itself. There is no destructor here that would delete it.
    Root* root;
};
