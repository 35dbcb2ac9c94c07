// The general shape tables: any mix of shapes, grouped by layer-purpose pair,
// with the sub-tables of paths, point lists, texts, arcs and donuts nested in
// the shape table's columns.

#include "oawritenested.h"
#include "oawriteshapecolumns.h"
#include "oawriteshapes.h"
#include "oawritesubtables.h"
#include "oawritetemplates.h"

#include <QHash>

#include <algorithm>

namespace oa {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

bool isPointShape(quint8 kind)
{
    return kind == WriteShapeKind::Path || kind == WriteShapeKind::Polygon || kind == WriteShapeKind::Line;
}

// A shape's extent: paths their outline, polygons and lines their points,
// everything else (and point shapes without points) its box field.
ObjBox shapeExtent(const WriteShapeRecord& s)
{
    if (!isPointShape(s.kind) || s.points.isEmpty())
        return s.bbox;
    if (s.kind == WriteShapeKind::Path)
        return pathOutlineBbox(s.points, s.width, s.pathStyle, s.beginExt, s.endExt);
    return boundsOf(s.points);
}

bool isConnected(const WriteShapeRecord& s)
{
    return s.netIndex >= 0 || s.pinIndex >= 0;
}

// The shape table's rows and the sub-table rows they refer to.
struct ShapeRows {
    QList<quint32> pairRefs;
    QList<quint32> typeCodes;
    QList<ObjBox> boxes;
    QList<quint32> subRefs;
    QList<quint32> connRefs;
    QList<quint16> flags;
    qsizetype connectedCount = 0;

    QList<PathRow> paths;
    QList<QList<ObjPoint>> polygons;
    QList<QList<ObjPoint>> lines;
    QList<TextRow> texts;
    QList<quint64> textRefs;
    QList<double> arcStarts;
    QList<double> arcStops;
    QList<ObjPoint> donutCentres;
    QList<quint32> donutHoles;
    QList<quint32> donutRadii;

