#pragma once

// The shape decoder: layer-purpose-pair headers, layer headers and the rows of
// the shape table, with the points of lines, paths and polygons, the attributes
// of texts and paths and the outlines of arcs, ellipses and donuts. It has its
// own column readers (they search where the other decoders read at fixed
// places). Created for one decode of one database and dropped afterwards.

#include "bytereader.h"
#include "oaindexcolumns.h"
#include "oanestedtable.h"
#include "oashapelist.h"
#include "oastrings.h"
#include "oatoc.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <list>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace oa {

// The sub type of an evaluated text, which the row walk and the text
// decoder both tell apart from a plain one.
constexpr quint8 kEvalText = 10;

// The description of one point-data member: where its arrays' offsets and
// status words are, and the base correction that turns an offset into a
// position (array i starts at columnStart + offsets[i] + constant).
// Both lists are read in place, valid while the decoder's buffer is.
struct PointArrayInfo {
    bool valid = false;
    IndexColumn offsets;
    IndexColumn statuses; // status word of each array (stored - 1; 0 when stored 0 or 1)
    qint64 columnStart = 0;
    qint64 dataStart = 0;
    qint64 end = 0;
    qint64 constant = 0;
    bool constantValid = false;
};

// Searches are bounded per row or per member, never per table.
class OaShapeDecoder {
public:
    // A point array's status word, unpacked.
    struct PointStatus {
        qint32 count = 0;
        bool orthogonal = false;
        bool verticalFirst = false;

        // A stored status word: the count, then whether the array steps in
        // turn along one axis (bit 0) and starts with a vertical step (bit 1).
        static PointStatus fromWord(quint32 word) { return {qint32(word >> 2), bool(word & 1), bool(word & 2)}; }
        // Whether a stored status word can describe an array: at least two points.
        static bool plausible(quint32 word) { return word > 7; }
    };

    // A decoded text: its box (widened to its estimated extent where the
    // stored one is thinner than its height), its attributes, and what the
    // shape list's text table keeps of it. Its string is left in the string
    // table: `stringRow` is its row there, -1 for none.
    struct DecodedText {
        ObjBox bbox;
        ShapeListAttributes attributes;
        ObjPoint origin;
        qint32 height = 0;
        quint8 font = 5; // a code of fontName()
        qsizetype stringRow = -1;
    };

    // One row of the layer-purpose-pair table as stored.
    struct LppEntry {
        quint32 layer = 0;      // layer number + 1; 0 unknown
        quint32 purpose = 0;
        quint32 rawPurpose = 0; // the stored purpose reference
        qint32 layerHeader = -1;
        bool reservedPurpose = false;
    };

    // The parsed path attribute sub-table.
    struct PathAttrsCache {
        bool valid = false;
        qint64 start = -1;
        NestedToc toc;
        IndexColumn widths; // read in place
        IndexColumn beginExts;
        IndexColumn endExts;
        QByteArrayView styles; // read in place
    };

    // A segment style: the width and ends of path segments.
    struct SegStyle {
        quint32 width = 0;
        qint32 beginExt = 0;
        qint32 endExt = 0;
        quint32 beginStyle = 0; // 0 truncate, 1 extend, 2 variable, 3 chamfer, 4 custom
        quint32 endStyle = 0;
    };

    // The path-segment sub-table: per segment a style and a direction.
    struct SegAttrsCache {
        qint64 start = -1;
        QList<quint32> styleRefs; // 0-based rows of the segment style table
        QByteArrayView directions; // 0 +x, 2 +y, 4 -x, 6 -y; read in place
    };

    // Entries of a fixed width read in place: entry i at data + i * width,
    // `count` of them inside both their sub-table and the buffer.
    struct InPlaceEntries {
        const uchar* data = nullptr;
        qint64 count = 0;
    };

    // The parsed text attribute sub-table, its columns found once, so that
    // a row only tests its entry against their counts.
    struct TextAttrsCache {
        bool valid = false;
        qint64 start = -1;
        qint64 end = -1;
        NestedToc toc;
        IndexColumn stringRefs; // read in place
        IndexColumn heights;
        InPlaceEntries flags; // a byte per text
        InPlaceEntries alignments;
        InPlaceEntries orientations;
        InPlaceEntries fonts;
        // Origins, two words each: where the column's header puts them (none
        // when it is not marked), and after a 12-byte header, which a row
        // tries when the first gives no usable point.
        InPlaceEntries origins;
        InPlaceEntries originsAfterHeader;
    };

