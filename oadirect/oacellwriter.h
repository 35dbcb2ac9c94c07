#pragma once

#include "oawriterecords.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QStringList>

// The layout writer: collects Korvane's save calls for one layout view into
// the writer's records and writes the view's layout.oa in one go at close.
// Nothing reaches the disk before that, and a save that fails leaves the file
// as it was.
class OaCellWriter {
public:
    void setDebug(bool on) { debug = on; }
    bool isOpen() const { return open; }

    // Starts collecting cell/view of the library in libDir. With `withNets`,
    // each net name becomes a net, and a net that is also named as a pin a
    // terminal and a pin on it. False, with the reason, when the names give
    // no view directory inside the library; nothing is open then.
    bool beginLayout(const QString& cell, const QString& view, const QString& libDir, bool withNets,
                     const QStringList& nets, const QStringList& pins, QString* error);
    // Drops what was collected without writing.
    void abandon();

    // Figures. A figure saved with the name of a pin becomes a figure of that
    // pin; with the name of another net it lies on that net.
    void addBox(const QRect& rect, int layer, int datatype, const QString& net);
    void addPolygon(const QPolygon& points, int layer, int datatype, const QString& net);
    void addPath(const QPolygon& points, int width, int layer, int datatype, int cap, const QString& net);
    void addText(int layer, int datatype, const QString& text, const QPoint& origin, int presentation,
                 const QString& transform, int height);
    void addCellref(const QString& lib, const QString& cell, const QString& view, const QPoint& origin,
                    const QString& transform, const QString& name);
    void addCellrefArray(const QString& lib, const QString& cell, const QString& view, const QPoint& origin,
                         const QString& transform, const QString& name, int dx, int dy, int columns, int rows);
    void addCellrefVectorBit(const QString& lib, const QString& cell, const QString& view, const QPoint& origin,
                             const QString& transform, const QString& name, int bit);
    void addPrBoundary(const QPolygon& points);

    // Writes the view and closes, whether the writing succeeded or not;
    // false with the reason when it did not.
    bool close(QString* error);

    // The box a rectangle stands for: its two corners as given (Qt's
    // right() and bottom() are the corners themselves), in either order.
    static oa::ObjBox boxOf(const QRect& rect);

private:
    oa::WriteShapeRecord shape(quint8 kind, int layer, int datatype, const QString& net) const;
    oa::WriteInstRecord instance(quint8 kind, const QString& lib, const QString& cell, const QString& view,
                                 const QPoint& origin, const QString& transform, const QString& name) const;

    bool debug = false;
    bool open = false;
    QString filePath;
    QString cellName;
    QList<oa::WriteShapeRecord> shapes;
    QList<oa::WriteInstRecord> instances;
    oa::WriteConnectivity connectivity;
    QHash<QString, qint32> netIndex, pinIndex;
};
