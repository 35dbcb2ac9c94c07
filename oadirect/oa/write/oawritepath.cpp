// The path sub-table: widths, extensions, styles and centre lines, in the carry
// layout; and the outline box of a path.

#include "oawritenested.h"
#include "oawriteshapecolumns.h"
#include "oawritesubtables.h"

#include <algorithm>

namespace oa {

namespace {

// Stored lengths are biased by one; a negative input counts as 0.
quint32 storedLength(qint32 v)
{
    return quint32(std::max(v, 0)) + 1;
}

QByteArray styleImage(const QByteArray& styles)
{
    ByteWriter w;
    w.u32(kListMarker);
    w.append(styles);
    w.align(4);
    return w.take();
}

} // namespace

void writeSdkPathExtIndexMemTbl(ByteWriter& w, const QList<quint32>& values, const QByteArray& carry)
{
    w.append(carry);
    if (!values.isEmpty())
        w.append(withoutCarry(listImage(values)));
}

QByteArray buildPathSubTable(const QList<PathRow>& rows, quint32 position)
{
    QList<quint32> widths, begins, ends;
    QByteArray styles;
    QList<QList<ObjPoint>> centreLines;
    for (const PathRow& r : rows) {
        widths.append(storedLength(r.width));
        begins.append(storedLength(r.beginExt));
        ends.append(storedLength(r.endExt));
        styles.append(char(r.style < 4 ? r.style : 0));
        centreLines.append(r.points);
    }

    // One carry chain for any number of rows: the widths (opened by an all-ones
    // word), the begin and end extensions, the styles, then the centre lines.
    const QByteArray widthImage = u32Bytes({0xFFFFFFFFu}) + listImage(widths);
    const QByteArray widthCol = withoutCarry(widthImage);
    ByteWriter b;
    writeSdkPathExtIndexMemTbl(b, begins, carryWord(widthImage));
    const QByteArray beginCol = b.take();
    ByteWriter e;
    writeSdkPathExtIndexMemTbl(e, ends, carryWord(listImage(begins)));
    const QByteArray endCol = e.take();
    const QByteArray styles4 = styleImage(styles);
    const QByteArray styleCol = carryWord(listImage(ends)) + withoutCarry(styles4);
    const quint32 prefix = qFromLittleEndian<quint32>(carryWord(styles4).constData());

    PendingCol points;
    points.memberId = 0x304;
    points.write = [&centreLines, prefix](ByteWriter& w) { writePointArrayMemTblPrefixed(w, centreLines, prefix); };
    const quint32 n = quint32(rows.size());
    const QByteArray table = writeNestedObjTable(n,
        {fixedCol(0x300, widthCol), fixedCol(0x301, beginCol), fixedCol(0x302, endCol), fixedCol(0x303, styleCol),
            points},
        10, allocatedRowsFor(n), subTableBase(position));
    return wrapShapeSubTable(position, table);
}

ObjBox pathOutlineBbox(const QList<ObjPoint>& points, qint32 width, quint8 style, qint32 beginExt, qint32 endExt)
{
    const ObjBox b = boundsOf(points);
    const qint64 half = width > 0 ? width / 2 : 0;
    const qint64 grow = (style & 0xFD) == 1 ? std::max<qint64>(half, std::max(beginExt, endExt)) : half;
    // An outline beyond the coordinate range is clamped to it.
    auto clamp = [](qint64 v) { return qint32(std::clamp<qint64>(v, INT32_MIN, INT32_MAX)); };
    return {clamp(b.x1 - grow), clamp(b.y1 - grow), clamp(b.x2 + grow), clamp(b.y2 + grow)};
}

} // namespace oa