    void decode(const QByteArray& data, bool swap, const QList<FileTocEntry>& toc, const StringList& strings);
    // Resets the decoder over a buffer without decoding anything, for callers
    // that only need decodePointArrayRow (boundaries).
    void prepare(const QByteArray& data, bool swap, const StringList& strings);

    // Row readers over the shape table [tableStart, ...).
    QList<quint8> readShapeSubTypes(const NestedToc& toc, qint64 tableStart, quint32 count) const;
    // The same, read once per table and count: the row walk and each
    // point-data column's base correction look at them.
    QList<quint8> shapeSubTypes(const NestedToc& toc, qint64 tableStart, quint32 count);
    // The pair index of each row, read in place: an index table where the
    // column keeps one, else a byte per row; all ones for none.
    struct LppColumn {
        IndexColumn entries;
        // The byte per row, when there is no table or the table's entries
        // are single bytes, which then cost a row no width test.
        const uchar* bytes = nullptr;
        qsizetype rows = 0; // rows that have an entry, in `bytes` or else `entries`
        quint32 operator[](qsizetype row) const
        {
            if (row >= rows)
                return 0xFFFFFFFFu;
            return bytes ? bytes[row] : entries[row];
        }
    };
    LppColumn readShapeLppColumn(const NestedToc& toc, qint64 tableStart, quint32 count) const;
    // The owner that the row's flags word names, and its reference, set in
    // `attributes`; false when it names none, which leaves them as they were.
    bool readShapeOwner(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 row, quint16 flags,
        ShapeListAttributes& attributes);

    // The points of one row of a point-data member, for boundaries.
    QList<ObjPoint> decodePointArrayRow(qint64 tableStart, const NestedToc& toc, quint64 member, qint64 row,
        const ObjBox& rowBox);

    // Column readers.
    bool parseNestedToc(qint64 tableStart, qint64 tableEnd, NestedToc& out) const;
    // A column that is a nested table of its own; its column offsets count
    // from `start` wherever its table of contents is found.
    bool parseSubTable(qint64 start, qint64 end, NestedToc& out) const;
    static qint64 tocColumnOffset(const NestedToc& toc, quint64 member);
    static quint64 tocColumnSize(const NestedToc& toc, quint64 member, quint64 defaultSize);
    static qint64 boundedColumnEnd(const NestedToc& toc, quint64 member, qint64 columnStart, qint64 fallbackEnd);
    static qint64 widenedColumnEnd(const NestedToc& toc, quint64 member, qint64 columnStart);
    quint32 readTableNumUsed(qint64 tableStart, const NestedToc& toc) const;
    bool readOaIndexTbl(qint64 start, qint64 end, QList<quint32>& out) const;
    // The same, read in place.
    bool findOaIndexTbl(qint64 start, qint64 end, IndexColumn& out) const;
    bool readIndexMemTbl(qint64 start, qint64 end, QList<quint32>& out) const;
    QString lookupString(quint64 key) const;

