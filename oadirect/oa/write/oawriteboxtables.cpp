// The compact shape tables of layouts made only of unconnected boxes and
// ellipses: on one layer-purpose pair (patched stored header tables) or on two
// to four pairs (built header tables).

#include "oawritenested.h"
#include "oawriteshapes.h"
#include "oawritetemplates.h"

#include <algorithm>

namespace oa {

namespace {

constexpr quint8 kBoxType = 8;
constexpr quint8 kEllipseType = 3;

// The low bytes of the pair indexes of rows [from, from + count), four to a
// word, the first in the low byte; every row on pair 1 without a list.
quint32 packBytes(const QList<quint32>& pairIndexes, qsizetype from, qsizetype count)
{
    quint32 word = 0;
    for (qsizetype i = 0; i < count; ++i)
        word |= ((pairIndexes.isEmpty() ? 1 : pairIndexes[from + i]) & 0xFF) << (8 * i);
    return word;
}

} // namespace

SinglePairBoxes::SinglePairBoxes(qsizetype expected)
    : m_kinds(expected, '\0')
{
    m_boxes.reserve(expected);
}

bool SinglePairBoxes::add(const WriteShapeRecord& s)
{
    if (!m_qualifies)
        return false;
    if (m_boxes.isEmpty()) {
        m_layer = quint32(s.layer);
        m_purpose = quint32(s.purpose);
    }
    if (quint32(s.layer) != m_layer || quint32(s.purpose) != m_purpose || s.netIndex >= 0 || s.pinIndex >= 0
        || (s.kind != WriteShapeKind::Box && s.kind != WriteShapeKind::Ellipse)) {
        m_qualifies = false;
        m_boxes = {};
        m_kinds = {};
        return false;
    }
    const qsizetype row = m_boxes.size();
    m_boxes.append(s.bbox);
    if (row == m_kinds.size())
        m_kinds.resize(std::max<qsizetype>(2 * row, 64));
    m_kinds.data()[row] = char(s.kind == WriteShapeKind::Box ? kBoxType : kEllipseType);
    return true;
}

bool tryBoxEllipseFastPath(const QList<WriteShapeRecord>& shapes, QList<ObjBox>& boxes, QByteArray& kinds,
    quint32& layer, quint32& purpose)
{
    SinglePairBoxes taken(shapes.size());
    for (const WriteShapeRecord& s : shapes) {
        if (!taken.add(s))
            return false;
    }
    if (!taken.qualifies())
        return false;
    boxes = taken.boxes();
    kinds = taken.kinds();
    layer = taken.layer();
    purpose = taken.purpose();
    return true;
}

void writeBoxShapeTable(
    ByteWriter& w, const QList<ObjBox>& boxes, const QByteArray& kinds, const QList<quint32>& pairIndexes)
{
    const qsizetype n = boxes.size();
    const qsizetype lastGroup = (n - 1) % 4 + 1;
    PendingCol indexes{0x302, [&pairIndexes, n, lastGroup](ByteWriter& w) {
                           w.u32(0);
                           w.u32(kListMarker);
                           w.u32(1);
                           for (qsizetype g = 0; g + lastGroup < n; g += 4)
                               w.u32(packBytes(pairIndexes, g, 4));
                       }};
    PendingCol coords{0x304, [&](ByteWriter& w) {
                          w.u32(packBytes(pairIndexes, n - lastGroup, lastGroup));
                          w.u32(kListMarker);
                          w.boxes(boxes);
                      },
        0x100, 4};
    PendingCol types{0x103, [&kinds, n](ByteWriter& w) {
                         const qint64 half = (n + 1) / 2;
                         w.u32(quint32(n + 4));
                         w.u32(quint32(4 * half + 12));
                         w.u32(1);
                         w.u32(2);
                         const qint64 entries = 2 * half + 6 - ((n + 1) & 4 ? 2 : 0);
                         // Filled in place: a call per entry costs more than the entry.
                         char* entry = w.reserveTail(2 * entries);
                         for (qint64 i = 0; i < entries; ++i, entry += 2)
                             qToLittleEndian(quint16(i < n ? quint8(i < kinds.size() ? kinds[i] : kBoxType) : 0), entry);
                         w.commitTail(2 * entries);
                         w.append(writetemplates::kShapeCol0x103TailTemplate);
                     }};
    writeNestedObjTable(w, quint32(n),
        {fixedCol(0x104, writetemplates::kShapeCol0x104Template), fixedCol(0x300, writetemplates::kShapeCol0x300Template),
            indexes, coords, types, fixedCol(0x305, writetemplates::kShapeCol0x305Template)},
        34);
}

ShapeTables buildShapeTables(quint32 layer, quint32 purpose, const QList<ObjBox>& boxes, const QByteArray& kinds)
{
    ShapeTables tables = buildShapeHeaderTables(layer, purpose, boxes);
    ByteWriter shapes;
    writeBoxShapeTable(shapes, boxes, kinds, {});
    tables.shapes = shapes.take();
    return tables;
}

ShapeTables buildShapeHeaderTables(quint32 layer, quint32 purpose, const QList<ObjBox>& boxes)
{
    ObjBox all = boxes.first();
    for (const ObjBox& b : boxes)
        all = unite(all, b);
    const quint32 count = quint32(boxes.size()) + 1;
    const int width = widthCodeOf(count);

    // The width words ahead of the layer and purpose values (at 532 and 544)
    // follow them: the stored 1 would read a layer or purpose code above 255
    // one byte at a time.
    ByteWriter lpp(writetemplates::kLppHeaderTblTemplate);
    const quint32 purposeCode = purpose ? purpose + 21 : 0;
    lpp.patch32(532, quint32(widthCodeOf(layer + 1)));
    lpp.patch32(536, layer + 1);
    lpp.patch32(544, quint32(widthCodeOf(purposeCode)));
    lpp.patch32(548, purposeCode);
    lpp.patch32(556, quint32(width));
    // The count at its width; a 4-byte count keeps all its bits.
    lpp.patch32(560, width == 2 ? (count & 0xFFFF) : count);
    lpp.patch32(580, quint32(all.x1));
    lpp.patch32(584, quint32(all.y1));
    lpp.patch32(588, quint32(all.x2));
    lpp.patch32(592, quint32(all.y2));

    ByteWriter layers(writetemplates::kLayerHeaderTblTemplate);
    layers.patch32(748, quint32(widthCodeOf(layer + 1)));
    layers.patch32(752, layer + 1);

    return {lpp.take(), layers.take(), QByteArray()};
}

bool collectMultiLppBoxes(const QList<WriteShapeRecord>& shapes, MultiLppBoxes& out)
{
    if (shapes.isEmpty())
        return false;
    QList<MultiLppRow>& rows = out.rows;
    rows.clear();
    out.boxes.clear();
    out.boxes.reserve(shapes.size());
    out.pairIndexes.clear();
    out.pairIndexes.reserve(shapes.size());
    // The type bytes are filled in place, as the single pair's are.
    out.kinds.resize(shapes.size());
    char* kind = out.kinds.data();
    for (const WriteShapeRecord& s : shapes) {
        if (s.netIndex >= 0 || s.pinIndex >= 0)
            return false;
        if (s.kind != WriteShapeKind::Box && s.kind != WriteShapeKind::Ellipse)
            return false;
        // At most four pairs qualify: a short search finds the shape's.
        qsizetype row = 0;
        while (row < rows.size() && (rows[row].layer != s.layer || rows[row].purpose != s.purpose))
            ++row;
        if (row == rows.size()) {
            if (rows.size() == 4)
                return false;
            rows.append({s.layer, s.purpose, s.bbox, 0});
        } else {
            rows[row].bbox = unite(rows[row].bbox, s.bbox);
        }
        ++rows[row].count;
        out.boxes.append(s.bbox);
        *kind++ = char(s.kind == WriteShapeKind::Box ? kBoxType : kEllipseType);
        out.pairIndexes.append(quint32(row + 1));
    }
    return rows.size() >= 2;
}

ShapeTables buildMultiLppHeaderTables(const MultiLppBoxes& boxes)
{
    const quint32 g = quint32(boxes.rows.size());
    return {buildPackedLppHeaderTable(boxes.rows, g, 0), buildPackedLayerHeaderTable(boxes.rows, g, 0), QByteArray()};
}

bool tryMultiLppBoxFastPath(const QList<WriteShapeRecord>& shapes, ShapeTables& out)
{
    MultiLppBoxes boxes;
    if (!collectMultiLppBoxes(shapes, boxes))
        return false;
    ShapeTables tables = buildMultiLppHeaderTables(boxes);
    ByteWriter table;
    writeBoxShapeTable(table, boxes.boxes, boxes.kinds, boxes.pairIndexes);
    tables.shapes = table.take();
    out = std::move(tables);
    return true;
}

} // namespace oa
