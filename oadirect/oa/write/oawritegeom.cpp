// Point lists: the point-array member table and the geometry sub-table.

#include "oahugepages.h"
#include "oawritenested.h"
#include "oawriteshapecolumns.h"
#include "oawritesubtables.h"

namespace oa {

// Tells whether a list fits the orthogonal form and whether its first moving step is vertical. For
// (0,0), (0,5), (3,5) the first step keeps x and the second keeps y, which gives {true, true};
// with (0,9) as the last point the second step fails to keep y and the result is {false, true}.
PointListForm pointListForm(const QList<ObjPoint>& points)
{
    qsizetype first = 1;
    while (first < points.size() && points[first] == points[0])
        ++first;
    // Taken by an empty list too: `first` is then still 1 and no point has been read.
    if (first >= points.size())
        return {true, false};
    // Equal to points[0], so `a` and `b` enclose the first step that moves.
    const ObjPoint& a = points[first - 1];
    const ObjPoint& b = points[first];
    if (a.x != b.x && a.y != b.y)
        return {false, false};
    const bool vertical = a.x == b.x;
    // The orthogonal form moves one axis per point, alternating, repeated
    // points included: every step must keep the coordinate of the other axis.
    bool axisVertical = vertical;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const bool keepsOther =
            axisVertical ? points[i].x == points[i - 1].x : points[i].y == points[i - 1].y;
        if (!keepsOther)
            return {false, vertical};
        axisVertical = !axisVertical;
    }
    return {true, vertical};
}

PackedPointLists::PackedPointLists(const QList<QList<ObjPoint>>& lists)
{
    qsizetype points = 0;
    for (const QList<ObjPoint>& list : lists)
        points += list.size();
    reserve(lists.size(), ByteWriter::packedPointBytesAtMost(points));
    for (const QList<ObjPoint>& list : lists)
        add(list);
}

void PackedPointLists::reserve(qsizetype lists, qint64 packedBytes)
{
    reserveOnHugePages(m_offsets, lists);
    reserveOnHugePages(m_descriptors, lists);
    m_data.reserve(packedBytes);
}

void PackedPointLists::add(const QList<ObjPoint>& points)
{
    const PointListForm form = pointListForm(points);
    // Offsets are stored plus one and must be taken before the points are packed: the first list
    // gets 1.
    m_offsets.push_back(quint32(m_data.size() + 1));
    m_data.packedPointArray(points, form.orthogonal, form.firstStepVertical);
    // Three points in orthogonal form with a vertical first step give 1 + 1 + 2 + 12 = 16.
    m_descriptors.push_back(
        quint32(1 + (form.orthogonal ? 1 : 0) + (form.firstStepVertical ? 2 : 0) + 4 * points.size()));
}

void PackedPointLists::append(const PackedPointLists& later)
{
    // Read before m_data grows. The later offsets already carry their plus one, so with 40 bytes
    // held here an offset of 1 becomes 41; descriptors hold no position and are copied unchanged.
    const quint32 base = quint32(m_data.size());
    for (const quint32 offset : later.m_offsets)
        m_offsets.push_back(offset + base);
    m_descriptors.insert(m_descriptors.end(), later.m_descriptors.begin(), later.m_descriptors.end());
    m_data.append(later.m_data.view());
}

void PackedPointLists::write(ByteWriter& w, quint32 prefix) const
{
    w.u32(prefix);
    w.u32(kListMarker);
    for (const std::vector<quint32>* column : {&m_offsets, &m_descriptors}) {
        const qsizetype count = qsizetype(column->size());
        const int width = widthCode(column->data(), count);
        w.u32(quint32(width));
        w.values(column->data(), width, count);
        w.align(4);
    }
    const quint64 dataSize = quint64(m_data.size());
    // The capacity doubles from 64 until it holds the data: 100 bytes give 128, no bytes at all
    // still 64.
    quint64 capacity = 64;
    while (capacity < dataSize)
        capacity *= 2;
    w.u32(quint32(capacity));
    w.u32(quint32(dataSize));
    w.u32(0);
    // A capacity of 64 counts as one page and takes 5 zero bytes, one of 131072 as two pages and
    // takes 10.
    const qint64 pages = qint64(capacity / 131072) + 1;
    w.zeros(5 * pages); // a word and a byte per page
    w.align(4);
    w.append(m_data.view());
}

void writePointArrayMemTblPrefixed(ByteWriter& w, const QList<QList<ObjPoint>>& lists, quint32 prefix)
{
    PackedPointLists(lists).write(w, prefix);
}

void writeGeomTable(ByteWriter& w, const PackedPointLists& lists)
{
    PendingCol points;
    points.memberId = 0x300;
    points.write = [&lists](ByteWriter& w) { lists.write(w, 0xFFFFFFFFu); };
    writeNestedObjTable(w, quint32(lists.size()), {points}, 6);
}

void writeGeomSubTable(ByteWriter& w, const PackedPointLists& lists)
{
    openShapeSubTable(w);
    writeGeomTable(w, lists);
}

QByteArray buildGeomSubTable(const QList<QList<ObjPoint>>& lists, quint32 position)
{
    const PackedPointLists packed(lists);
    return bytesAtPosition(position, [&packed](ByteWriter& w) { writeGeomSubTable(w, packed); });
}

} // namespace oa