    bool hasSubRows() const
    {
        return !paths.isEmpty() || !polygons.isEmpty() || !lines.isEmpty() || !texts.isEmpty()
            || !arcStarts.isEmpty() || !donutCentres.isEmpty();
    }
};

quint32 addDonut(ShapeRows& rows, const WriteShapeRecord& s)
{
    const ObjBox& b = s.bbox;
    ObjPoint centre = s.center;
    if (centre == ObjPoint{})
        centre = {qint32((qint64(b.x1) + b.x2) / 2), qint32((qint64(b.y1) + b.y2) / 2)};
    const qint64 radius = s.radius > 0 ? qint64(s.radius) : (qint64(b.x2) - b.x1) / 2;
    qint64 hole = std::max<qint64>(s.holeRadius, 0);
    if (hole >= radius)
        hole = radius < 2 ? 0 : radius - 1;
    rows.donutCentres.append(centre);
    rows.donutRadii.append(radius > 0 ? quint32(radius) : 0);
    rows.donutHoles.append(quint32(hole));
    return quint32(rows.donutCentres.size());
}

// Appends a shape's sub-table row; returns its 1-based row (0: no sub-table).
quint32 addSubRow(ShapeRows& rows, const WriteShapeRecord& s, const QList<quint64>& textStringRefs)
{
    switch (s.kind) {
    case WriteShapeKind::Path:
        rows.paths.append({s.points, s.width, s.pathStyle, s.beginExt, s.endExt});
        return quint32(rows.paths.size());
    case WriteShapeKind::Polygon:
        rows.polygons.append(s.points);
        return quint32(rows.polygons.size());
    case WriteShapeKind::Line:
        rows.lines.append(s.points);
        return quint32(rows.lines.size());
    case WriteShapeKind::Text:
    case WriteShapeKind::EvalText:
        rows.textRefs.append(textStringRefs.value(rows.texts.size()));
        rows.texts.append({s.origin, s.height, s.alignment, s.orientation, s.font,
            quint8((s.overbar ? 1 : 0) | (s.visible ? 2 : 0) | (s.drafting ? 4 : 0))});
        return quint32(rows.texts.size());
    case WriteShapeKind::Arc:
        rows.arcStarts.append(s.startAngle);
        rows.arcStops.append(s.stopAngle == s.startAngle ? s.startAngle + kHalfPi : s.stopAngle);
        return quint32(rows.arcStarts.size());
    case WriteShapeKind::Donut:
        return addDonut(rows, s);
    default:
        return 0;
    }
}

// Groups the shapes by layer-purpose pair in order of first appearance; fills
// each shape's pair reference and extent.
QList<MultiLppRow> groupPairs(
    const QList<WriteShapeRecord>& shapes, QList<quint32>& pairRefs, QList<ObjBox>& extents)
{
    QList<MultiLppRow> pairs;
    QHash<quint64, qsizetype> pairOf;
    pairRefs.reserve(shapes.size());
    extents.reserve(shapes.size());
    quint64 lastKey = 0;
    qsizetype last = -1; // neighbours usually share their pair
    for (const WriteShapeRecord& s : shapes) {
        const quint64 key = (quint64(quint32(s.layer)) << 32) | quint32(s.purpose);
        const ObjBox extent = shapeExtent(s);
        extents.append(extent);
        if (last < 0 || key != lastKey) {
            auto it = pairOf.constFind(key);
            if (it == pairOf.cend()) {
                it = pairOf.insert(key, pairs.size());
                pairs.append({s.layer, s.purpose, extent, 0});
            }
            last = *it;
            lastKey = key;
        }
        ObjBox& b = pairs[last].bbox;
        b = {std::min(b.x1, extent.x1), std::min(b.y1, extent.y1), std::max(b.x2, extent.x2),
            std::max(b.y2, extent.y2)};
        ++pairs[last].count;
        pairRefs.append(quint32(last + 1));
    }
    if (pairs.isEmpty())
        pairs.append(MultiLppRow{});
    return pairs;
}

ShapeRows shapeRows(const QList<WriteShapeRecord>& shapes, QList<quint32> pairRefs, const QList<ObjBox>& extents,
    const QList<quint64>& textStringRefs, bool connected)
{
    ShapeRows rows;
    rows.pairRefs = std::move(pairRefs);
    const qsizetype n = shapes.size();
    rows.typeCodes.reserve(n);
    rows.boxes.reserve(n);
    rows.subRefs.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const WriteShapeRecord& s = shapes[i];
        if (s.kind > WriteShapeKind::Donut) {
            rows.typeCodes.append(0);
            rows.boxes.append(ObjBox{});
            rows.subRefs.append(0);
            continue;
        }
        rows.typeCodes.append(shapeTypeCode(s.kind));
        rows.boxes.append(extents[i]);
        rows.subRefs.append(addSubRow(rows, s, textStringRefs));
    }
    rows.connRefs = QList<quint32>(n, 0);
    rows.flags = QList<quint16>(n, 0);
    if (connected) {
        for (qsizetype i = 0; i < n; ++i) {
            const WriteShapeRecord& s = shapes[i];
            const quint16 type = quint16(rows.typeCodes[i] & 0xF);
            if (s.netIndex >= 0) {
                rows.connRefs[i] = quint32(s.netIndex) + 1;
                rows.flags[i] = type | 0x20;
            } else if (s.pinIndex >= 0) {
                rows.connRefs[i] = quint32(s.pinIndex) + 1;
                rows.flags[i] = type | 0x60;
            } else {
                rows.flags[i] = type;
            }
            if (isConnected(s))
                ++rows.connectedCount;
        }
    }
    return rows;
}

quint32 packLowBytes(const QList<quint32>& values, qsizetype from, qsizetype count)
{
    quint32 word = 0;
    for (qsizetype i = 0; i < count && from + i < values.size(); ++i)
        word |= (values[from + i] & 0xFF) << (8 * i);
    return word;
}

