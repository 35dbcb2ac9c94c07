#pragma once

// The plain records the writer turns into a design file. The caller fills them
// and owns them; the writer only reads them.

#include "oageometry.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

// WriteShapeRecord::kind.
namespace WriteShapeKind {
constexpr quint8 Box = 0;
constexpr quint8 Path = 1;
constexpr quint8 Polygon = 2;
constexpr quint8 Text = 3;
constexpr quint8 Line = 4; // zero-width line
constexpr quint8 Ellipse = 5;
constexpr quint8 Dot = 6;
constexpr quint8 EvalText = 7;
constexpr quint8 Arc = 8;
constexpr quint8 Donut = 9;
} // namespace WriteShapeKind

// Purpose numbers below 0 are the reserved purposes, stored as codes 1-20.
namespace WritePurpose {
constexpr qint32 Drawing = -1;
constexpr qint32 LowestReserved = -20;
} // namespace WritePurpose

// One figure.
struct WriteShapeRecord {
    quint8 kind = WriteShapeKind::Box;
    qint32 layer = 0;   // 0 and above
    qint32 purpose = 0; // a purpose number, or a reserved one (WritePurpose)
    // Boxes and ellipses: the figure itself; texts: the caller's estimate of the
    // text extent; arcs: the box of the full ellipse.
    ObjBox bbox;
    QList<ObjPoint> points; // paths, polygons and lines
    qint32 width = 0;       // paths
    quint8 pathStyle = 0;   // 0 truncate, 1 extend, 2 round, 3 variable (ends from the extensions)
    qint32 beginExt = 0;
    qint32 endExt = 0;
    QString text; // texts and evaluated texts
    ObjPoint origin;
    qint32 height = 0;
    quint8 alignment = 0;   // 0-8
    quint8 orientation = 0; // 0-7
    quint8 font = 3;        // 0-8; 3 is roman
    bool overbar = false;   // texts: display flags
    bool visible = true;
    bool drafting = true;
    qint32 netIndex = -1;   // 0-based into WriteConnectivity::nets; -1 none
    qint32 pinIndex = -1;   // 0-based into WriteConnectivity::pins; -1 none
    double startAngle = 0;  // arcs, radians
    double stopAngle = 0;
    ObjPoint center; // donuts
    qint32 radius = 0;
    qint32 holeRadius = 0;
};

// WriteInstRecord::kind.
namespace WriteInstKind {
constexpr quint8 Scalar = 0;
constexpr quint8 Array = 1;
constexpr quint8 Vector = 2;
constexpr quint8 VectorBit = 3;
} // namespace WriteInstKind

// One instance of a master design.
struct WriteInstRecord {
    quint8 kind = WriteInstKind::Scalar;
    QString name; // may be empty
    ObjPoint origin;
    quint8 orientation = 0; // 0-7
    QString library;
    QString cell;
    QString view;
    qint32 dx = 0; // array spacing
    qint32 dy = 0;
    qint32 rows = 1; // array size, never below 1
    qint32 columns = 1;
    QString baseName; // vector instances
    qint32 bitFrom = 0;
    qint32 bitTo = 0;
    qint32 bit = 0; // kind VectorBit, never below 0
};

// WritePropRecord::valueType.
namespace WritePropType {
constexpr quint8 Integer = 0;
constexpr quint8 String = 4;
constexpr quint8 App = 5; // an application value: type name and bytes
constexpr quint8 Double = 6;
constexpr quint8 Boolean = 8;
constexpr quint8 Hier = 9; // no value of its own: the properties it owns
} // namespace WritePropType

// One property of the design, an instance, a shape or a hierarchical property.
struct WritePropRecord {
    QString name;
    quint8 valueType = WritePropType::Integer;
    QString stringValue{};
    qint32 intValue = 0;
    double doubleValue = 0;
    quint8 boolValue = 0;
    QString appType{};   // App: the type name ("ILList")
    QByteArray appValue{}; // App: the value's bytes
    // -1 the design, 0 a property (a member of a Hier one), 18 an instance,
    // 26 a shape.
    qint32 ownerKind = -1;
    // 1-based in the property, instance or shape list; -1 for the design.
    qint32 ownerIndex = -1;
};

struct WriteNetRecord {
    QString name;
    quint8 flags = 3;
    quint8 sigType = 0;
    quint8 isGlobal = 0; // nonzero for a global net
};

struct WriteTermRecord {
    QString name;
    quint8 flags = 3;
    quint8 termType = 2; // 0 input, 1 output, 2 input-output
    qint32 netIndex = -1; // 0-based; -1 none
};

struct WritePinRecord {
    QString name;
    qint32 termIndex = -1; // 0-based; -1 none
};

struct WriteInstTermRecord {
    qint32 instIndex = 0; // 0-based into the instances
    qint32 netIndex = 0;  // 0-based into the nets
    qint32 termIndex = -1; // in the master; -1 none
    quint8 kind = 0;       // 0 ref, 1 pos, 2 multiBitRef, 3 multiBitPos
    bool implicit = false; // made by the database for a global net, not by a designer
    // The terminal's name, kept in the instance's header so that the
    // connection holds without the master; empty: termIndex alone.
    QString termName{};
};

// The connectivity of a design. Movable; a moved-from bundle is empty.
struct WriteConnectivity {
    QList<WriteNetRecord> nets;
    QList<WriteTermRecord> terms;
    QList<WritePinRecord> pins;
    QList<WriteInstTermRecord> instTerms;
    QList<QList<ObjPoint>> boundaries; // PR boundary outlines
    QList<ObjBox> boundaryBoxes;       // optional, parallel to the boundaries
    QList<WritePropRecord> props;

    bool isEmpty() const
    {
        return nets.isEmpty() && terms.isEmpty() && pins.isEmpty() && instTerms.isEmpty() && boundaries.isEmpty()
            && props.isEmpty();
    }
};

// A box of saveLayoutDesignWithBoxes, in the order of an ObjBox.
struct WriteBoxRecord {
    qint32 x1 = 0;
    qint32 y1 = 0;
    qint32 x2 = 0;
    qint32 y2 = 0;
};

} // namespace oa