    // Outputs.
    ShapeList shapes;
    QList<LppHeaderRecord> lppHeaders;
    QList<LayerHeaderRecord> layerHeaders;

private:
    // Per-member caches of the fall-back searches: what does not depend on the row.
    struct PointColumnScan {
        qint64 innerOffset = 0;
        QList<quint32> candidates;
        qint64 statusTable = -1; // position of the one-byte status table, -1 none
    };
    // How a point list was found.
    enum class PointsFound { None, Direct, Searched };
    // A table member as its table of contents gives it.
    struct TocMember {
        qint64 offset = -1; // -1 when absent
        quint64 size = 0;
        bool sized = false; // a size is stored
        quint64 sizeOr(quint64 defaultSize) const { return sized ? size : defaultSize; }
    };
    static constexpr quint64 kFlagsWord = 256;
    static constexpr quint64 kRowBox = 772;
    static constexpr quint64 kSubDataIndex = 260;
    // Members the row walk reads for every row: flags, sub-data index, owners,
    // pair index, row box, line, path and polygon points, text and evaluated
    // text attributes, path segment attributes.
    static constexpr std::array<quint64, 11> kRowMembers{256, 260, 768, 770, 772, 778, 779, 780, 782, 783, 789};
    // Those come from a copy made once per table: a hash look-up per row and
    // field costs more than the rest of the row. Inline, so that a constant
    // member becomes a fixed slot. Any other member is looked up as usual.
    TocMember rowMember(const NestedToc& toc, qint64 tableStart, quint64 member) const
    {
        if (rowMembersToc != &toc || rowMembersTable != tableStart)
            copyRowMembers(toc, tableStart);
        for (std::size_t i = 0; i < kRowMembers.size(); ++i)
            if (kRowMembers[i] == member)
                return rowMembers[i];
        return tocMember(toc, member);
    }
    static TocMember tocMember(const NestedToc& toc, quint64 member);
    // Where the sub-data index column keeps its entries and how wide each is;
    // width 0 when it has no header.
    struct SubDataHeader {
        qint64 data = -1;
        qint64 width = 0;
    };
    SubDataHeader findSubDataHeader(qint64 columnStart) const;
    // Per-row readers, each handed its column (the row walk finds them once
    // per table): a row's box and its sub-data index.
    ObjBox readShapeBBoxForRow(const TocMember& boxes, qint64 tableStart, qint64 row);
    quint32 readShapeSubDataIndex(const TocMember& column, qint64 tableStart, qint64 row);
    // The sub-data index entries the row walk reads in place once the first
    // row that reads one has found the column's header: row r's `width`
    // bytes at data + width r for the `rows` rows whose entry lies inside
    // the buffer. Any other row is read by readShapeSubDataIndex, which
    // fails past the buffer as it always has.
    struct SubDataEntries {
        const uchar* data = nullptr;
        qint64 width = 0;
        qint64 rows = 0;
        bool looked = false; // the header has been looked for
    };
    quint32 rowSubDataIndex(const TocMember& column, qint64 tableStart, qint64 row, SubDataEntries& entries);
    // The rows' flags words (deleted bit, owner kind), read in place: row r's
    // at data + 2 r for the `rows` rows whose word lies inside the table and
    // the buffer, none where the table keeps no flags member. Bounded once
    // per table, so that a row's word costs one comparison. A row without a
    // word reads as 0, a word that marks nothing: neither deleted nor owned.
    struct RowFlagWords {
        const uchar* data = nullptr;
        qint64 rows = 0;
        bool marksDeleted = false; // a member stored without a size marks no row deleted

        quint16 operator[](qint64 row) const { return row < rows ? qFromLittleEndian<quint16>(data + 2 * row) : 0; }
        bool deleted(quint16 flags) const { return (flags & 0x8000) && marksDeleted; }
        // The kind of owner a row's word names: 1 a net, 2 a route, 3 a pin, 0 none.
        static quint8 ownerKind(quint16 flags) { return quint8((flags >> 5) & 3); }
    };
    RowFlagWords rowFlagWords(const TocMember& flagWords, qint64 tableStart, qint64 tableEnd) const;
    // Where the row boxes of the column at `column` start: one word in when
    // it begins with an index marker, two words in otherwise.
    qint64 rowBoxesStart(qint64 column) const
    {
        return !reader.has(column, 4) || reader.peekLeU4(column) < 0xC0000000u ? column + 8 : column + 4;
    }
    // The rows' boxes as readShapeBBoxForRow reads them, in place: row r's
    // at data + 16 r for the `rows` rows whose box lies inside the buffer,
    // none where the table keeps no box member; the others read as empty
    // boxes. Bounded once per table, so that a row's box costs one comparison.
    struct RowBoxes {
        const uchar* data = nullptr;
        qint64 rows = 0;
        bool swap = false;

