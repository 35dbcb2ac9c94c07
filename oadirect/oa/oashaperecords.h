#pragma once

// Records of the shape group: what the shape decoder fills.

#include "oageometry.h"

#include <QList>
#include <QString>

namespace oa {

// Where a shape's points came from.
enum class PointSource : quint8 {
    None,       // no points (dots, rectangles, or nothing found)
    Stored,     // the shape's own point array, found through its member table
    Searched,   // a point array found by a fall-back search and checked against the box
    FromBox,    // no point data found: a line made from two corners of its box
    Computed,   // an arc, ellipse or donut outline computed from its parameters
};

// The fields every decoded shape has, small and fixed in size.
struct ShapeFields {
    qint32 index = -1; // row in the shape table, 0-based (shape properties refer to it)
    quint8 subType = 0;
    ObjBox bbox;
    quint32 layer = 0;
    quint32 purpose = 0;
    bool hasLpp = false;
    bool reservedPurpose = false; // purpose is a reserved code (then 0; the dump shows -1)
    // The stored code of a reserved purpose, 1-20: 20 is drawing (purpose
    // number -1), 19 fill (-2) and so on down; 0 when not reserved.
    quint8 reservedCode = 0;
    quint8 ownerKind = 0;         // 0 none, 1 net, 2 route, 3 pin
    qint32 net = -1;              // 1-based net reference when ownerKind is 1
    qint32 pin = -1;              // 1-based pin reference when ownerKind is 3
    qint32 route = -1;            // 1-based route reference when ownerKind is 2
    quint8 alignment = 0;
    bool hasAlignment = false;
    quint8 orientation = 0;
    quint32 width = 0;
    bool hasWidth = false;
    quint8 pathStyle = 0;
    quint8 beginExt = 0;
    quint8 endExt = 0;
    bool overbar = false;
    bool visible = true;
    bool drafting = true;
    // How the points were obtained; FromBox marks geometry the file did not hold.
    PointSource pointSource = PointSource::None;
};

// What only some shapes have: texts their string and placement, arcs their
// ellipse and angles, undecodable shapes the reason.
struct ShapeDetails {
    QString text;
    ObjPoint origin;
    qint32 height = 0;
    QString font;
    // Why the shape's geometry could not be decoded, or empty. Such a shape is
    // listed with its box, but it has no points to draw or to write.
    QString decodeError;
    // Arcs: the box of the whole ellipse the arc lies on and the stored angles
    // (radians) the outline was made from, so that a writer can store the arc
    // again. `bbox` is the arc's own extent. Files that keep no ellipse box
    // give the arc's box.
    ObjBox ellipse;
    double startAngle = 0;
    double stopAngle = 0;

    // Back to the defaults. Strings that are already null (those of most
    // shapes) are left alone rather than assigned anew: a decoder clears one
    // record per row.
    void clear()
    {
        if (!text.isNull())
            text = QString();
        if (!font.isNull())
            font = QString();
        if (!decodeError.isNull())
            decodeError = QString();
        origin = ObjPoint();
        height = 0;
        ellipse = ObjBox();
        startAngle = 0;
        stopAngle = 0;
    }

    bool isEmpty() const
    {
        return text.isEmpty() && origin == ObjPoint() && height == 0 && font.isEmpty() && decodeError.isEmpty()
            && ellipse == ObjBox() && startAngle == 0 && stopAngle == 0;
    }
};

// One decoded shape as an owning copy: what the decoder builds for texts and
// curves, and what tests and callers that keep a shape use. Lists of shapes
// are kept in a ShapeList.
struct ShapeRecord : ShapeFields, ShapeDetails {
    QList<ObjPoint> points;
};

// A shape's purpose number: a reserved purpose's code counts down from 20 for
// drawing (-1) to 1 for -20; any other purpose is its number.
inline qint32 purposeNumber(const ShapeFields& shape)
{
    return shape.reservedPurpose ? qint32(shape.reservedCode) - 21 : qint32(shape.purpose);
}

// Name of a shape sub type ("Arc" ... "EvalText"); "Shape" above 10.
QString shapeSubTypeName(quint8 code);

// One row of the layer-purpose-pair header table.
struct LppHeaderRecord {
    quint32 row = 0; // 1-based
    quint32 layer = 0;
    quint32 purpose = 0;
    quint32 layerHeader = 0xFFFFFFFFu; // as stored, all ones when none
    bool reservedPurpose = false;
    quint8 reservedCode = 0; // as ShapeRecord::reservedCode
};

// One row of the layer header table.
struct LayerHeaderRecord {
    quint32 row = 0; // 0-based
    quint32 layer = 0;
    quint32 mask = 0;
};

} // namespace oa
