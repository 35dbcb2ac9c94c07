#pragma once

// The sub-tables that the shape table nests in its columns: point lists of
// lines and polygons (and path centre lines), paths, texts, arcs and donuts.
// Each builder returns the bytes to append to the shape-table column at
// `position` (the column buffer's length at that moment).

#include "oageometry.h"
#include "oawritebytes.h"

#include <QByteArray>
#include <QList>

namespace oa {

// The carry layout of sub-table members: a member holds its list image without
// the last four bytes, and the next member begins with them (the carry word).
// The full image of a list: marker, width, values, padding to 4 (a single
// value too: OpenAccess's one-text tables hold the width word, and a value in
// its place reads back as a width).
QByteArray listImage(const QList<quint32>& values);
// The last four bytes of an image (zeros for a shorter one).
QByteArray carryWord(const QByteArray& image);
// The image without its last four bytes.
QByteArray withoutCarry(const QByteArray& image);

// How a point list is packed: the orthogonal form (one delta per point,
// alternating axes) is used only when it reproduces every point.
struct PointListForm {
    bool orthogonal = true;
    bool firstStepVertical = false;
};
PointListForm pointListForm(const QList<ObjPoint>& points);

// The point-array member table: prefix, marker, offsets, descriptors, the
// data-block header and the packed point lists.
void writePointArrayMemTblPrefixed(ByteWriter& w, const QList<QList<ObjPoint>>& lists, quint32 prefix);
QByteArray buildGeomSubTable(const QList<QList<ObjPoint>>& lists, quint32 position);
// The geometry table itself, for a column whose stored offset lies one word
// before it (tables with biased offsets).
QByteArray buildGeomTable(const QList<QList<ObjPoint>>& lists, quint32 alignmentBase);

struct PathRow {
    QList<ObjPoint> points;
    qint32 width = 0;
    quint8 style = 0;
    qint32 beginExt = 0;
    qint32 endExt = 0;
};

// One extension member: the carry word, then the list image without its last
// four bytes (which the next member carries).
void writeSdkPathExtIndexMemTbl(ByteWriter& w, const QList<quint32>& values, const QByteArray& carry);
QByteArray buildPathSubTable(const QList<PathRow>& rows, quint32 position);
// The box of a path's outline: its points grown by half the width, or by the
// larger extension for the extension styles (1 and 3). Needs at least one point.
ObjBox pathOutlineBbox(const QList<ObjPoint>& points, qint32 width, quint8 style, qint32 beginExt, qint32 endExt);

struct TextRow {
    ObjPoint origin;
    qint32 height = 0;
    quint8 alignment = 0;
    quint8 orientation = 0;
    quint8 font = 3;
    quint8 flags = 6; // bit 0 overbar, bit 1 visible, bit 2 drafting
};

void writeSdkIndexMemTblCompact(ByteWriter& w, const QList<quint32>& values);
void writeSdkTextOriginTbl(ByteWriter& w, const QList<ObjPoint>& points);
void writeSdkTextByteCol(ByteWriter& w, const QByteArray& bytes);
void writeSdkTextFlagsDataTbl(ByteWriter& w, const QByteArray& flags);
// `stringRefs` holds one string-table offset per row.
QByteArray buildTextSubTable(const QList<TextRow>& rows, const QList<quint64>& stringRefs, quint32 position);

void writeVarMemTblDoubles(ByteWriter& w, const QList<double>& values);
QByteArray buildArcSubTable(const QList<double>& startAngles, const QList<double>& stopAngles, quint32 position);
QByteArray buildDonutSubTable(const QList<ObjPoint>& centres, const QList<quint32>& holeRadii,
    const QList<quint32>& outerRadii, quint32 position);

} // namespace oa