        // Row `row`'s box into `box`, copied as one block. Stored in one
        // 16-byte write: the row copies the box whole at once, which a box
        // written in halves would hold up until both halves are written.
        void read(qint64 row, ObjBox& box) const
        {
            if (row >= rows) {
                box = ObjBox();
                return;
            }
#if defined(__SSE2__)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&box),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * row)));
#else
            std::memcpy(&box, data + 16 * row, sizeof box);
#endif
            if (Q_UNLIKELY(swap))
                box = {qbswap(box.x1), qbswap(box.y1), qbswap(box.x2), qbswap(box.y2)};
        }
    };
    RowBoxes rowBoxes(const TocMember& boxes, qint64 tableStart) const;
    // A point-data column as decodeGeomShape reads it: its bounds, worked
    // out once per table, and its member table, found at the first row that
    // reads it (`info`, null until then).
    struct PointColumn {
        bool present = false;
        qint64 start = -1;
        qint64 end = -1;
        PointArrayInfo* info = nullptr;
    };
    static PointColumn pointColumn(const TocMember& member, qint64 tableStart);
    // Points of a line, path or polygon row (kind 4, 5 or 7; `column` its
    // kind's point-data column, `subData` its sub-data index, `ordinal`
    // counts the rows of that kind before it), added to the end of `points`,
    // and where they came from. Inline: most rows find their points where
    // their member table and its base correction put them, and go no further.
    PointSource decodeGeomShape(PointColumn& column, qint64 tableStart, const NestedToc& toc, quint8 kind,
        quint32 subData, qint64 ordinal, const ObjBox& rowBox, PointBuffer& points);
    // The points of entry `entry` of `info` where its base correction puts
    // them, when they fit there.
    bool decodeStoredPoints(const PointArrayInfo& info, qint64 entry, const ObjBox& expected, bool lenient,
        PointBuffer& points) const;
    // The rest of decodeGeomShape, once the stored points are not found or
    // cannot be looked for (`s` and `e` the point-data column's bounds): the
    // entry's other places, then searches of the column.
    PointSource findGeomShapePoints(PointArrayInfo& info, qint64 s, qint64 e, quint8 kind, quint32 subData,
        qint64 ordinal, const ObjBox& rowBox, PointBuffer& points);
    // The points of a line without point data: a diagonal of its box.
    static PointSource lineFromBox(const ObjBox& box, PointBuffer& points);
    // The reference of the owner of a row whose flags name one.
    quint32 readOwnerReference(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 row);
    void copyRowMembers(const NestedToc& toc, qint64 tableStart) const;

    bool openHeaderTable(const QList<FileTocEntry>& toc, quint32 type, quint64 dataId, qint64& start,
        NestedToc& nested, quint32& rows) const;
    void buildLayerHeaderTable(const QList<FileTocEntry>& toc);
    void buildLppTable(const QList<FileTocEntry>& toc);
    void buildSegStyleTable(const QList<FileTocEntry>& toc);
    void ensureSegAttrs(const NestedToc& toc, qint64 tableStart, qint64 tableEnd);
    // `entry`: the row's entry in the segment sub-table.
    void decodePathSeg(ShapeRecord& record, const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 entry);
    quint32 resolvedLayer(const LppEntry& entry) const;
    void decodeShapeTable(qint64 tableStart, qint64 tableEnd);
    // The row's entry in the sub-tables of its kind: its sub-data index - 1,
    // or the row itself when the index is 0.
    static qint64 entryOf(quint32 subData, qint64 row) { return subData != 0 ? qint64(subData) - 1 : row; }
    qint64 entryOfRow(const NestedToc& toc, qint64 tableStart, qint64 row);

