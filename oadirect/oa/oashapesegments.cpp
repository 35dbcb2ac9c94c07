// Path segments: two-point wires kept as a row box, a direction and a segment
// style (width, end styles and extensions) instead of a point array. The end
// points follow from the box, which spans the segment with its extensions.

#include "oashapedecoder.h"

namespace oa {

namespace {

constexpr quint32 kSegStyleType = 65;
constexpr quint64 kOccurrenceDataBit = quint64(1) << 62;
constexpr quint64 kPathSegAttrs = 789;
constexpr qint64 kSegStyleRecordBytes = 44;

// End styles of a segment style.
enum EndStyle : quint32 { Truncate = 0, Extend = 1, Variable = 2, Chamfer = 3, Custom = 4 };

// Path styles of a shape record.
constexpr quint8 kTruncatePath = 0;
constexpr quint8 kExtendPath = 1;
constexpr quint8 kVariablePath = 3;

} // namespace

void OaShapeDecoder::buildSegStyleTable(const QList<FileTocEntry>& toc)
{
    segStyles.clear();
    const FileTocEntry* table = nullptr;
    for (const FileTocEntry& e : toc)
        if (!e.empty && !(e.dataId & kOccurrenceDataBit) && e.tableType == kSegStyleType) {
            table = &e;
            break;
        }
    if (!table)
        return;
    const qint64 start = toPos(table->offset);
    const qint64 end = toPos(saturatingEnd(table->offset, table->size));
    NestedToc nested;
    if (!parseNestedToc(start, end, nested))
        return;
    const qint64 offset = tocColumnOffset(nested, 769);
    if (offset < 0)
        return;
    // A marker word, then one record of eleven words per style.
    const qint64 k = posAdd(start, offset);
    if (!reader.has(k + 4, 4) || reader.peekLeU4(k + 4) < 0xC0000000u)
        return;
    // The stored column size may end inside the last record: the table's row
    // count and end bound the records instead.
    const qint64 first = k + 8;
    const qint64 rows = qMin<qint64>(readTableNumUsed(start, nested), (end - first) / kSegStyleRecordBytes);
    if (rows <= 0 || !reader.has(first, rows * kSegStyleRecordBytes))
        return;
    segStyles.reserve(rows);
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 r = first + i * kSegStyleRecordBytes;
        segStyles.append({reader.peekU4(r), qint32(reader.peekU4(r + 4)), qint32(reader.peekU4(r + 20)), reader.peekU4(r + 36),
            reader.peekU4(r + 40)});
    }
}

// The segment sub-table: per segment a style reference and a direction code.
void OaShapeDecoder::ensureSegAttrs(const NestedToc& toc, qint64 tableStart, qint64 tableEnd)
{
    const qint64 offset = tocColumnOffset(toc, kPathSegAttrs);
    qint64 a = posAdd(tableStart, offset);
    if (segAttrs.start == a)
        return;
    segAttrs = SegAttrsCache();
    segAttrs.start = a;
    const qint64 b = toc.columnSizes.contains(kPathSegAttrs)
        ? endAfter(a, tocColumnSize(toc, kPathSegAttrs, 0))
        : tableEnd;
    NestedToc sub;
    if (offset < 0 || !parseSubTable(a, b, sub))
        return;
    const qint64 refs = tocColumnOffset(sub, 770);
    if (refs >= 0)
        readOaIndexTbl(posAdd(a, refs), b, segAttrs.styleRefs);
    const qint64 directions = tocColumnOffset(sub, 768);
    if (directions < 0)
        return;
    // A flags column of one byte per segment: a count, a word 1 (one header
    // word), the entry width 1, then the entries. Where it starts varies by a
    // word.
    const qint64 k = posAdd(a, directions);
    for (qint64 p = k + 4; p <= k + 12; p += 4) {
        if (!reader.has(p, 12))
            break;
        if (reader.peekLeU4(p + 4) != 1 || reader.peekLeU4(p + 8) != 1)
            continue;
        const qint64 data = p + 12;
        const qint64 last = qMin(b, reader.size());
        if (data < last)
            segAttrs.directions = QByteArrayView(reader.bytes.constData() + data, last - data);
        return;
    }
}

