#pragma once

// The three shape tables of a design file (TOC ids 269, 270, 271): the
// layer-purpose header table, the layer header table and the shape table.

#include "oageometry.h"
#include "oawritebytes.h"
#include "oawriterecords.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

namespace oa {

struct ShapeTables {
    QByteArray lppHeader;   // 269
    QByteArray layerHeader; // 270
    QByteArray shapes;      // 271
};

// One layer-purpose pair with the union of its shapes' extents.
struct MultiLppRow {
    qint32 layer = 0;
    qint32 purpose = 0;
    ObjBox bbox;
    qint32 count = 0;
};

struct ShapeInputCheck;

// The layer-purpose pairs of boxes in order of first use, each with its
// boxes' extent and count.
struct BoxPairs {
    static constexpr int kMax = 4;
    MultiLppRow rows[kMax];
    int count = 0;
    int last = 0; // the pair of the last box: boxes come in runs on one pair

    // The 1-based pair of a box, counted in; 0 for a fifth pair.
    int take(qint32 layer, qint32 purpose, const ObjBox& box);
    // The 1-based pair of the boxes of `row`, their extent and count added
    // in; 0 for a fifth pair.
    int take(const MultiLppRow& row);

private:
    // The row of a pair, added with `box` if it is new (null for a fifth);
    // it is `last` then.
    MultiLppRow* rowOf(qint32 layer, qint32 purpose, const ObjBox& box);
    // The pair of a layer and purpose, or `count` when there is none.
    int indexOf(qint32 layer, qint32 purpose) const
    {
        int i = 0;
        while (i < count && (rows[i].layer != layer || rows[i].purpose != purpose))
            ++i;
        return i;
    }
};

// Unconnected boxes and ellipses on one to four layer-purpose pairs, which
// take the compact shape tables, gathered straight into the columns they are
// stored in: one shape at a time (so that a pass over the shapes made for
// another reason can gather them), or all of a list at once.
class CompactBoxes {
public:
    static constexpr qsizetype kMaxPairs = BoxPairs::kMax;
    static constexpr char kBoxType = 8;
    static constexpr char kEllipseType = 3;
    // The image's sections around its shape table, at most, but for the
    // columns of a byte or two per box: room kept on each side of the
    // coordinates (a longer cell name does not fit: the column is then copied).
    static constexpr qint64 kImageFrameBytes = 16384;

    // `expected`: about how many shapes will be taken (room is made at the
    // first one, so a first shape that does not qualify costs nothing).
    explicit CompactBoxes(qsizetype expected);
    // Every shape of `shapes` when all of them qualify, else none. A long
    // list is gathered in runs side by side on several threads: reading the
    // records is most of the work, and one thread cannot read them as fast
    // as the memory gives them. With `check`, each shape is checked before it
    // is gathered, as ShapeInputCheck::take would check it, up to the first
    // that does not qualify. `runs` sets how many runs (0: as many as the
    // list's length and the processors make worth it).
    static CompactBoxes of(const QList<WriteShapeRecord>& shapes, ShapeInputCheck* check = nullptr, int runs = 0);

    // False, and nothing is kept from then on, for a shape that does not qualify.
    bool add(const WriteShapeRecord& s);
    // A box or ellipse (`type` as stored) on a pair; false on a fifth pair.
    bool add(qint32 layer, qint32 purpose, const ObjBox& box, char type);

    // At least one shape was taken and every one qualified.
    bool qualifies() const { return m_qualifies && m_size > 0; }
    qsizetype size() const { return m_size; }
    // The pairs in order of first use, each with its shapes' extent and count.
    QList<MultiLppRow> pairs() const { return {m_pairs.rows, m_pairs.rows + m_pairs.count}; }
    // The boxes as the coordinate column stores them: four little-endian words each.
    QByteArrayView coordinates() const
    {
        if (m_coordinates.isEmpty())
            return {};
        return {m_coordinates.constData() + m_headroom, 16 * m_size};
    }
    // The buffer of the coordinates, which begin `headroom()` bytes into it:
    // the column is gathered with room in front for the parts of an image
    // ahead of it (the pair indexes among them) and behind for those after,
    // so that the image can be built around it. The boxes keep no
    // coordinates afterwards.
    QByteArray takeCoordinateBuffer();
    qint64 headroom() const { return m_headroom; }
    // One type byte per box: 8 box, 3 ellipse.
    QByteArrayView types() const { return {m_types.constData(), m_size}; }
    // Each box's 1-based pair, a byte each.
    QByteArrayView pairIndexes() const { return {m_pairIndexes.constData(), m_size}; }

private:
    struct Columns;
    class Run;

    bool refuse();
    void grow();
    Columns columns();