    // Point data.
    // These add the points they decode to the end of `points` and leave it as
    // it was when nothing fits.
    // Inline, and always: a line, path or polygon row then decodes its points
    // without a call, whose setting up costs as much as a point.
    bool decodeFittingPoints(qint64 at, const PointStatus& status, const ObjBox& expected, bool lenient,
        PointBuffer& points) const;
    // Whether points that all lie inside `expected` and span `found` fit it.
    // Strict: they span the box exactly. Lenient (paths, whose centre line
    // lies inside their outline, the stored box): unless they are one point
    // where the box is more.
    static bool spanFits(const ObjBox& found, const ObjBox& expected, bool lenient)
    {
        const auto onePoint = [](const ObjBox& b) { return b.x1 == b.x2 && b.y1 == b.y2; };
        return found == expected || (lenient && (!onePoint(found) || onePoint(expected)));
    }
    bool tryDecodePointsAt(qint64 at, qint64 end, const PointStatus& status, const ObjBox& expected, bool lenient,
        PointBuffer& points) const;
    bool tryDecodePointsBrute(qint64 at, qint64 end, const ObjBox& expected, bool lenient, int largestCount,
        PointBuffer& points) const;
    bool readStatusForEntry(qint64 statusTable, qint64 columnEnd, qint64 ordinal, PointStatus& out) const;
    qint64 findStatusTable(qint64 columnStart, qint64 columnEnd) const;
    quint32 columnInnerOff(qint64 columnStart, qint64 columnEnd) const;
    bool readPointDataIndices(qint64 columnStart, qint64 columnEnd, qint64 innerOffset, QList<quint32>& out) const;
    // The member table of a point-data column, found among those built
    // before, else built. Inline: every point shape looks its column up.
    PointArrayInfo& getPointArrayInfo(qint64 columnStart, qint64 columnEnd, const NestedToc& toc, qint64 tableStart,
        quint8 kind)
    {
        for (const auto& [start, info] : pointArrayColumns)
            if (start == columnStart)
                return *info;
        return addPointArrayInfo(columnStart, columnEnd, toc, tableStart, kind);
    }
    PointArrayInfo& addPointArrayInfo(qint64 columnStart, qint64 columnEnd, const NestedToc& toc, qint64 tableStart,
        quint8 kind);
    bool readPointArrayMemTblHeader(qint64 start, qint64 end, quint32 count, PointArrayInfo& out) const;
    void resolvePointArrayConstant(PointArrayInfo& info, const NestedToc& toc, qint64 tableStart, quint8 kind);
    // The base corrections the array's data block suggests, most likely first.
    using ConstantCandidates = QVarLengthArray<qint64, 2>;
    ConstantCandidates headerConstantCandidates(const PointArrayInfo& info) const;
    // An entry's points where the offset alone puts them or by a scan of the
    // data block, when they are not where the base correction puts them.
    bool resolvePointArrayEntry(PointArrayInfo& info, qint64 entry, const ObjBox& expected, bool lenient,
        PointsFound& how, PointBuffer& points) const;
    // An entry (`offset` its stored offset) searched for over the data block.
    Q_NEVER_INLINE bool scanPointArrayEntry(PointArrayInfo& info, qint64 offset, const PointStatus& status,
        const ObjBox& expected, bool lenient, PointBuffer& points) const;
    const PointColumnScan& pointColumnScan(qint64 columnStart, qint64 columnEnd);

    // Texts, paths and curves.
    // Where the text and evaluated text sub-tables lie: start -1 for none,
    // an end the stored size gives, else the shape table's. Found once per
    // table: every text row reads one.
    struct TextSubTables {
        qint64 plainStart = -1;
        qint64 plainEnd = -1;
        qint64 evaluatedStart = -1;
        qint64 evaluatedEnd = -1;
    };
    TextSubTables textSubTables(const NestedToc& toc, qint64 tableStart, qint64 tableEnd);
    // A text row, `entry` its entry in the text sub-tables (a text display
    // has no details of its own: it is left with its box alone).
    void decodeTextRow(const TextSubTables& tables, qint64 entry, quint8 subType, const ObjBox& rowBox,
        DecodedText& text);
    // `entry`: the row's entry in the text sub-table.
    void decodeTextShape(qint64 subStart, qint64 subEnd, qint64 entry, const ObjBox& rowBox, DecodedText& text);
    // Reads the text sub-table at [subStart, subEnd) into textAttrs.
    void parseTextAttrs(qint64 subStart, qint64 subEnd);
    // The columns of the table's path sub-table, read once per sub-table;
    // null when the table has none or it does not parse. The row walk asks
    // once per table, at its first path.
    const PathAttrsCache* pathAttrsColumns(const NestedToc& toc, qint64 tableStart);
    // A path's width, ends and style, from entry `entry` (>= 0) of the path
    // sub-table's `columns` (`points` and `rowBox` the path's).
    static void decodePathAttrs(const PathAttrsCache& columns, ShapeListAttributes& attributes,
        const ObjBox& rowBox, PointSpan points, qint64 entry);
    struct ArcParams {
        ObjBox ellipse;
        bool ellipseStored = false; // the file keeps the ellipse's box (older files do not)
        bool ellipseRead = false;   // and it is a usable box
        double start = 0;
        double stop = 0;
    };
    bool readArc(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 row, ArcParams& out);
    void fillCurvedShapePoints(ShapeRecord& record, const NestedToc& toc, qint64 tableStart, qint64 tableEnd,
        qint64 row, const ArcParams& arc);
    bool readDonut(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 row, ObjPoint& centre,
        quint32& inner, quint32& outer);
    bool subColumnRange(qint64 subStart, qint64 subEnd, const NestedToc& subToc, quint64 member, qint64& start,
        qint64& bounded, qint64& widened) const;
    IndexColumn readTextColumn(qint64 subStart, qint64 subEnd, const NestedToc& subToc, quint64 member) const;
    // An index table at `start` as readOaIndexTbl finds it, else as
    // readIndexMemTbl does, its entries as clamped references; read in place.
    bool findClampedIndexTable(qint64 start, qint64 end, IndexColumn& out) const;
    IndexColumn readPathColumn(qint64 subStart, qint64 subEnd, const NestedToc& subToc, quint64 member) const;

