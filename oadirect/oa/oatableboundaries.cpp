// Boundaries of a design (table 37): place-and-route, snap, area and cluster
// outlines, each a box with or without stored points.

#include "oatabledecoder.h"

#include <algorithm>

namespace oa {

namespace {

// The corners run round the box from (x1, y1), so the list is an outline as it stands, and the
// first point is not repeated: a box from (0, 0) to (4, 2) gives (0,0), (0,2), (4,2), (4,0).
QList<ObjPoint> boxCorners(const ObjBox& box)
{
    return {{box.x1, box.y1}, {box.x1, box.y2}, {box.x2, box.y2}, {box.x2, box.y1}};
}

constexpr quint64 kPointsMember = 776;

} // namespace

QString boundarySubTypeName(quint8 subType)
{
    switch (subType) {
    case 0: return QStringLiteral("area");
    case 1: return QStringLiteral("pr");
    case 2: return QStringLiteral("snap");
    case 3: return QStringLiteral("cluster");
    default: return QString();
    }
}

// Falls back from the points to the box, and to an empty list when the box is not valid either.
QList<ObjPoint> boundaryPolygon(const BoundaryRecord& boundary)
{
    if (boundary.hasPoints && !boundary.points.isEmpty())
        return boundary.points;
    if (boundary.bboxValid)
        return boxCorners(boundary.bbox);
    return {};
}

bool boundaryIsRectangle(const BoundaryRecord& boundary)
{
    if (!boundary.storedPoints)
        return true; // an outline made from the box is its rectangle
    if (boundary.points.size() != 4 || !boundary.bboxValid)
        return false;
    // Sorting both lists by one total order makes the comparison independent of the corner an
    // outline starts at and of its direction.
    auto byXThenY = [](const ObjPoint& a, const ObjPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    QList<ObjPoint> corners = boxCorners(boundary.bbox);
    QList<ObjPoint> points = boundary.points;
    std::sort(corners.begin(), corners.end(), byXThenY);
    std::sort(points.begin(), points.end(), byXThenY);
    return corners == points;
}

// Prepared on the first call only, so a design whose boundaries have no points column does not pay
// for it here.
OaShapeDecoder& OaTableDecoder::shapePointDecoder()
{
    if (!m_shapePointsPrepared) {
        m_shapePoints.prepare(m_data, m_swap, m_strings);
        m_shapePointsPrepared = true;
    }
    return m_shapePoints;
}

void OaTableDecoder::decodeBoundaryTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> names = readStringRefs(table, 768);

    // Member 770 names the place-and-route row: the first of its words that
    // is a row number.
    quint32 prRow = kNoRef;
    const qint64 prWords = table.column(770);
    if (prWords >= 0) {
        const qint64 end = qMin(table.end,
            posAdd(prWords, qint64(OaNestedTableReader::tocColumnSize(table.toc(), 770, 64))));
        const ByteReader& reader = m_tables.byteReader();
        for (qint64 at = prWords; at <= end - 4 && reader.has(at, 4); at += 4) {
            const quint32 word = qFromLittleEndian(reader.peekRawU4(at));
            // Rows count from 0 here: in a table of 3 rows the words 7, 2 give row 2, whose record
            // gets index 3.
            if (word < table.rows) {
                prRow = word;
                break;
            }
        }
    }

    // The shape decoder addresses columns by their stored offsets, 4 bytes
    // before this decoder's column starts; the columns still end where they
    // end.
    NestedToc storedToc = table.toc();
    // Works on a copy, so the column() calls below still see the unshifted offsets. A column at
    // 100 of size 40 becomes one at 96 of size 44, and both end at 140.
    for (qint64& offset : storedToc.columnOffsets)
        offset -= 4;
    for (auto& size : storedToc.columnSizes)
        size += 4;
    const bool hasPoints = table.has(kPointsMember);

    const qint64 boxes = table.column(769);
    for (quint32 i : liveRows(table)) {
        BoundaryRecord boundary;
        boundary.index = i + 1;
        boundary.name = lookupStringFlexible(refAt(names, i));
        quint16 flags = 0;
        // The row named by member 770 is "pr" whatever its flags say. Otherwise the low two flag
        // bits choose, so flags 6 give 2, "snap"; unreadable flags give 0, "area".
        boundary.subType = i == prRow ? 1 : table.readFlags(i, flags) ? quint8(flags & 3) : 0;
        // Boxes take 16 bytes each behind a 4-byte head, so row 2 is at boxes + 36. A box of zero
        // width or height still counts as valid.
        if (boxes >= 0 && readBoxAt(boxes + 4 + 16 * qint64(i), table.end, boundary.bbox))
            boundary.bboxValid = boundary.bbox.x2 >= boundary.bbox.x1 && boundary.bbox.y2 >= boundary.bbox.y1;
        if (boundary.bboxValid && hasPoints) {
            boundary.points = shapePointDecoder().decodePointArrayRow(table.start, storedToc, kPointsMember, i,
                boundary.bbox);
            boundary.hasPoints = boundary.storedPoints = !boundary.points.isEmpty();
        }
        // storedPoints stays false here, which is how boundaryIsRectangle tells this outline from
        // a stored one. A row without a valid box keeps no points at all.
        if (boundary.bboxValid && !boundary.hasPoints) {
            boundary.points = boxCorners(boundary.bbox);
            boundary.hasPoints = true;
        }
        lists.boundaries.append(std::move(boundary));
    }
}

} // namespace oa
