#pragma once

// The sub-tables that the shape table nests in its columns: point lists of
// lines and polygons (and path centre lines), paths, texts, arcs and donuts.
// Each writer appends a sub-table to the shape-table column being written;
// each builder returns the bytes a writer appends to a column at `position`.

#include "oageometry.h"
#include "oawritebytes.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace oa {

// How a point list is packed: the orthogonal form (one delta per point,
// alternating axes) is used only when it reproduces every point.
struct PointListForm {
    bool orthogonal = true;
    bool firstStepVertical = false;
};
PointListForm pointListForm(const QList<ObjPoint>& points);

// Point lists packed as the point-array tables store them: each list is
// packed when it is added, while its points are at hand, so that a million
// shapes' points are read once; the table is written around the packed bytes.
class PackedPointLists {
public:
    PackedPointLists() = default;
    explicit PackedPointLists(const QList<QList<ObjPoint>>& lists);

    // Room for `lists` lists' offsets and descriptors and for `packedBytes`
    // of their points (the data grows past it as needed).
    void reserve(qsizetype lists, qint64 packedBytes);
    void add(const QList<ObjPoint>& points);
    // The lists of `later` after these.
    void append(const PackedPointLists& later);
    qsizetype size() const { return qsizetype(m_offsets.size()); }
    bool isEmpty() const { return m_offsets.empty(); }
    // The bytes the points are packed to.
    qint64 packedBytes() const { return m_data.size(); }
    // The point-array member table: prefix, marker, offsets, descriptors, the
    // data-block header and the packed point lists.
    void write(ByteWriter& w, quint32 prefix) const;

private:
    ByteWriter m_data;
    // Vectors, as a list is added for every shape of its kind: an append to
    // a vector is a store and a count, a QList's checks its sharing and room.
    std::vector<quint32> m_offsets;     // 1-based, into the packed bytes
    std::vector<quint32> m_descriptors; // form and point count
};

// The point-array member table of `lists`.
void writePointArrayMemTblPrefixed(ByteWriter& w, const QList<QList<ObjPoint>>& lists, quint32 prefix);
// The geometry sub-table onto the end of a shape-table column.
void writeGeomSubTable(ByteWriter& w, const PackedPointLists& lists);
QByteArray buildGeomSubTable(const QList<QList<ObjPoint>>& lists, quint32 position);
// The geometry table itself, for a column whose stored offset lies one word
// before it (tables with biased offsets).
void writeGeomTable(ByteWriter& w, const PackedPointLists& lists);

struct PathRow {
    qint32 width = 0;
    quint8 style = 0;
    qint32 beginExt = 0;
    qint32 endExt = 0;
};

// One extension member of `count` values, `valueOf(i)` each, in the carry
// layout: the carry word, then the list's image (marker, width, values,
// padding) without its last four bytes, which are returned as the next
// member's carry. An empty list writes the carry alone and returns its width
// word.
template <typename ValueOf>
quint32 writeSdkPathExtIndexMemTblOf(ByteWriter& w, qsizetype count, ValueOf valueOf, quint32 carry)
{
    w.u32(carry);
    if (count == 0)
        return 1; // the width word of an empty list
    writeIndexArrayOf(w, count, valueOf);
    return w.dropLastWord();
}
// `centreLines` holds one list per row.
// The rows are a vector: a path adds one for every shape of its kind, and an
// append to a vector is a store and a count, a QList's checks its sharing too.
void writePathSubTable(ByteWriter& w, const std::vector<PathRow>& rows, const PackedPointLists& centreLines);
QByteArray buildPathSubTable(
    const QList<PathRow>& rows, const QList<QList<ObjPoint>>& centreLines, quint32 position);
// The box of a path's outline: the box of its centre line's points grown by
// half the width, or by the larger extension for the extension styles (1 and 3).
// Inline: a call costs about as much as the box, once per path.
inline ObjBox pathOutlineBbox(const ObjBox& centreLine, qint32 width, quint8 style, qint32 beginExt, qint32 endExt)
{
    const ObjBox& b = centreLine;
    const qint64 half = width > 0 ? width / 2 : 0;
    const qint64 grow = (style & 0xFD) == 1 ? std::max<qint64>(half, std::max(beginExt, endExt)) : half;
    // An outline beyond the coordinate range is clamped to it.
    auto clamp = [](qint64 v) { return qint32(std::clamp<qint64>(v, INT32_MIN, INT32_MAX)); };
    return {clamp(b.x1 - grow), clamp(b.y1 - grow), clamp(b.x2 + grow), clamp(b.y2 + grow)};
}

struct TextRow {
    ObjPoint origin;
    qint32 height = 0;
    quint8 alignment = 0;
    quint8 orientation = 0;
    quint8 font = 3;
    quint8 flags = 6; // bit 0 overbar, bit 1 visible, bit 2 drafting
};

// The display flags of the texts, then the flags table's own member TOC.
void writeSdkTextFlagsDataTbl(ByteWriter& w, const std::vector<TextRow>& rows);
// `stringRefs` holds one string-table offset per row.
void writeTextSubTable(ByteWriter& w, const std::vector<TextRow>& rows, const quint64* stringRefs);
// Its bytes at `position`, with the offsets of the first rows in `stringRefs`
// (0 for the rest).
QByteArray buildTextSubTable(const QList<TextRow>& rows, const QList<quint64>& stringRefs, quint32 position);

// The arcs' sub-table one word into its column, as the kit places it, in the
// kit's layout: per arc the box of its full ellipse and its two angles.
// The part of the ellipse in `ellipse` an arc from `start` to `stop` (radians,
// counter-clockwise) runs along: its two ends and the ellipse's extreme points
// on the way, rounded to the nearest unit. The kit keeps this as an arc's box.
ObjBox arcExtent(const ObjBox& ellipse, double start, double stop);
void writeArcSubTable(ByteWriter& w, const QList<ObjBox>& ellipses, const QList<double>& startAngles,
    const QList<double>& stopAngles);
// Unlike the other sub-tables, donuts are written as they are, at the
// column's own alignment.
void writeDonutSubTable(ByteWriter& w, const QList<ObjPoint>& centres, const QList<quint32>& holeRadii,
    const QList<quint32>& outerRadii);
QByteArray buildArcSubTable(const QList<ObjBox>& ellipses, const QList<double>& startAngles,
    const QList<double>& stopAngles, quint32 position);
QByteArray buildDonutSubTable(const QList<ObjPoint>& centres, const QList<quint32>& holeRadii,
    const QList<quint32>& outerRadii, quint32 position);

} // namespace oa