    ByteReader reader;
    StringLookup strings;
    QList<LppEntry> lppEntries;
    QList<quint32> layerHeaderLayers;
    QList<quint32> layerHeaderMasks;
    // Keyed by the point-data column's start, so that another table's rows
    // (boundaries) never reuse them.
    // A design has a point-data column per kind of shape and per table of
    // outlines: a short list searched in turn answers the look-up every row
    // makes sooner than a hash. The entries stay where they are as it grows,
    // and a decode that finds no point data allocates none.
    std::list<PointArrayInfo> pointArrays;
    // The column start of each entry beside the entry, so that the search
    // reads a few words rather than walking the entries; the three kinds of
    // a shape table fit in place.
    QVarLengthArray<std::pair<qint64, PointArrayInfo*>, 4> pointArrayColumns;
    QHash<qint64, PointColumnScan> pointColumnScans;
    PathAttrsCache pathAttrs;
    TextAttrsCache textAttrs;
    QList<SegStyle> segStyles;
    SegAttrsCache segAttrs;
    qint64 boxColumn = -1; // the row-box column the cached data start belongs to
    // Points the decode may still decode: enough to read every stored array
    // several times over, far too few for searches to run without end.
    mutable qint64 pointBudget = 0;
    qint64 boxDataStart = -1;
    // Whole columns read once per table rather than once per row.
    qint64 ownerColumnStart = -1;
    QList<quint32> ownerIndices;
    qint64 subTypesTable = -1;
    QList<quint8> tableSubTypes;
    qint64 subDataHeaderColumn = -1;
    SubDataHeader subDataHeader;
    qint64 subDataColumn = -1;
    qint64 subDataEnd = -1;
    QList<quint32> subDataFallback;
    // The copy behind rowMember(): the table and the contents it was made from.
    mutable const NestedToc* rowMembersToc = nullptr;
    mutable qint64 rowMembersTable = -1;
    mutable std::array<TocMember, kRowMembers.size()> rowMembers;
};

// The per-row readers of the row walk, inline so that it reads a row's words
// without a call each.

inline ObjBox OaShapeDecoder::readShapeBBoxForRow(const TocMember& boxes, qint64 tableStart, qint64 row)
{
    const qint64 offset = boxes.offset;
    if (offset < 0)
        return ObjBox();
    const qint64 k = posAdd(tableStart, offset);
    if (boxColumn != k || boxDataStart < 0) {
        boxDataStart = rowBoxesStart(k);
        boxColumn = k;
    }
    ObjBox box;
    reader.tryPeekWords(boxDataStart + 16 * row, box);
    return box;
}