    QByteArray m_coordinates;
    qint64 m_headroom = 0;
    QByteArray m_types;
    QByteArray m_pairIndexes;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    qsizetype m_expected = 0;
    BoxPairs m_pairs;
    bool m_qualifies = true;
};

// The header tables of a single pair's compact encoding (patched stored
// tables; `shapes` stays empty).
ShapeTables buildShapeHeaderTables(const MultiLppRow& pair);
// The header tables of the compact encoding on two to four pairs (`shapes`
// stays empty).
ShapeTables buildMultiLppHeaderTables(const QList<MultiLppRow>& pairs);
// The shape table of the boxes onto the end of `w`.
void writeBoxShapeTable(ByteWriter& w, const CompactBoxes& boxes);
// The same built around the boxes' coordinate buffer when its headroom holds
// what `w` has (else copied): `w` then continues in that buffer.
void writeBoxShapeTable(ByteWriter& w, CompactBoxes&& boxes);

// What keeps a shape from being stored, if anything: a path or polygon of
// fewer than two points, or a value the file has no code for (stored anyway,
// it would read back as another value, or the shape would vanish). In the
// order the save reports them.
enum class ShapeFault : quint8 {
    None,
    TooFewPoints,
    Kind,
    Layer,
    Purpose,
    PathWidth,
    PathStyle,
    Alignment,
    Orientation,
    Font,
};

inline ShapeFault shapeFault(const WriteShapeRecord& s)
{
    if ((s.kind == WriteShapeKind::Path || s.kind == WriteShapeKind::Polygon) && s.points.size() < 2)
        return ShapeFault::TooFewPoints;
    if (s.kind > WriteShapeKind::Donut)
        return ShapeFault::Kind;
    if (s.layer < 0)
        return ShapeFault::Layer;
    if (s.purpose < WritePurpose::LowestReserved)
        return ShapeFault::Purpose;
    if (s.width < 0)
        return ShapeFault::PathWidth;
    if (s.pathStyle > 3)
        return ShapeFault::PathStyle;
    if (s.alignment > 8)
        return ShapeFault::Alignment;
    if (s.orientation > 7)
        return ShapeFault::Orientation;
    if (s.font > 8)
        return ShapeFault::Font;
    return ShapeFault::None;
}

// The save's check of the shapes, made shape by shape in a pass that reads
// them for another reason (a pass of its own over a million shapes costs
// about as much as writing them): the first shape that cannot be stored, and
// the first that refers to a net or pin the design lacks.
struct ShapeInputCheck {
    qsizetype nets = 0;
    qsizetype pins = 0;
    qsizetype firstFaulty = -1;
    qsizetype firstDangling = -1;

    // Notes shape `i`; false when it cannot be stored (the check ends there).
    bool take(qsizetype i, const WriteShapeRecord& s)
    {
        if (shapeFault(s) != ShapeFault::None) {
            firstFaulty = i;
            return false;
        }
        if (firstDangling < 0 && (s.netIndex >= nets || s.pinIndex >= pins))
            firstDangling = i;
        return true;
    }
};

// The tables of any mix of shapes, from one pass over them (a long list in
// runs side by side on several threads, as CompactBoxes::of); the shape table
// is then written where it is wanted (it is nearly the whole file: a buffer
// of its own would be filled and copied for nothing).
class GeneralShapes {
public:
    // With `check`, every shape is checked in the pass, which ends at the
    // first that cannot be stored (the rows are then of no use). `runs` sets
    // how many runs (0: as many as the list's length and the processors make
    // worth it).
    explicit GeneralShapes(const QList<WriteShapeRecord>& shapes, ShapeInputCheck* check = nullptr, int runs = 0);
    ~GeneralShapes();

    // The strings of the texts and evaluated texts, in shape order (views of
    // the shapes' own), gathered in the same pass: the design's string table
    // holds them.
    const std::vector<QStringView>& texts() const;
    QByteArray lppHeaderTable() const;
    QByteArray layerHeaderTable() const;
    // The shape table onto the end of `w`, once; `textStringRefs` holds the
    // string-table offset of every text, in the order of texts(). With
    // `imageClosesAfter` (only the image's closing sections follow the
    // table), `w` may go on in the buffer the boxes were gathered in.
    void writeShapeTable(ByteWriter& w, const quint64* textStringRefs, bool imageClosesAfter);
    // What the shapes add to the design's box: point shapes their points,
    // arcs the part of their ellipse they span, the other kinds their boxes
    // as given; none without either.
    std::optional<ObjBox> drawnBox() const;
    // The bytes the shapes' points are packed to, which the shape table
    // holds beside a few dozen bytes per shape.
    qint64 packedPointBytes() const;

    struct Rows;

private:
    std::unique_ptr<Rows> m_rows;
};

// The header tables of the general shapes, from their pair rows; one to four
// pairs take the packed form, more the spill form.
QByteArray buildGeneralLppHeaderTable(const QList<MultiLppRow>& rows, bool connected);
QByteArray buildGeneralLayerHeaderTable(const QList<MultiLppRow>& rows, bool connected);

// The packed header tables (one to four pairs). The flag arrays are written
// for `flagCount` rows with `flagOverride` as their first word (0: none).
QByteArray buildPackedLppHeaderTable(const QList<MultiLppRow>& rows, quint32 flagCount, quint32 flagOverride);
QByteArray buildPackedLayerHeaderTable(const QList<MultiLppRow>& rows, quint32 flagCount, quint32 flagOverride);

// The type code a shape kind is stored with (inline: a call costs more than
// the lookup, once per shape).
inline quint8 shapeTypeCode(quint8 kind)
{
    static constexpr quint8 kCodes[] = {8, 5, 7, 9, 4, 3, 2, 10, 0, 1};
    return kind < sizeof kCodes ? kCodes[kind] : 0;
}

} // namespace oa
