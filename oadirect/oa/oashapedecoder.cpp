// The shape decoder's frame: the layer header and layer-purpose-pair tables,
// the shape table's per-row columns and the row walk.

#include "oashapedecoder.h"

#include "oaindexcolumns.h"

#include <QtEndian>

#include <algorithm>
#include <memory>

namespace oa {

namespace {

constexpr quint32 kLppHeaderType = 24;
constexpr quint32 kLayerHeaderType = 25;
constexpr quint32 kShapeType = 26;
constexpr quint64 kLppHeaderDataId = 269;
constexpr quint64 kLayerHeaderDataId = 270;
constexpr quint64 kOccurrenceDataBit = quint64(1) << 62;
constexpr qint64 kMaxReservedShapes = 1000000;
constexpr qint64 kShapeBoxBytes = 16;
constexpr qint64 kReservedPointsPerShape = 4;
constexpr quint32 kMaxLppRows = 100000;
constexpr qint64 kSearchPoints = 50000000;

// Shape table members.
constexpr quint64 kSubTypeByte = 259;
constexpr quint64 kOwnerIndex = 768;
constexpr quint64 kLppIndex = 770;
constexpr quint64 kLinePoints = 778;
constexpr quint64 kPathPoints = 779;
constexpr quint64 kPolygonPoints = 780;
constexpr quint64 kPathSegAttrs = 789;
constexpr quint8 kPathSeg = 6;

const FileTocEntry* findTable(const QList<FileTocEntry>& toc, quint32 type, quint64 fallbackDataId)
{
    for (const FileTocEntry& e : toc)
        if (!e.empty && e.tableType == type)
            return &e;
    for (const FileTocEntry& e : toc)
        if (!e.empty && e.dataId == fallbackDataId)
            return &e;
    return nullptr;
}

constexpr bool isText(quint8 subType)
{
    return subType >= 9;
}

constexpr bool isPointShape(quint8 subType)
{
    return subType >= 4 && subType <= 7;
}

// Arcs, donuts, ellipses, polygons, rectangles and unknown codes need an area.
constexpr bool needsArea(quint8 subType)
{
    return subType == 0 || subType == 1 || subType == 3 || subType == 7 || subType == 8 || subType > 10;
}

// What the row walk asks of a row's sub type, one bit each: looked up once
// per row rather than tested code by code.
enum RowKind : quint8 {
    kPointRow = 1,     // isPointShape
    kTextRow = 2,      // isText
    kAreaRow = 4,      // needsArea
    kDetailedText = 8, // a text or an evaluated text, which has details of its own
    // Filled in where it lies in the list: dots, rectangles, texts and the
    // point shapes but path segments, which are so only without a
    // sub-table of their own.
    kInPlaceRow = 16,
};

constexpr std::array<quint8, 256> rowKinds()
{
    std::array<quint8, 256> kinds{};
    for (int code = 0; code < 256; ++code) {
        const quint8 s = quint8(code);
        kinds[code] = quint8((isPointShape(s) ? kPointRow : 0) | (isText(s) ? kTextRow : 0)
            | (needsArea(s) ? kAreaRow : 0) | (s == 9 || s == kEvalText ? kDetailedText : 0)
            | (s == 2 || s == 8 || isText(s) || (isPointShape(s) && s != kPathSeg) ? kInPlaceRow : 0));
    }
    return kinds;
}

constexpr std::array<quint8, 256> kRowKinds = rowKinds();

// Reserved purposes keep their stored code so that a writer can store the
// same purpose again.
quint8 reservedCodeOf(const OaShapeDecoder::LppEntry& entry)
{
    return entry.reservedPurpose ? quint8(entry.rawPurpose) : 0;
}

// The head table entries of the rows kept so far, by what decides a row's
// head: its pair index, its sub type and its point source. The rows of a
// layout cycle through a few, and a row whose entry is here costs no head
// built and looked up. Direct-mapped on the pair and sub type, which are
// dense in the key's low bits: the slots hold the heads of the first 16 pairs
// at once, and rows of pairs 16 apart, or of one pair and sub type with
// points from elsewhere, take each other's slots at the cost of a lookup.
class RowHeads {
public:
    // Zeros when empty: no key is 0.
    struct Slot {
        quint64 key;
        quint32 head;
    };