inline quint32 OaShapeDecoder::readShapeSubDataIndex(const TocMember& column, qint64 tableStart, qint64 row)
{
    if (row < 0)
        return 0;
    if (column.offset < 0)
        return quint32(row + 1);
    const qint64 k = posAdd(tableStart, column.offset);
    // The header is found by its words alone, once per column. Its entries
    // start at most four words in and take at most a word each, so the row's
    // entry ends within the 4 * row + 20 bytes the column is read over: the
    // first header found always holds the row.
    if (subDataHeaderColumn != k) {
        subDataHeader = findSubDataHeader(k);
        subDataHeaderColumn = k;
    }
    if (subDataHeader.width != 0)
        return indexEntryAt(reader, subDataHeader.data + subDataHeader.width * row, subDataHeader.width);
    const qint64 g = qMax(endAfter(k, column.sizeOr(32)), posAdd(k, 4 * row + 20));
    // No header: the whole column as an index member table. Its end grows with
    // the row, so it is read again only when the end doubles: a longer end
    // only adds entries after the ones already read.
    if (subDataColumn != k || subDataEnd < g) {
        const bool growing = subDataColumn == k;
        subDataColumn = k;
        subDataEnd = growing ? qMax(g, qMin(k + 2 * (subDataEnd - k), reader.size())) : g;
        readIndexMemTbl(k, subDataEnd, subDataFallback);
    }
    return row < subDataFallback.size() ? subDataFallback[row] : 0;
}

inline quint32 OaShapeDecoder::rowSubDataIndex(const TocMember& column, qint64 tableStart, qint64 row,
    SubDataEntries& entries)
{
    if (row < entries.rows) {
        const uchar* const at = entries.data + entries.width * row;
        return entries.width == 1 ? *at
            : entries.width == 2  ? qFromLittleEndian<quint16>(at)
                                  : qFromLittleEndian<quint32>(at);
    }
    const quint32 index = readShapeSubDataIndex(column, tableStart, row);
    if (!entries.looked) {
        entries.looked = true;
        const qint64 first = subDataHeader.data;
        if (column.offset >= 0 && subDataHeader.width != 0 && first >= 0 && first <= reader.size()) {
            entries.data = reinterpret_cast<const uchar*>(reader.bytes.constData()) + first;
            entries.width = subDataHeader.width;
            entries.rows = (reader.size() - first) / entries.width;
        }
    }
    return index;
}

// The points at `at`, kept when they span `expected` (strict) or lie inside
// it (lenient); the decoding stops at the first point outside the box: such
// a list can never fit it. Every point decoded is charged to the decode's
// budget; once it is spent nothing more is decoded, so searches over a
// damaged file cannot go on for long. The points kept are added to the end
// of `points`, which is left as it was when they do not fit: the row walk
// decodes straight into its shape list's buffer.
Q_ALWAYS_INLINE bool OaShapeDecoder::decodeFittingPoints(qint64 at, const PointStatus& status,
    const ObjBox& expected, bool lenient, PointBuffer& points) const
{
    if (status.count < 2 || pointBudget <= 0)
        return false;
    // No more points are decoded than the budget pays for, nor than the
    // bytes from `at` hold (a point takes one at least): an array longer than
    // that is never kept, and a damaged count takes no room for points that
    // cannot be there. Their room is taken at once and written where it lies.
    const qint64 held = qMax<qint64>(reader.size() - at, 0);
    const int affordable = int(std::min({qint64(status.count), pointBudget, held}));
    const qsizetype from = points.size();
    ObjPoint* const first = points.grow(affordable);
    ObjPoint* end = first;
    bool outside = false;
    // Callers give an ordered box: a point is inside it when its offsets from
    // the lower left corner are at most the box's sides, as unsigned values.
    // A path is taken inside its box and not past it: an array beyond the
    // box belongs to some other shape.
    Q_ASSERT(expected.x1 <= expected.x2 && expected.y1 <= expected.y2);
    const quint32 left = quint32(expected.x1);
    const quint32 bottom = quint32(expected.y1);
    const quint32 width = quint32(expected.x2) - left;
    const quint32 height = quint32(expected.y2) - bottom;
    ObjBox extent{expected.x2, expected.y2, expected.x1, expected.y1};
    // A value past the end stops the visit too: this position holds no array.
    reader.visitPackedPoints(at, affordable, status.orthogonal, status.verticalFirst, [&](int x, int y) {
        if (quint32(x) - left > width || quint32(y) - bottom > height) {
            outside = true;
            return false;
        }
        extent = {qMin(extent.x1, x), qMin(extent.y1, y), qMax(extent.x2, x), qMax(extent.y2, y)};
        *end++ = {x, y};
        return true;
    });
    // The point found outside is charged too. Past the budget it is spent,
    // whether by the last point it pays for or by one more.
    const qsizetype inside = end - first;
    pointBudget -= inside + (outside ? 1 : 0);
    const bool fits = inside == status.count && spanFits(extent, expected, lenient);
    if (!fits)
        points.truncate(from);
    return fits;
}