void OaShapeDecoder::decodePathSeg(ShapeRecord& record, const NestedToc& toc, qint64 tableStart, qint64 tableEnd,
    qint64 e)
{
    ensureSegAttrs(toc, tableStart, tableEnd);
    if (e < 0 || e >= segAttrs.styleRefs.size() || e >= segAttrs.directions.size()) {
        record.decodeError = QStringLiteral("path segment without a style and direction entry");
        return;
    }
    const quint32 styleIndex = segAttrs.styleRefs[e];
    if (styleIndex >= quint32(segStyles.size())) {
        record.decodeError = QStringLiteral("path segment names segment style %1 of %2").arg(styleIndex).arg(segStyles.size());
        return;
    }
    const SegStyle& style = segStyles[styleIndex];
    // The low three bits are the direction; the bits above are flags of the
    // segment (seen: 8, 32) that do not change its geometry.
    const quint8 code = quint8(segAttrs.directions[e]);
    const quint8 direction = code & 7;
    const ObjBox& b = record.bbox;
    const qint64 w = style.width;
    auto extension = [&](quint32 endStyle, qint32 stored) -> qint64 {
        switch (endStyle) {
        case Truncate: return 0;
        case Extend:
        case Chamfer: return w / 2;
        case Variable:
        case Custom: return stored;
        default: return -1;
        }
    };
    const qint64 eb = extension(style.beginStyle, style.beginExt);
    const qint64 ee = extension(style.endStyle, style.endExt);
    const bool horizontal = direction == 0 || direction == 4;
    const bool vertical = direction == 2 || direction == 6;
    if (eb < 0 || ee < 0) {
        record.decodeError = QStringLiteral("path segment has unknown end styles %1 and %2").arg(style.beginStyle).arg(style.endStyle);
        return;
    }
    if (!horizontal && !vertical) {
        record.decodeError = QStringLiteral("path segment has direction code %1").arg(code);
        return;
    }
    // The box is as thick as the wire and as long as the segment with its
    // extensions; direction 0 runs towards +x, 2 +y, 4 -x, 6 -y.
    const qint64 thickness = horizontal ? qint64(b.y2) - b.y1 : qint64(b.x2) - b.x1;
    const qint64 length = horizontal ? qint64(b.x2) - b.x1 : qint64(b.y2) - b.y1;
    if (thickness != w || eb + ee > length) {
        record.decodeError = QStringLiteral("path segment box does not fit its width %1 and extensions %2 and %3")
                                 .arg(w)
                                 .arg(eb)
                                 .arg(ee);
        return;
    }
    const bool forward = direction == 0 || direction == 2;
    const qint64 low = forward ? eb : ee;
    const qint64 high = forward ? ee : eb;
    ObjPoint from;
    ObjPoint to;
    if (horizontal) {
        const qint32 y = qint32(b.y1 + thickness / 2);
        from = {qint32(b.x1 + low), y};
        to = {qint32(b.x2 - high), y};
    } else {
        const qint32 x = qint32(b.x1 + thickness / 2);
        from = {x, qint32(b.y1 + low)};
        to = {x, qint32(b.y2 - high)};
    }
    if (!forward)
        std::swap(from, to);
    record.pointSource = PointSource::Computed;
    record.width = quint32(w);
    record.hasWidth = true;
    if (style.beginStyle == style.endStyle && style.beginStyle != Variable) {
        record.pathStyle = style.beginStyle == Extend ? kExtendPath : kTruncatePath;
    } else if (eb <= 255 && ee <= 255) {
        record.pathStyle = kVariablePath;
        record.beginExt = quint8(eb);
        record.endExt = quint8(ee);
    } else {
        // Extensions too long for the record: the end points move out to the
        // box instead, which draws the same wire.
        const ObjPoint lowEnd = horizontal ? ObjPoint{b.x1, from.y} : ObjPoint{from.x, b.y1};
        const ObjPoint highEnd = horizontal ? ObjPoint{b.x2, from.y} : ObjPoint{from.x, b.y2};
        from = forward ? lowEnd : highEnd;
        to = forward ? highEnd : lowEnd;
        record.pathStyle = kTruncatePath;
    }
    record.points.clear();
    record.points << from << to;
}

} // namespace oa
