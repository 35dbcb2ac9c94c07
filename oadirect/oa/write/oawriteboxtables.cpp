// The compact shape tables of layouts made only of unconnected boxes and
// ellipses: on one layer-purpose pair (patched stored header tables) or on two
// to four pairs (built header tables).

#include "oahugepages.h"
#include "oawritenested.h"
#include "oawriteshapes.h"
#include "oawritetemplates.h"

#include <algorithm>
#include <utility>

namespace oa {

CompactBoxes::CompactBoxes(qsizetype expected)
    : m_expected(expected)
{
}

CompactBoxes CompactBoxes::of(const QList<WriteShapeRecord>& shapes)
{
    CompactBoxes boxes(shapes.size());
    for (const WriteShapeRecord& s : shapes) {
        if (!boxes.add(s))
            break;
    }
    return boxes;
}

bool CompactBoxes::add(const WriteShapeRecord& s)
{
    if (!m_qualifies)
        return false;
    if (s.netIndex >= 0 || s.pinIndex >= 0 || (s.kind != WriteShapeKind::Box && s.kind != WriteShapeKind::Ellipse))
        return refuse();
    return add(s.layer, s.purpose, s.bbox, s.kind == WriteShapeKind::Box ? kBoxType : kEllipseType);
}

bool CompactBoxes::add(qint32 layer, qint32 purpose, const ObjBox& box, char type)
{
    if (!m_qualifies)
        return false;
    // Shapes come in runs on one pair: the last one used is tried first.
    MultiLppRow* pair = m_pairs + m_lastPair;
    if (pair->layer != layer || pair->purpose != purpose || m_pairCount == 0) {
        int i = 0;
        while (i < m_pairCount && (m_pairs[i].layer != layer || m_pairs[i].purpose != purpose))
            ++i;
        if (i == m_pairCount) {
            if (m_pairCount == kMaxPairs)
                return refuse();
            m_pairs[m_pairCount++] = {layer, purpose, box, 0};
        }
        m_lastPair = i;
        pair = m_pairs + i;
    }
    pair->bbox = unite(pair->bbox, box);
    ++pair->count;
    if (m_size == m_capacity)
        grow();
    char* c = m_coordinates.data() + m_headroom + 16 * m_size;
    qToLittleEndian(box.x1, c);
    qToLittleEndian(box.y1, c + 4);
    qToLittleEndian(box.x2, c + 8);
    qToLittleEndian(box.y2, c + 12);
    m_types.data()[m_size] = type;
    m_pairIndexes.data()[m_size] = char(m_lastPair + 1);
    ++m_size;
    return true;
}

bool CompactBoxes::refuse()
{
    m_qualifies = false;
    m_coordinates = {};
    m_headroom = 0;
    m_types = {};
    m_pairIndexes = {};
    m_size = m_capacity = 0;
    return false;
}

void CompactBoxes::grow()
{
    // The columns are filled in place: a call per byte would cost more than
    // the record it is read from.
    m_capacity = std::max<qsizetype>({m_expected, 2 * m_capacity, 64});
    // Ahead of the coordinates an image holds its fixed sections and a byte
    // per box (the pair indexes), after them two bytes per box (the types).
    if (m_coordinates.isEmpty())
        m_headroom = kImageFrameBytes + m_capacity;
    m_coordinates.resize(m_headroom + 16 * m_capacity + kImageFrameBytes + 2 * m_capacity);
    adviseHugePages(m_coordinates.data(), std::size_t(m_coordinates.size()));
    m_types.resize(m_capacity);
    m_pairIndexes.resize(m_capacity);
}

QByteArray CompactBoxes::takeCoordinateBuffer()
{
    return std::exchange(m_coordinates, {});
}

namespace {

// `owned`, when given, is `boxes`, whose coordinate buffer the image may take.
void writeBoxShapeTable(ByteWriter& w, const CompactBoxes& boxes, CompactBoxes* owned)
{
    // The pair indexes are one run of bytes, four to a word, split between
    // two columns: the last group's word opens the coordinate column.
    const qsizetype n = boxes.size();
    const qsizetype lastGroup = (n - 1) % 4 + 1;
    const QByteArrayView pairIndexes = boxes.pairIndexes();
    PendingCol indexes{0x302, [&pairIndexes, n, lastGroup](ByteWriter& w) {
                           w.u32(0);
                           w.u32(kListMarker);
                           w.u32(1);
                           w.append(pairIndexes.first(n - lastGroup));
                       }};
    PendingCol coords{0x304, [&](ByteWriter& w) {
                          w.append(pairIndexes.sliced(n - lastGroup));
                          w.zeros(4 - lastGroup);
                          w.u32(kListMarker);
                          const qint64 length = boxes.coordinates().size();
                          if (owned && length > 0 && owned->headroom() >= w.size())
                              w.continueIn(owned->takeCoordinateBuffer(), owned->headroom(), length);
                          else
                              w.append(boxes.coordinates());
                      },
        0x100, 4};
    const QByteArrayView kinds = boxes.types();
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
                             qToLittleEndian(quint16(i < n ? quint8(kinds[i]) : 0), entry);
                         w.commitTail(2 * entries);
                         w.append(writetemplates::kShapeCol0x103TailTemplate);
                     }};
    writeNestedObjTable(w, quint32(n),
        {fixedCol(0x104, writetemplates::kShapeCol0x104Template), fixedCol(0x300, writetemplates::kShapeCol0x300Template),
            indexes, coords, types, fixedCol(0x305, writetemplates::kShapeCol0x305Template)},
        34);
}

} // namespace

void writeBoxShapeTable(ByteWriter& w, const CompactBoxes& boxes)
{
    writeBoxShapeTable(w, boxes, nullptr);
}

void writeBoxShapeTable(ByteWriter& w, CompactBoxes&& boxes)
{
    writeBoxShapeTable(w, boxes, &boxes);
}

ShapeTables buildShapeHeaderTables(const MultiLppRow& pair)
{
    const quint32 layer = quint32(pair.layer);
    const quint32 purpose = quint32(pair.purpose);
    const ObjBox& all = pair.bbox;
    const quint32 count = quint32(pair.count) + 1;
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

ShapeTables buildMultiLppHeaderTables(const QList<MultiLppRow>& pairs)
{
    const quint32 g = quint32(pairs.size());
    return {buildPackedLppHeaderTable(pairs, g, 0), buildPackedLayerHeaderTable(pairs, g, 0), QByteArray()};
}

} // namespace oa