inline bool OaShapeDecoder::decodeStoredPoints(const PointArrayInfo& info, qint64 entry, const ObjBox& expected,
    bool lenient, PointBuffer& points) const
{
    if (!info.constantValid || entry < 0 || entry >= info.offsets.size())
        return false;
    const qint64 offset = info.offsets[entry];
    const quint32 status = info.statuses[entry];
    if (offset == 0 || !PointStatus::plausible(status))
        return false;
    const qint64 at = info.columnStart + offset + info.constant;
    return at >= info.dataStart && at < info.end
        && decodeFittingPoints(at, PointStatus::fromWord(status), expected, lenient, points);
}

inline OaShapeDecoder::PointColumn OaShapeDecoder::pointColumn(const TocMember& member, qint64 tableStart)
{
    if (member.offset < 0)
        return {};
    const qint64 start = posAdd(tableStart, member.offset);
    return {true, start, endAfter(start, member.sizeOr(64)), nullptr};
}

inline PointSource OaShapeDecoder::decodeGeomShape(PointColumn& column, qint64 tableStart, const NestedToc& toc,
    quint8 kind, quint32 subData, qint64 ordinal, const ObjBox& rowBox, PointBuffer& points)
{
    if (!column.present)
        return PointSource::None;
    // The entries of the look-up stay where they are: the one found first
    // is the one found for every row after.
    if (!column.info)
        column.info = &getPointArrayInfo(column.start, column.end, toc, tableStart, kind);
    PointArrayInfo& info = *column.info;
    if (info.valid && subData != 0 && decodeStoredPoints(info, qint64(subData) - 1, rowBox, kind == 5, points))
        return PointSource::Stored;
    return findGeomShapePoints(info, column.start, column.end, kind, subData, ordinal, rowBox, points);
}

// Inline too: a text row then costs the one call of its text's decode.
inline void OaShapeDecoder::decodeTextRow(const TextSubTables& tables, qint64 entry, quint8 subType,
    const ObjBox& rowBox, DecodedText& text)
{
    text.bbox = rowBox;
    if (subType > kEvalText) {
        // A text display shows a value of the object it belongs to, kept
        // elsewhere: its sub-data index counts rows of another table, and
        // read as a text row it would copy some other text.
        return;
    }
    // Without a sub-table the text keeps the attributes a damaged one gives.
    if (subType == kEvalText)
        decodeTextShape(tables.evaluatedStart, tables.evaluatedEnd, entry, rowBox, text);
    else
        decodeTextShape(tables.plainStart, tables.plainEnd, entry, rowBox, text);
    // An evaluated text whose own string is empty shows its ordinary text.
    if (subType == kEvalText && text.stringRow < 0 && tables.plainStart >= 0) {
        DecodedText plain;
        decodeTextShape(tables.plainStart, tables.plainEnd, entry, rowBox, plain);
        if (plain.stringRow >= 0)
            text = plain;
    }
}

// Most rows have no owner: they are told apart inline.
inline bool OaShapeDecoder::readShapeOwner(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, qint64 row,
    quint16 flags, ShapeListAttributes& attributes)
{
    const quint8 kind = RowFlagWords::ownerKind(flags);
    if (kind == 0)
        return false;
    attributes.ownerKind = kind;
    qint32& reference = kind == 1 ? attributes.net : kind == 2 ? attributes.route : attributes.pin;
    reference = qint32(readOwnerReference(toc, tableStart, tableEnd, row));
    return true;
}

// Candidate column offsets near the end of a sub-table whose nested table of
// contents does not parse.
QList<qint64> readShapeSubMemOffsets(const ByteReader& reader, qint64 start, qint64 end);

} // namespace oa
