// Point lists: the point-array member table and the geometry sub-table.

#include "oawritenested.h"
#include "oawriteshapecolumns.h"
#include "oawritesubtables.h"

namespace oa {

PointListForm pointListForm(const QList<ObjPoint>& points)
{
    qsizetype first = 1;
    while (first < points.size() && points[first] == points[0])
        ++first;
    if (first >= points.size())
        return {true, false};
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

PointListRefs pointListRefs(const QList<QList<ObjPoint>>& lists)
{
    PointListRefs refs;
    refs.reserve(lists.size());
    for (const QList<ObjPoint>& list : lists)
        refs.append(&list);
    return refs;
}

void writePointArrayMemTblPrefixed(ByteWriter& w, const PointListRefs& lists, quint32 prefix)
{
    // The offsets and sizes ahead of the points need every list's packed
    // size: a first pass works them out, the second packs the points in place.
    QList<PointListForm> forms;
    QList<quint32> offsets;
    QList<quint32> descriptors;
    forms.reserve(lists.size());
    offsets.reserve(lists.size());
    descriptors.reserve(lists.size());
    quint64 dataSize = 0;
    for (const QList<ObjPoint>* points : lists) {
        const QList<ObjPoint>& list = *points;
        const PointListForm form = pointListForm(list);
        forms.append(form);
        offsets.append(quint32(dataSize + 1));
        dataSize += quint64(ByteWriter::packedPointArraySize(list, form.orthogonal, form.firstStepVertical));
        descriptors.append(quint32(1 + (form.orthogonal ? 1 : 0) + (form.firstStepVertical ? 2 : 0) + 4 * list.size()));
    }

    w.u32(prefix);
    w.u32(kListMarker);
    for (const QList<quint32>* column : {&offsets, &descriptors}) {
        const int width = widthCode(*column);
        w.u32(quint32(width));
        w.values(*column, width);
        w.align(4);
    }
    quint64 capacity = 64;
    while (capacity < dataSize)
        capacity *= 2;
    w.u32(quint32(capacity));
    w.u32(quint32(dataSize));
    w.u32(0);
    const qint64 pages = qint64(capacity / 131072) + 1;
    w.zeros(5 * pages); // a word and a byte per page
    w.align(4);
    w.reserveTail(qint64(dataSize));
    for (qsizetype i = 0; i < lists.size(); ++i)
        w.packedPointArray(*lists[i], forms[i].orthogonal, forms[i].firstStepVertical);
}

void writeGeomTable(ByteWriter& w, const PointListRefs& lists)
{
    PendingCol points;
    points.memberId = 0x300;
    points.write = [&lists](ByteWriter& w) { writePointArrayMemTblPrefixed(w, lists, 0xFFFFFFFFu); };
    writeNestedObjTable(w, quint32(lists.size()), {points}, 6);
}

void writeGeomSubTable(ByteWriter& w, const PointListRefs& lists)
{
    openShapeSubTable(w);
    writeGeomTable(w, lists);
}

QByteArray buildGeomSubTable(const QList<QList<ObjPoint>>& lists, quint32 position)
{
    return bytesAtPosition(position, [&lists](ByteWriter& w) { writeGeomSubTable(w, pointListRefs(lists)); });
}

} // namespace oa