void writeSubRefColumn(ByteWriter& w, const ShapeRows& rows)
{
    const qsizetype n = rows.subRefs.size();
    w.u32(0xFFFFFFFFu);
    w.u32(kListMarker);
    if (n < 5) {
        const auto first = std::find_if(rows.subRefs.begin(), rows.subRefs.end(), [](quint32 v) { return v != 0; });
        w.u32(first == rows.subRefs.end() ? 0 : *first);
        return;
    }
    const CarrySplit split = carrySplit(rows.subRefs);
    w.u32(quint32(split.width));
    w.values(rows.subRefs, split.width, split.kept);
}

// The owner column opens with the sub-row references that did not fit their
// own column, then holds the connection references of connected shapes (their
// last group opens the pair column).
void writeOwnerColumn(ByteWriter& w, const ShapeRows& rows, bool connected)
{
    const qsizetype n = rows.subRefs.size();
    if (!rows.hasSubRows() && !connected) {
        w.append(writetemplates::kShapeCol0x300Template);
        return;
    }
    if (n < 5)
        w.u32(packLowBytes(rows.subRefs, 0, 4));
    else
        w.u32(rows.hasSubRows() ? carrySplit(rows.subRefs).carry : 0);
    w.u32(kListMarker);
    if (connected) {
        const CarrySplit split = carrySplit(rows.connRefs);
        w.u32(quint32(split.width));
        w.values(rows.connRefs, split.width, split.kept);
        return;
    }
    const bool hasZero = rows.subRefs.contains(0u);
    const bool hasNonZero = std::any_of(rows.subRefs.begin(), rows.subRefs.end(), [](quint32 v) { return v != 0; });
    if (n < 5 && hasZero && hasNonZero)
        w.u32(1);
}

// The first word of the pair column: the connection references the owner
// column left over.
quint32 connectionCarry(const ShapeRows& rows, bool connected)
{
    return connected ? carrySplit(rows.connRefs).carry : 0;
}

void writeBoxes(ByteWriter& w, const ShapeRows& rows)
{
    for (const ObjBox& b : rows.boxes)
        w.box(b);
}

void writeTypeColumn(ByteWriter& w, const ShapeRows& rows, bool connected)
{
    const qsizetype n = rows.typeCodes.size();
    quint32 first = quint32(n + 4);
    if (connected) {
        if (rows.connectedCount == 3)
            first = 16;
        else if (rows.connectedCount == 4)
            first = 24;
        else if (n == 3)
            first = 11;
    }
    w.u32(first);
    w.u32(quint32((n + 1) / 2 * 4 + 12));
    w.u32(1);
    w.u32(2);
    const qsizetype base = !rows.paths.isEmpty() || !rows.texts.isEmpty() ? 8 : 6;
    qsizetype entries;
    if (n < base - 3) {
        entries = base;
    } else if (n <= 258) {
        entries = (n - 3) / 4 * 4 + 10;
    } else {
        const qsizetype h = (n + 1) / 2;
        entries = 2 * h + 4 + (h % 4 == 0 || h % 4 == 3 ? 2 : 0);
    }
    for (qsizetype j = 0; j < entries; ++j)
        w.u16(j >= n ? 0 : connected ? rows.flags[j] : quint16(rows.typeCodes[j]));
    w.append(writetemplates::kShapeCol0x103TailTemplate);
}

QList<PendingCol> pairAndBoxColumns(const ShapeRows& rows, qsizetype pairCount, bool connected)
{
    const qsizetype n = rows.pairRefs.size();
    if (pairCount >= 5) {
        PendingCol col{0x302, [&rows, connected](ByteWriter& w) {
                           w.u32(connectionCarry(rows, connected));
                           writePaddedSpillIndexCol(w, rows.pairRefs, false);
                           w.u32(kListMarker);
                           writeBoxes(w, rows);
                       }};
        col.subMemberIds = {0x304, 0x100};
        col.subMemberSizes = {16ull * quint64(n) + 4, 4};
        return {col};
    }
    PendingCol refs{0x302, [&rows, n, connected](ByteWriter& w) {
                        w.u32(connectionCarry(rows, connected));
                        w.u32(kListMarker);
                        w.u32(1);
                        if (n >= 5) {
                            const qsizetype m = (n + 3) / 4 * 4;
                            for (qsizetype g = 0; g <= m - 8; g += 4)
                                w.u32(packLowBytes(rows.pairRefs, g, 4));
                        }
                    }};
    PendingCol boxes{0x304, [&rows, n](ByteWriter& w) {
                         const qsizetype last = n ? (n - 1) % 4 + 1 : 0;
                         w.u32(packLowBytes(rows.pairRefs, n - last, last));
                         w.u32(kListMarker);
                         writeBoxes(w, rows);
                         if (n == 0)
                             w.u32(0);
                     },
        0x100, 4};
    return {refs, boxes};
}

