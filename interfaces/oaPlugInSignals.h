#pragma once

#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>

// The signals every object implementing oaPlugInCore declares, in this order,
// with these parameter types and names (unnamed ones included): Korvane
// connects to them by name and signature. Use it after "signals:" in the
// class body; moc expands it there.
#define OA_PLUGIN_SIGNALS                                                                                  \
    void clearLayerMap();                                                                                  \
    void setLayerMap(int, QString);                                                                        \
    void disableLayer(int layer);                                                                          \
    void enableLayer(int layer);                                                                           \
    void setLayerName(int layer, QString name);                                                            \
    void removeTechnologyLayer();                                                                          \
    void technologyLayerConductor(int layerNum, QString layerName, int count, int width, int space);       \
    void technologyLayerVia(int layerNum, QString layerName, int count, int width, int space, int lastWidth); \
    void reportError(QString, int, QString);                                                               \
    void setUnits(double, double);                                                                         \
    void setCurrentCell(QString);                                                                          \
    void addCell(QString cellname);                                                                        \
    void addCellData(QString, QString);                                                                    \
    void addCellNumData(int, QString);                                                                     \
    void addCellDataInt(QString, int);                                                                     \
    void addCellDataFloat(QString, float);                                                                 \
    void addBox(int left, int bottom, int width, int height, int layer, int datatype);                    \
    void addPath(QPolygon pa, int layer, int datatype, int width, int caps, int bExt, int eExt);           \
    void addPolygon(QPolygon pa, int layer, int datatype);                                                 \
    void addText(QString, QPoint, int width, int layer, int datatype, int, QString trans);                 \
    void addCellRef(QString cell, QPoint, QString trans, QString devicename);                              \
    void addCellRefArray(QString cell, QPoint, int sx, int sy, int nx, int ny, QString trans, QString devicename); \
    void addPin(QString);                                                                                  \
    void existCell(QString cellname);                                                                      \
    void endCell();                                                                                        \
    void addPolygon(QPolygon pa, QString color);                                                           \
    void addPolyline(QPolygon pa, QString color);                                                          \
    void addPort(QPoint, QString name);                                                                    \
    void addText(QPoint, QString color, QString text, int rot, int height);                                \
    void addCircle(QPoint, QPoint, QString color);                                                         \
    void addRect(QPoint, QPoint, QString color);                                                           \
    void addArc(QPolygon pa, QString color);                                                               \
    void addWireLabel(QPoint, QString name, QPoint offset);                                                \
    void addWire(QPolygon pa, QString);                                                                    \
    void addBus(QPolygon pa);                                                                              \
    void addWireDot(QPoint);                                                                               \
    void addGround(QPoint);                                                                                \
    void setGlobal(bool);                                                                                  \
    void addPlacement(QString, QString, QPoint, QString trans);                                            \
    void upgradeToVectorPlacement(int start, int stop);                                                    \
    void setVectorPlacementConnection(QString port, QString net);                                          \
    void setDataString(QString, QString);                                                                  \
    void setDataPoint(int type, QPoint);                                                                   \
    void setDataPointString(int type, QPoint, QString);                                                    \
    void compPolygon(QPolygon pa, QString color);                                                          \
    void compPolyline(QPolygon pa, QString color);                                                         \
    void compPort(QPoint, QString name, QString type);                                                     \
    void compText(QPoint, QString color, QString text, int height);                                        \
    void compCircle(QPoint, QPoint, QString color);                                                        \
    void compRect(QPoint, QPoint, QString color);                                                          \
    void compOffset(QPoint);                                                                               \
    void compSetGlobal(bool);                                                                              \
    void netlistAddNode(QString name, int nodeCount, bool external);                                       \
    void netlistAddDevice(QString devicename, QString cellname, QStringList connections, QList<int> toNode, \
                          QStringList parameter, QStringList parameterValue);                              \
    void compData(QString data, int type);                                                                 \
    void addProperty(QString, QString);                                                                    \
    void netType(QString, QString);                                                                        \
    void prBoundary(QPolygon boundary);                                                                    \
    void pcellPluginMissing(QString cacheCellName, QString displayCellName, QString evaluatorName,         \
                            QString libName, QString viewName, QString libPath, QStringList parameter,     \
                            QStringList parameterValue, QStringList parameterType);