    // Sub types stay below 16. One more, so that an empty slot holds none.
    static quint64 key(quint32 pairIndex, quint8 subType, PointSource source)
    {
        return ((quint64(source) << 36 | quint64(pairIndex) << 4) | subType) + 1;
    }
    Slot& slot(quint64 key) { return m_slots[key & (kSlots - 1)]; }

private:
    static constexpr quint32 kSlots = 256;
    // Zeroed as one block.
    std::unique_ptr<Slot[]> m_slots{new Slot[kSlots]()};
};

} // namespace

QString shapeSubTypeName(quint8 code)
{
    static const char* const names[] = {"Arc", "Donut", "Dot", "Ellipse", "Line", "Path", "PathSeg", "Polygon",
        "Rect", "Text", "EvalText"};
    return code <= 10 ? QString::fromLatin1(names[code]) : QStringLiteral("Shape");
}

void OaShapeDecoder::prepare(const QByteArray& data, bool swap, const StringList& stringTable)
{
    shapes.clear();
    lppHeaders.clear();
    layerHeaders.clear();
    strings = StringLookup(stringTable);
    shapes.setStrings(stringTable);
    lppEntries.clear();
    layerHeaderLayers.clear();
    layerHeaderMasks.clear();
    pointArrays.clear();
    pointArrayColumns.clear();
    pointColumnScans.clear();
    pathAttrs = PathAttrsCache();
    textAttrs = TextAttrsCache();
    segStyles.clear();
    segAttrs = SegAttrsCache();
    boxColumn = -1;
    boxDataStart = -1;
    ownerColumnStart = -1;
    ownerIndices.clear();
    subTypesTable = -1;
    tableSubTypes.clear();
    subDataHeaderColumn = -1;
    subDataHeader = SubDataHeader();
    subDataColumn = -1;
    subDataEnd = -1;
    subDataFallback.clear();
    rowMembersToc = nullptr;
    rowMembersTable = -1;
    reader = ByteReader(data, swap);
    pointBudget = kSearchPoints + 8 * qint64(data.size());
}

void OaShapeDecoder::decode(const QByteArray& data, bool swap, const QList<FileTocEntry>& toc,
    const StringList& stringTable)
{
    prepare(data, swap, stringTable);
    buildLayerHeaderTable(toc);
    buildLppTable(toc);
    buildSegStyleTable(toc);

    for (const FileTocEntry& e : toc) {
        if (e.empty || (e.dataId & kOccurrenceDataBit) || e.tableType != kShapeType)
            continue;
        decodeShapeTable(toPos(e.offset), toPos(saturatingEnd(e.offset, e.size)));
        return;
    }
}

// ---- header tables ---------------------------------------------------------

// A header table (by type, else by its usual data ID): its start, table of
// contents and row count.
bool OaShapeDecoder::openHeaderTable(const QList<FileTocEntry>& toc, quint32 type, quint64 dataId, qint64& start,
    NestedToc& nested, quint32& rows) const
{
    const FileTocEntry* table = findTable(toc, type, dataId);
    if (!table)
        return false;
    start = toPos(table->offset);
    if (!parseNestedToc(start, toPos(saturatingEnd(table->offset, table->size)), nested))
        return false;
    rows = readTableNumUsed(start, nested);
    return true;
}

void OaShapeDecoder::buildLayerHeaderTable(const QList<FileTocEntry>& toc)
{
    layerHeaderLayers.clear();
    layerHeaderMasks.clear();
    layerHeaders.clear();
    qint64 start = 0;
    NestedToc nested;
    quint32 n = 0;
    if (!openHeaderTable(toc, kLayerHeaderType, kLayerHeaderDataId, start, nested, n))
        return;
    auto readColumn = [&](quint64 member, QList<quint32>& out) {
        const qint64 offset = tocColumnOffset(nested, member);
        if (offset < 0)
            return;
        const qint64 k = posAdd(start, offset);
        readIndexMemTbl(k, qMax(posAdd(k, qint64(n) + 12), endAfter(k, tocColumnSize(nested, member, 64))), out);
    };
    readColumn(768, layerHeaderLayers);
    readColumn(788, layerHeaderMasks);
    const qsizetype rows = qMax(layerHeaderLayers.size(), layerHeaderMasks.size());
    layerHeaders.reserve(rows);
    for (qsizetype i = 0; i < rows; ++i)
        layerHeaders.append({quint32(i), layerHeaderLayers.value(i), layerHeaderMasks.value(i)});
}

void OaShapeDecoder::buildLppTable(const QList<FileTocEntry>& toc)
{
    lppEntries.clear();
    lppHeaders.clear();
    qint64 start = 0;
    NestedToc nested;
    quint32 n = 0;
    if (!openHeaderTable(toc, kLppHeaderType, kLppHeaderDataId, start, nested, n))
        return;
    if (tocColumnOffset(nested, 768) < 0 || tocColumnOffset(nested, 769) < 0 || n > kMaxLppRows)
        return;
    // The columns are read in place: each entry is read once.
    auto readColumn = [&](quint64 member) {
        IndexColumn out;
        const qint64 offset = tocColumnOffset(nested, member);
        if (offset < 0)
            return out;
        const qint64 k = posAdd(start, offset);
        const qint64 size = endAfter(k, tocColumnSize(nested, member, 64));
        findIndexMemTable(reader, k, qMax(posAdd(k, 4 * qint64(n) + 12), posAdd(size, 4)), out);
        return out;
    };
    const IndexColumn layers = readColumn(768);
    const IndexColumn purposes = readColumn(769);
    const IndexColumn headers = readColumn(776);

    lppEntries.resize(n);
    for (quint32 j = 0; j < n; ++j) {
        LppEntry& entry = lppEntries[j];
        entry.layer = j < layers.size() ? layers[j] : 0;
        if (j < purposes.size()) {
            const quint32 p = purposes[j];
            entry.rawPurpose = p;
            entry.purpose = p > 20 ? p - 21 : 0;
            entry.reservedPurpose = p >= 1 && p <= 20;
        }
        if (j < headers.size())
            entry.layerHeader = qint32(headers[j]);
    }
    lppHeaders.reserve(n);
    for (quint32 j = 0; j < n; ++j) {
        const LppEntry& entry = lppEntries[j];
        lppHeaders.append({j + 1, resolvedLayer(entry), entry.purpose, quint32(entry.layerHeader),
            entry.reservedPurpose, reservedCodeOf(entry)});
    }
}

// A pair stores its layer + 1, or 0 and a layer header whose layer (or mask)
// column holds the layer + 1.
quint32 OaShapeDecoder::resolvedLayer(const LppEntry& entry) const
{
    if (entry.layer != 0 || entry.layerHeader == -1)
        return entry.layer == 0 ? 0 : entry.layer - 1;
    const quint32 h = quint32(entry.layerHeader);
    if (h < layerHeaderLayers.size() && layerHeaderLayers[h] != 0)
        return layerHeaderLayers[h] - 1;
    if (h < layerHeaderMasks.size() && layerHeaderMasks[h] != 0)
        return layerHeaderMasks[h] - 1;
    return 0;
}

// ---- per-row columns -------------------------------------------------------

OaShapeDecoder::TocMember OaShapeDecoder::tocMember(const NestedToc& toc, quint64 member)
{
    TocMember m;
    m.offset = toc.columnOffsets.value(member, -1);
    const auto size = toc.columnSizes.constFind(member);
    m.sized = size != toc.columnSizes.cend();
    m.size = m.sized ? *size : 0;
    return m;
}

void OaShapeDecoder::copyRowMembers(const NestedToc& toc, qint64 tableStart) const
{
    for (std::size_t i = 0; i < kRowMembers.size(); ++i)
        rowMembers[i] = tocMember(toc, kRowMembers[i]);
    rowMembersToc = &toc;
    rowMembersTable = tableStart;
}

QList<quint8> OaShapeDecoder::readShapeSubTypes(const NestedToc& toc, qint64 tableStart, quint32 count) const
{
    QList<quint8> out(count, 0xFF);
    quint8* const to = out.data(); // written through once, not detached per row
    const qint64 flags = tocColumnOffset(toc, kFlagsWord);
    if (flags >= 0 && tocColumnSize(toc, kFlagsWord, 0) != 0 && count >= 1
        && reader.has(posAdd(tableStart, flags + 20), 2)) {
        // The words the buffer holds, read where they lie.
        const qint64 base = tableStart + flags + 20;
        const qint64 held = qMin<qint64>(count, (reader.size() - base) / 2);
        const uchar* const words = reinterpret_cast<const uchar*>(reader.bytes.constData()) + base;
        for (qint64 r = 0; r < held; ++r)
            to[r] = quint8(qFromLittleEndian<quint16>(words + 2 * r) & 0xF);
        return out;
    }
    const qint64 bytes = tocColumnOffset(toc, kSubTypeByte);
    if (bytes >= 0) {
        const qint64 base = posAdd(tableStart, bytes + 16);
        for (quint32 r = 0; r < count && reader.has(base + 2 * qint64(r), 2); ++r) {
            const quint8 v = reader.peekU1(base + 2 * qint64(r));
            if (v <= 15)
                to[r] = v;
        }
    }
    return out;
}

QList<quint8> OaShapeDecoder::shapeSubTypes(const NestedToc& toc, qint64 tableStart, quint32 count)
{
    if (subTypesTable != tableStart || tableSubTypes.size() != qsizetype(count)) {
        tableSubTypes = readShapeSubTypes(toc, tableStart, count);
        subTypesTable = tableStart;
    }
    return tableSubTypes;
}

OaShapeDecoder::LppColumn OaShapeDecoder::readShapeLppColumn(const NestedToc& toc, qint64 tableStart,
    quint32 count) const
{
    LppColumn column;
    const qint64 offset = tocColumnOffset(toc, kLppIndex);
    if (offset < 0)
        return column;
    const qint64 k = posAdd(tableStart, offset);
    const qint64 size = endAfter(k, tocColumnSize(toc, kLppIndex, 32));
    if (findIndexMemTable(reader, k, qMax(posAdd(k, 4 * qint64(count) + 12), posAdd(size, 4)), column.entries)
        && column.entries.size() >= qMin<qsizetype>(count, 2)) {
        column.rows = qMin<qsizetype>(count, column.entries.size());
        column.bytes = column.entries.storedBytes();
        return column;
    }
    column.entries = IndexColumn();
    // Without a readable index table the column holds one byte per row.
    if (reader.has(k, qint64(count) + 12)) {
        column.bytes = reinterpret_cast<const uchar*>(reader.bytes.constData()) + k + 12;
        column.rows = count;
    }
    return column;
}

// The first placement of the sub-data index column's header (marker, entry
// width, entries), or none.
OaShapeDecoder::SubDataHeader OaShapeDecoder::findSubDataHeader(qint64 k) const
{
    struct Placement {
        qint64 marker, width, data;
    };
    for (const Placement& p : {Placement{k + 4, k + 8, k + 12}, Placement{k, k + 4, k + 8},
             Placement{k + 8, k + 12, k + 16}}) {
        // These header words are read without a bounds test.
        if (reader.peekLeU4(p.marker) < 0xC0000000u)
            continue;
        const quint32 w = reader.peekLeU4(p.width);
        if (w == 1 || w == 2 || w == 4)
            return {p.data, w};
    }
    return {};
}

quint32 OaShapeDecoder::readOwnerReference(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 row)
{
    quint32 index = 0xFFFFFFFFu;
    // The owner references: a list in member 768 whose last group (one word)
    // opens the next column, as real files store it whatever the size of the
    // flags member (always 4 bytes there: the last box's top).
    const TocMember owners = rowMember(toc, tableStart, kOwnerIndex);
    if (owners.offset >= 0) {
        const qint64 k = posAdd(tableStart, owners.offset);
        if (ownerColumnStart != k) {
            ownerColumnStart = k;
            const qint64 listEnd = posAdd(endAfter(k, owners.sizeOr(64)), 4);
            readOaIndexTbl(k, qMin(listEnd, tableEnd), ownerIndices);
        }
        if (row < ownerIndices.size())
            index = ownerIndices[row] + 1;
    }
    const qint64 lpp = rowMember(toc, tableStart, kLppIndex).offset;
    if (row <= 3 && index == 0xFFFFFFFFu && lpp >= 0) {
        const qint64 at = posAdd(tableStart, lpp);
        if (at >= 0 && at + 4 <= tableEnd && reader.has(at, 4)) {
            const quint8 b = reader.peekU1(at + row);
            if (b != 0)
                index = b;
        }
    }
    return index;
}

OaShapeDecoder::RowFlagWords OaShapeDecoder::rowFlagWords(const TocMember& flagWords, qint64 tableStart,
    qint64 tableEnd) const
{
    RowFlagWords words;
    if (flagWords.offset < 0)
        return words;
    // Row r's word at first + 2 r is read when it ends by the table's end
    // and the buffer's: the rows before the first that does not.
    const qint64 first = posAdd(tableStart, flagWords.offset + 20);
    const qint64 limit = qMin(tableEnd, reader.size());
    if (first < 0 || first > limit)
        return words;
    words.data = reinterpret_cast<const uchar*>(reader.bytes.constData()) + first;
    words.rows = (limit - first) / 2;
    words.marksDeleted = flagWords.sizeOr(0) != 0;
    return words;
}

OaShapeDecoder::RowBoxes OaShapeDecoder::rowBoxes(const TocMember& boxes, qint64 tableStart) const
{
    RowBoxes rows;
    rows.swap = reader.swap;
    if (boxes.offset < 0)
        return rows;
    const qint64 first = rowBoxesStart(posAdd(tableStart, boxes.offset));
    if (first < 0 || first > reader.size())
        return rows;
    rows.data = reinterpret_cast<const uchar*>(reader.bytes.constData()) + first;
    rows.rows = (reader.size() - first) / kShapeBoxBytes;
    return rows;
}

qint64 OaShapeDecoder::entryOfRow(const NestedToc& toc, qint64 tableStart, qint64 row)
{
    return entryOf(readShapeSubDataIndex(rowMember(toc, tableStart, kSubDataIndex), tableStart, row), row);
}

// ---- the row walk ----------------------------------------------------------

void OaShapeDecoder::decodeShapeTable(qint64 tableStart, qint64 tableEnd)
{
    NestedToc toc;
    if (!parseNestedToc(tableStart, tableEnd, toc))
        return;
    // Every row keeps a flags word in the table: a count beyond what the
    // table's bytes can hold must not make a small damaged file reserve a
    // million rows.
    const qint64 held = qMin(tableEnd, reader.size()) - tableStart;
    const quint32 n = quint32(qMin<qint64>(readTableNumUsed(tableStart, toc), held / 2));
    if (n < 1 || n > maxTableRows(reader.size()))
        return;
    const LppColumn lppIndices = readShapeLppColumn(toc, tableStart, n);
    const QList<LppHeaderRecord>& pairHeaders = lppHeaders; // a row for each pair
    const QList<quint8> subTypes = shapeSubTypes(toc, tableStart, n);
    // Reserved up to a million rows, or one row per 16 bytes (a box) of the
    // table: a layout of millions of shapes is then not moved as it grows,
    // and a small damaged file still cannot claim memory it could not fill.
    const qint64 reserved = qMin<qint64>(n, qMax<qint64>(kMaxReservedShapes, held / kShapeBoxBytes));
    // Paths and texts keep attributes, texts their texts and arcs details:
    // their side tables are sized once rather than copied as they grow.
    // Counted in 32 bits, as the rows are: a pass over millions of rows
    // then adds twice as many at a time.
    quint32 withAttributes = 0;
    quint32 withTexts = 0;
    quint32 withDetails = 0;
    quint32 withPoints = 0;
    for (quint8 s : subTypes) {
        withAttributes += s == 5 || s == kPathSeg || s == 9 || s == 10;
        withTexts += s == 9 || s == 10;
        withDetails += s == 0;
        withPoints += quint8(s - 4) <= 3; // a line, path, segment or polygon
    }
    shapes.reserve(reserved, qMin<qint64>(qint64(withAttributes) + withDetails, reserved),
        qMin<qint64>(withDetails, reserved), qMin<qint64>(withTexts, reserved));
    // Lines, paths and polygons keep their points in one buffer: room for a
    // few points each is taken at once rather than reached by doublings,
    // each of which copies the points once the block is too large to grow
    // where it lies. Only rows the table holds are counted.
    shapes.pointBuffer().reserve(shapes.pointCount() + kReservedPointsPerShape * qMin<qint64>(withPoints, reserved));
    qint64 ordinals[8] = {};
    // One record for the rows that keep details (arcs and other curves, path
    // segments), its points' room kept from row to row.
    ShapeRecord record;
    // The columns every row reads, found once.
    const RowFlagWords flagWords = rowFlagWords(rowMember(toc, tableStart, kFlagsWord), tableStart, tableEnd);
    const RowBoxes boxes = rowBoxes(rowMember(toc, tableStart, kRowBox), tableStart);
    const TocMember subDataIndices = rowMember(toc, tableStart, kSubDataIndex);
    SubDataEntries subDataEntries;
    // Segments keep no point array; without their own sub-table they are
    // read as paths.
    const bool segmentTable = rowMember(toc, tableStart, kPathSegAttrs).offset >= 0;
    PointColumn linePoints = pointColumn(rowMember(toc, tableStart, kLinePoints), tableStart);
    PointColumn pathPoints = pointColumn(rowMember(toc, tableStart, kPathPoints), tableStart);
    PointColumn polygonPoints = pointColumn(rowMember(toc, tableStart, kPolygonPoints), tableStart);
    PointBuffer& points = shapes.pointBuffer();
    const TextSubTables textTables = textSubTables(toc, tableStart, tableEnd);
    // An arc row's angles and ellipse, which readArc sets in full, and the
    // attributes of a path or an owned row, set to the defaults by the rows
    // that fill them in: kept from row to row rather than set up for every
    // row, most of which have neither.
    ArcParams arc;
    // The row's box, kept in memory from row to row and read into it as a
    // block: its words are compared where they lie, rather than split into
    // registers and stored again one by one for the row to copy whole.
    ObjBox box;
    ShapeListAttributes rowAttributes;
    // The path sub-table's columns, looked up at the first path.
    const PathAttrsCache* pathColumns = nullptr;
    bool pathColumnsLooked = false;
    RowHeads rowHeads;

    for (quint32 r = 0; r < n; ++r) {
        const quint8 s = subTypes[r];
        if (s == 0xFF)
            continue;
        // Read once: it says whether the row is deleted and who owns it.
        const quint16 flags = flagWords[r];
        if (flagWords.deleted(flags))
            continue;
        if (s == 0 && !readArc(toc, tableStart, tableEnd, r, arc))
            continue;
        boxes.read(r, box);
        if (box.x2 < box.x1 || box.y2 < box.y1)
            continue;
        const quint8 rowKind = kRowKinds[s];
        // Read once per row: the row's points, path attributes, segment and
        // text all find their entries through it.
        const bool textWithDetails = rowKind & kDetailedText;
        const bool pointShape = rowKind & kPointRow;
        const quint32 subData
            = pointShape || textWithDetails ? rowSubDataIndex(subDataIndices, tableStart, r, subDataEntries) : 0;
        if (pointShape && subData == 0)
            continue;
        if ((rowKind & kAreaRow) && (box.x2 <= box.x1 || box.y2 <= box.y1))
            continue;
        // A row is kept only on a pair; its header row holds the pair with
        // its layer resolved. The row is decoded all the same, for what its
        // decoding learns for the rows after it.
        const quint32 v = lppIndices[r];
        const bool onPair = v != 0 && v != 0xFFFFFFFFu;
        // Looked up only for a row whose head is new, or a record.
        auto pairOf = [&] { return v - 1 < quint32(pairHeaders.size()) ? &pairHeaders[v - 1] : nullptr; };

        if ((rowKind & kInPlaceRow) || (s == kPathSeg && !segmentTable)) {
            // Dots, rectangles, lines, paths, polygons and texts: the row is
            // filled in where it lies in the list, its points go straight in.
            ShapeListRow& row = shapes.openRow();
            row.bbox = box;
            row.index = qint32(r);
            // A kept row's head: its pair, sub type and point source, and
            // whether its details are a text's. Found by the row's own sub
            // type, which decides the head's.
            auto keptHead = [&](PointSource source) {
                const quint64 key = RowHeads::key(v, s, source);
                RowHeads::Slot& slot = rowHeads.slot(key);
                if (slot.key != key) {
                    const LppHeaderRecord* pair = pairOf();
                    ShapeListHead head;
                    head.subType = s == kPathSeg ? 5 : s;
                    head.pointSource = source;
                    head.flags = ShapeListHead::kHasLpp | (textWithDetails ? ShapeListHead::kTextDetails : 0);
                    if (pair) {
                        head.layer = pair->layer;
                        head.purpose = pair->purpose;
                        head.flags |= pair->reservedPurpose ? ShapeListHead::kReservedPurpose : 0;
                        head.reservedCode = pair->reservedCode;
                    }
                    slot = {key, shapes.headIndex(head)};
                }
                return slot.head;
            };
            // A kept row's owner, and the attributes it keeps: null when
            // they are all the defaults. `attributed`: the row has filled them
            // in, `set`: and a flag among them says they are not the defaults
            // (a path's width, a text's alignment); else they are set up only
            // when the row names an owner, which is never the default. Known
            // so, they are not read back whole: read in words wider than they
            // were just written in, they would wait for those writes.
            auto keptAttributes = [&](ShapeListAttributes& attributes, bool attributed, bool set) {
                if (!attributed) {
                    if (RowFlagWords::ownerKind(flags) == 0)
                        return static_cast<ShapeListAttributes*>(nullptr);
                    attributes = ShapeListAttributes();
                }
                const bool owned = readShapeOwner(toc, tableStart, tableEnd, r, flags, attributes);
                return owned || set || !attributes.isDefault() ? &attributes : nullptr;
            };
            // Only a text fills in a decoded text, which takes more to set
            // up than a row's attributes alone.
            if (rowKind & kTextRow) {
                DecodedText text;
                decodeTextRow(textTables, entryOf(subData, r), s, box, text);
                const ObjBox& b = text.bbox;
                if (!(b.x1 == 0 && b.y1 == 0 && (b.x2 < 0 || b.y2 < 0)))
                    row.bbox = b;
                if (!onPair) {
                    shapes.dropRow();
                    continue;
                }
                const ShapeListAttributes* kept = keptAttributes(text.attributes, true, text.attributes.hasAlignment);
                if (textWithDetails)
                    shapes.keepTextRow(
                        keptHead(PointSource::None), kept, text.stringRow, text.origin, text.height, text.font);
                else
                    shapes.keepRow(keptHead(PointSource::None), kept);
                continue;
            }
            bool attributed = false;
            PointSource pointSource = PointSource::None;
            if (pointShape) {
                const quint8 kind = s == kPathSeg ? 5 : s;
                PointColumn& column = kind == 4 ? linePoints : kind == 5 ? pathPoints : polygonPoints;
                pointSource
                    = decodeGeomShape(column, tableStart, toc, kind, subData, ordinals[kind]++, box, points);
                if (kind == 5) {
                    rowAttributes = ShapeListAttributes();
                    if (!pathColumnsLooked) {
                        pathColumns = pathAttrsColumns(toc, tableStart);
                        pathColumnsLooked = true;
                    }
                    if (pathColumns)
                        decodePathAttrs(*pathColumns, rowAttributes, box,
                            PointSpan(points.data() + row.firstPoint, points.size() - row.firstPoint),
                            qint64(subData) - 1);
                    attributed = true;
                }
            }
            if (!onPair) {
                shapes.dropRow();
                continue;
            }
            const ShapeListAttributes* kept
                = keptAttributes(rowAttributes, attributed, attributed && rowAttributes.hasWidth);
            shapes.keepRow(keptHead(pointSource), kept);
            continue;
        }

        static_cast<ShapeFields&>(record) = ShapeFields();
        record.ShapeDetails::clear();
        record.points.clear();
        if (s == kPathSeg) {
            ++ordinals[5];
            record.subType = 5;
            record.bbox = box;
            decodePathSeg(record, toc, tableStart, tableEnd, qint64(subData) - 1);
        } else {
            record.subType = s;
            record.bbox = box;
            fillCurvedShapePoints(record, toc, tableStart, tableEnd, r, arc);
        }
        if (record.bbox.x1 == 0 && record.bbox.y1 == 0 && (record.bbox.x2 < 0 || record.bbox.y2 < 0))
            record.bbox = box;

        if (!onPair)
            continue;
        record.hasLpp = true;
        if (const LppHeaderRecord* pair = pairOf()) {
            record.layer = pair->layer;
            record.purpose = pair->purpose;
            record.reservedPurpose = pair->reservedPurpose;
            record.reservedCode = pair->reservedCode;
        }
        ShapeListAttributes owner;
        if (readShapeOwner(toc, tableStart, tableEnd, r, flags, owner)) {
            record.ownerKind = owner.ownerKind;
            record.net = owner.net;
            record.route = owner.route;
            record.pin = owner.pin;
        }
        record.index = qint32(r);
        shapes.append(std::move(record));
    }
}

} // namespace oa
