// Texts and path attributes. Both live in sub-tables: columns of the shape
// table that are nested tables of their own, indexed by the row's entry.

#include "oaindexcolumns.h"
#include "oashapedecoder.h"
#include "oatypecodes.h"

namespace oa {

namespace {

constexpr quint64 kTextAttrs = 782;
constexpr quint64 kEvalTextAttrs = 783;
constexpr quint64 kPathAttrs = 779;

// Where the text actually extends when its stored box is thinner than its
// height: the extent of `length` characters of height h placed by the
// alignment, as (x1, x2, y1, y2); false for an unknown alignment.
bool estimateTextExtent(const OaShapeDecoder::DecodedText& text, qint64 length, qint64 (&range)[4])
{
    const qint64 h = text.height;
    const quint8 orientation = text.attributes.orientation;
    const quint8 alignment = text.attributes.alignment;
    const bool vertical = orientation == 1 || orientation == 3;
    const qint64 run = length == 1 && !vertical ? 908 * h / 1000 : 894 * length * h / 1000;
    const qint64 across = 1526 * h / 1000;
    const qint64 w = vertical ? across : run;
    const qint64 m = vertical ? run : across;
    const qint64 ox = text.origin.x;
    const qint64 oy = text.origin.y;
    if (alignment > 8)
        return false;
    const int horizontal = alignment / 3; // 0 left, 1 centre, 2 right
    const int verticalPlace = alignment % 3; // 0 upper, 1 centre, 2 lower
    range[0] = horizontal == 0 ? ox : horizontal == 1 ? ox - w / 2 : ox - w;
    range[1] = horizontal == 0 ? ox + w : horizontal == 1 ? ox + w / 2 : ox;
    range[2] = verticalPlace == 0 ? oy - m : verticalPlace == 1 ? oy - m / 2 : oy;
    range[3] = verticalPlace == 0 ? oy : verticalPlace == 1 ? oy + m / 2 : oy + m;
    const qint64 descent = 26 * h / 100;
    if (vertical) {
        range[0] += descent;
        range[1] += descent;
    } else {
        range[2] -= descent;
        range[3] -= descent;
    }
    return true;
}

// The length of string row `row` without the white space around it. An
// ASCII text read from a file is measured where it lies: making it a QString
// only to measure it would cost an allocation per text. ASCII white space is
// the same to both trims.
qsizetype trimmedLength(const StringList& strings, qsizetype row)
{
    if (const std::optional<QLatin1String> ascii = strings.storedAscii(row))
        return ascii->trimmed().size();
    return strings.text(row).trimmed().size();
}

void applyTextExtent(OaShapeDecoder::DecodedText& text, const StringList& strings)
{
    const qint64 h = text.height;
    if (text.stringRow < 0 || h <= 0)
        return;
    const ObjBox& box = text.bbox;
    const qint64 q = h + h / 5;
    const bool tall = box.y1 < box.y2 && q >= qint64(box.y2) - box.y1;
    const bool wide = qint64(box.x2) - box.x1 >= 1 && q >= qint64(box.x2) - box.x1;
    if (!tall && !wide)
        return;
    // Capped so that absurd stored strings cannot overflow the estimate.
    const qint64 length = qMin<qint64>(trimmedLength(strings, text.stringRow), 1 << 20);
    qint64 range[4];
    if (length == 0 || !estimateTextExtent(text, length, range))
        return;
    const bool vertical = text.attributes.orientation == 1 || text.attributes.orientation == 3;
    if (!vertical && tall) {
        text.bbox.y1 = qint32(range[2]);
        text.bbox.y2 = qint32(range[3]);
    } else if (vertical && wide) {
        text.bbox.x1 = qint32(range[0]);
        text.bbox.x2 = qint32(range[1]);
    }
}

} // namespace

OaShapeDecoder::TextSubTables OaShapeDecoder::textSubTables(const NestedToc& toc, qint64 tableStart,
    qint64 tableEnd)
{
    TextSubTables tables;
    // A column whose start overflows reads as none, as a missing one does.
    auto bounds = [&](const TocMember& column, qint64& start, qint64& end) {
        if (column.offset < 0)
            return;
        start = posAdd(tableStart, column.offset);
        end = column.sized ? endAfter(start, column.size) : tableEnd;
    };
    // Each member named as a constant: its column is then a fixed slot.
    bounds(rowMember(toc, tableStart, kTextAttrs), tables.plainStart, tables.plainEnd);
    bounds(rowMember(toc, tableStart, kEvalTextAttrs), tables.evaluatedStart, tables.evaluatedEnd);
    return tables;
}

void OaShapeDecoder::decodeTextShape(qint64 subStart, qint64 subEnd, qint64 e, const ObjBox& rowBox,
    DecodedText& text)
{
    text.bbox = rowBox;
    bool originFound = false;
    // Tested here, as most rows find the table parsed for the row before.
    // Parsed or not, it is then the table at `subStart`.
    if (subStart >= 0 && !(textAttrs.valid && textAttrs.start == subStart))
        parseTextAttrs(subStart, subEnd);
    const TextAttrsCache& attrs = textAttrs;
    auto originAt = [&](const InPlaceEntries& pairs) {
        if (e >= pairs.count)
            return false;
        const uchar* at = pairs.data + 8 * e;
        const qint32 x = qFromLittleEndian<qint32>(at);
        const qint32 y = qFromLittleEndian<qint32>(at + 4);
        if (!usableCoordinates(x, y))
            return false;
        text.origin = {x, y};
        return true;
    };
    ShapeListAttributes& attributes = text.attributes;
    if (subStart >= 0 && attrs.valid && e >= 0) {
        if (e < attrs.stringRefs.size()) {
            const qsizetype row = strings.rowAtOrBefore(attrs.stringRefs[e]);
            if (row >= 0 && strings.table().hasText(row))
                text.stringRow = row;
        }
        if (e < attrs.flags.count) {
            const quint8 b = attrs.flags.data[e];
            attributes.overbar = b & 1;
            attributes.visible = b & 2;
            attributes.drafting = b & 4;
        }
        if (e < attrs.heights.size())
            text.height = qint32(attrs.heights[e]);
        if (e < attrs.alignments.count && attrs.alignments.data[e] <= 8) {
            attributes.alignment = attrs.alignments.data[e];
            attributes.hasAlignment = true;
        }
        if (e < attrs.orientations.count && attrs.orientations.data[e] <= 7)
            attributes.orientation = attrs.orientations.data[e];
        // Without a font of its own a text is in the fifth.
        if (e < attrs.fonts.count && attrs.fonts.data[e] < kFontCount)
            text.font = attrs.fonts.data[e];
        originFound = originAt(attrs.origins) || originAt(attrs.originsAfterHeader);
    }
    if (!originFound)
        text.origin = {rowBox.x1, rowBox.y2};
    applyTextExtent(text, strings.table());
}

void OaShapeDecoder::parseTextAttrs(qint64 subStart, qint64 subEnd)
{
    textAttrs = TextAttrsCache();
    textAttrs.start = subStart;
    textAttrs.end = subEnd;
    if (!parseSubTable(subStart, subEnd, textAttrs.toc))
        return;
    const NestedToc& sub = textAttrs.toc;
    textAttrs.valid = true;
    textAttrs.stringRefs = readTextColumn(subStart, subEnd, sub, 770);
    textAttrs.heights = readTextColumn(subStart, subEnd, sub, 771);
    auto startOf = [&](quint64 member) {
        const qint64 offset = tocColumnOffset(sub, member);
        return offset < 0 ? qint64(-1) : posAdd(subStart, offset);
    };
    // The entries from `first` on (none for -1) that end inside the sub-table
    // and the buffer.
    const qint64 limit = qMin(subEnd, reader.size());
    auto entriesFrom = [&](qint64 first, qint64 width) {
        InPlaceEntries entries;
        if (first >= 0 && limit - first >= width) {
            entries.data = reinterpret_cast<const uchar*>(reader.bytes.constData()) + first;
            entries.count = (limit - first) / width;
        }
        return entries;
    };
    auto bytesAfterHeader = [&](quint64 member) {
        const qint64 start = startOf(member);
        return entriesFrom(start < 0 ? -1 : start + 12, 1);
    };
    const qint64 k = startOf(768);
    if (k >= 0) {
        // The flag bytes follow a header of 16, 12 or 20 bytes; the first two
        // carry a word 1 and a plausible size.
        auto header = [&](qint64 length, qint64 one, qint64 size) {
            if (k + length > subEnd || !reader.has(k, length) || reader.peekLeU4(k + one) != 1)
                return false;
            const quint32 c = reader.peekLeU4(k + size);
            return c >= 12 && qint64(c) <= subEnd - k;
        };
        textAttrs.flags = entriesFrom(header(16, 8, 4) ? k + 16 : header(12, 4, 0) ? k + 12 : k + 20, 1);
    }
    textAttrs.alignments = bytesAfterHeader(773);
    textAttrs.orientations = bytesAfterHeader(774);
    textAttrs.fonts = bytesAfterHeader(775);
    const qint64 p0 = startOf(772);
    if (p0 >= 0) {
        // A header whose second word is a marker puts the points 8 or 12
        // bytes in; otherwise they follow a 12-byte header. Current writers
        // mark with 0xC8000000 (the unset value), older ones with 0xC0000000;
        // other words there are the previous column's bytes.
        const quint32 marker = p0 + 16 <= subEnd && reader.has(p0, 16) ? reader.peekLeU4(p0 + 4) : 0;
        if (marker == kUnsetCoordinate || marker == kIndexMarker)
            textAttrs.origins = entriesFrom(reader.peekLeU4(p0) != 0 ? p0 + 8 : p0 + 12, 8);
        textAttrs.originsAfterHeader = entriesFrom(p0 + 12, 8);
    }
}

const OaShapeDecoder::PathAttrsCache* OaShapeDecoder::pathAttrsColumns(const NestedToc& toc, qint64 tableStart)
{
    const TocMember column = rowMember(toc, tableStart, kPathAttrs);
    if (column.offset < 0)
        return nullptr;
    const qint64 a = posAdd(tableStart, column.offset);
    const qint64 b = endAfter(a, column.sizeOr(64));
    if (!pathAttrs.valid || pathAttrs.start != a) {
        pathAttrs = PathAttrsCache();
        pathAttrs.start = a;
        if (!parseSubTable(a, b, pathAttrs.toc))
            return nullptr;
        const NestedToc& sub = pathAttrs.toc;
        pathAttrs.widths = readPathColumn(a, b, sub, 768);
        pathAttrs.beginExts = readPathColumn(a, b, sub, 769);
        pathAttrs.endExts = readPathColumn(a, b, sub, 770);
        const qint64 styles = tocColumnOffset(sub, 771);
        if (styles >= 0) {
            const qint64 k = posAdd(a, styles);
            qint64 first = k + 12;
            if (!reader.has(k, 4) || reader.peekLeU4(k) >= 0xC0000000u || !reader.has(k + 4, 4))
                first = k + 4;
            else if (reader.peekLeU4(k + 4) >= 0xC0000000u)
                first = k + 8;
            const qint64 last = qMin(b, reader.size());
            if (first >= 0 && first < last)
                pathAttrs.styles = QByteArrayView(reader.bytes.constData() + first, last - first);
        }
        pathAttrs.valid = true;
    }
    return &pathAttrs;
}

void OaShapeDecoder::decodePathAttrs(const PathAttrsCache& columns, ShapeListAttributes& attributes,
    const ObjBox& rowBox, PointSpan points, qint64 p)
{
    if (p < columns.widths.size()) {
        attributes.width = columns.widths[p];
        attributes.hasWidth = true;
    } else if (!attributes.hasWidth && points.size() == 2) {
        // A two-point path without a width column: its box is as wide as the path.
        const ObjPoint& p1 = points[0];
        const ObjPoint& p2 = points[1];
        const qint64 width = p1.y == p2.y ? qint64(rowBox.y2) - rowBox.y1
            : p1.x == p2.x                ? qint64(rowBox.x2) - rowBox.x1
                                          : 0;
        if (width > 0) {
            attributes.width = quint32(width);
            attributes.hasWidth = true;
        }
    }
    if (p < columns.beginExts.size())
        attributes.beginExt = quint8(qMin<quint32>(columns.beginExts[p], 255));
    if (p < columns.endExts.size())
        attributes.endExt = quint8(qMin<quint32>(columns.endExts[p], 255));
    if (p < columns.styles.size() && quint8(columns.styles[p]) <= 3)
        attributes.pathStyle = quint8(columns.styles[p]);
}

} // namespace oa