template <typename Build>
PendingCol subTableCol(quint64 id, Build build)
{
    return {id, [build](ByteWriter& w) { w.append(build(quint32(w.size() % 8))); }};
}

} // namespace

quint8 shapeTypeCode(quint8 kind)
{
    static constexpr quint8 kCodes[] = {8, 5, 7, 9, 4, 3, 2, 10, 0, 1};
    return kind < sizeof kCodes ? kCodes[kind] : 0;
}

GeneralShapeTables buildGeneralShapeTables(
    const QList<WriteShapeRecord>& shapes, const QList<quint64>& textStringRefs)
{
    QList<quint32> pairRefs;
    QList<ObjBox> extents;
    const QList<MultiLppRow> pairs = groupPairs(shapes, pairRefs, extents);
    const bool connected = std::any_of(shapes.begin(), shapes.end(), isConnected);
    const ShapeRows rows = shapeRows(shapes, std::move(pairRefs), extents, textStringRefs, connected);

    QList<PendingCol> columns;
    if (rows.hasSubRows())
        columns.append({0x104, [&rows](ByteWriter& w) { writeSubRefColumn(w, rows); }});
    else
        columns.append(fixedCol(0x104, writetemplates::kShapeCol0x104Template));
    columns.append({0x300, [&rows, connected](ByteWriter& w) { writeOwnerColumn(w, rows, connected); }});
    columns.append(pairAndBoxColumns(rows, pairs.size(), connected));
    columns.append({0x103, [&rows, connected](ByteWriter& w) { writeTypeColumn(w, rows, connected); }});
    if (!rows.lines.isEmpty())
        columns.append(subTableCol(0x30A, [&rows](quint32 p) { return buildGeomSubTable(rows.lines, p); }));
    if (!rows.paths.isEmpty())
        columns.append(subTableCol(0x30B, [&rows](quint32 p) { return buildPathSubTable(rows.paths, p); }));
    if (!rows.polygons.isEmpty())
        columns.append(subTableCol(0x30C, [&rows](quint32 p) { return buildGeomSubTable(rows.polygons, p); }));
    if (!rows.texts.isEmpty())
        columns.append(
            subTableCol(0x30E, [&rows](quint32 p) { return buildTextSubTable(rows.texts, rows.textRefs, p); }));
    if (!rows.arcStarts.isEmpty())
        columns.append(
            subTableCol(0x306, [&rows](quint32 p) { return buildArcSubTable(rows.arcStarts, rows.arcStops, p); }));
    if (!rows.donutCentres.isEmpty())
        columns.append(subTableCol(0x307, [&rows](quint32 p) {
            return buildDonutSubTable(rows.donutCentres, rows.donutHoles, rows.donutRadii, p);
        }));
    const bool polygonMark = !rows.polygons.isEmpty() && !connected;
    columns.append(fixedCol(0x305, polygonMark ? QByteArray("\x64\0\0\0", 4) : writetemplates::kShapeCol0x305Template));

    const quint32 n = quint32(shapes.size());
    return {buildGeneralLppHeaderTable(pairs, connected), buildGeneralLayerHeaderTable(pairs, connected),
        writeNestedObjTable(n, columns, 34, allocatedRowsFor(n))};
}

} // namespace oa
