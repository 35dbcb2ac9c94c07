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

// The shapes of the single-pair box and ellipse encoding, taken one at a
// time (so that a pass over the shapes made for another reason can gather
// them): they qualify while every shape is an unconnected box or ellipse on
// the first shape's layer and purpose.
class SinglePairBoxes {
public:
    // `expected`: about how many shapes will be taken.
    explicit SinglePairBoxes(qsizetype expected);

    // False, and nothing is kept from then on, for a shape that does not qualify.
    bool add(const WriteShapeRecord& s);
    // At least one shape was taken and every one qualified.
    bool qualifies() const { return m_qualifies && !m_boxes.isEmpty(); }
    const QList<ObjBox>& boxes() const { return m_boxes; }
    // One type byte per box: 8 box, 3 ellipse.
    QByteArray kinds() const { return m_kinds.first(m_boxes.size()); }
    quint32 layer() const { return m_layer; }
    quint32 purpose() const { return m_purpose; }

private:
    QList<ObjBox> m_boxes;
    QByteArray m_kinds; // filled in place, as a call per byte costs more than the record it is read from
    quint32 m_layer = 0;
    quint32 m_purpose = 0;
    bool m_qualifies = true;
};

// The single-pair box and ellipse encoding: true when every shape is an
// unconnected box or ellipse on the first shape's layer and purpose; fills
// the boxes, their type bytes (8 box, 3 ellipse), the layer and the purpose.
bool tryBoxEllipseFastPath(const QList<WriteShapeRecord>& shapes, QList<ObjBox>& boxes, QByteArray& kinds,
    quint32& layer, quint32& purpose);
ShapeTables buildShapeTables(quint32 layer, quint32 purpose, const QList<ObjBox>& boxes, const QByteArray& kinds);
// The same tables but for the shape table itself (`shapes` stays empty), which
// writeBoxShapeTable writes where it is wanted.
ShapeTables buildShapeHeaderTables(quint32 layer, quint32 purpose, const QList<ObjBox>& boxes);
// The shape table of boxes and ellipses onto the end of `w`: each box on the
// pair of its 1-based row in `pairIndexes` (empty: all on pair 1).
void writeBoxShapeTable(
    ByteWriter& w, const QList<ObjBox>& boxes, const QByteArray& kinds, const QList<quint32>& pairIndexes);

// Unconnected boxes and ellipses on two to four pairs, as their compact
// encoding takes them.
struct MultiLppBoxes {
    QList<MultiLppRow> rows; // the pairs in order of first use
    QList<ObjBox> boxes;
    QByteArray kinds;           // 8 box, 3 ellipse
    QList<quint32> pairIndexes; // each box's 1-based row
};
// False (and `out` unspecified) when the shapes do not qualify.
bool collectMultiLppBoxes(const QList<WriteShapeRecord>& shapes, MultiLppBoxes& out);
// The header tables of the compact encoding (`shapes` stays empty).
ShapeTables buildMultiLppHeaderTables(const MultiLppBoxes& boxes);

// The compact encoding of unconnected boxes and ellipses on two to four
// pairs. False (and `out` untouched) when the shapes do not qualify.
bool tryMultiLppBoxFastPath(const QList<WriteShapeRecord>& shapes, ShapeTables& out);

// The tables of any mix of shapes, from one pass over them; the shape table
// is then written where it is wanted (it is nearly the whole file: a buffer
// of its own would be filled and copied for nothing).
class GeneralShapes {
public:
    // `textStringRefs` holds the string-table offset of every text and
    // evaluated text, in shape order.
    GeneralShapes(const QList<WriteShapeRecord>& shapes, const QList<quint64>& textStringRefs);
    ~GeneralShapes();

    QByteArray lppHeaderTable() const;
    QByteArray layerHeaderTable() const;
    // The shape table onto the end of `w`.
    void writeShapeTable(ByteWriter& w) const;
    // What the shapes add to the design's box: point shapes their points,
    // arcs the part of their ellipse they span, the other kinds their boxes
    // as given; none without either.
    const std::optional<ObjBox>& drawnBox() const;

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

// The type code a shape kind is stored with.
quint8 shapeTypeCode(quint8 kind);

} // namespace oa
