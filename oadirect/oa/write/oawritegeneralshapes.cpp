// The general shape tables: any mix of shapes, grouped by layer-purpose pair,
// with the sub-tables of paths, point lists, texts, arcs and donuts nested in
// the shape table's columns.

#include "oahugepages.h"
#include "oawritenested.h"
#include "oawriteshapecolumns.h"
#include "oawriteshapes.h"
#include "oawritesidebyside.h"
#include "oawritesubtables.h"
#include "oawritetemplates.h"

#include <QHash>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace oa {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// The points of most shapes' lists, for the room reserved for their packed
// bytes; longer lists grow it.
constexpr qsizetype kShortListPoints = 4;
// How many shapes ahead a record is fetched, and its points (read from the
// record, which has come by then).
constexpr qsizetype kRecordsAhead = 8;
constexpr qsizetype kPointsAhead = 4;

bool isPointShape(quint8 kind)
{
    return kind == WriteShapeKind::Path || kind == WriteShapeKind::Polygon || kind == WriteShapeKind::Line;
}

// The sub-tables that hold a row per shape of their kinds, in the order of
// Rows::subTableSizes; texts and evaluated texts share one.
enum SubTable : quint8 { PathRows, PolygonRows, LineRows, TextRows, ArcRows, DonutRows, NoSubTable };
constexpr std::size_t kSubTables = NoSubTable;

// A lookup rather than a switch: the kinds of neighbouring shapes follow no
// pattern a branch predictor learns.
inline SubTable subTableOf(quint8 kind)
{
    static constexpr SubTable kTables[] = {NoSubTable, PathRows, PolygonRows, TextRows, LineRows, NoSubTable,
        NoSubTable, TextRows, ArcRows, DonutRows};
    static_assert(WriteShapeKind::Donut + 1 == sizeof kTables);
    return kind < sizeof kTables ? kTables[kind] : NoSubTable;
}

// The 1-based sub-table row of each shape in turn (0: none), counted by
// sub-table in shape order, as the rows were added.
class SubRowCounter {
public:
    quint32 next(quint8 kind)
    {
        const SubTable table = subTableOf(kind);
        const quint32 row = ++m_rows[table];
        return table == NoSubTable ? 0 : row;
    }

private:
    quint32 m_rows[kSubTables + 1] = {};
};

// The stop angle an arc is stored with: one equal to its start would make
// no arc, so it becomes a quarter turn on.
double arcStop(const WriteShapeRecord& s)
{
    return s.stopAngle == s.startAngle ? s.startAngle + kHalfPi : s.stopAngle;
}

bool hasPoints(const WriteShapeRecord& s)
{
    return isPointShape(s.kind) && !s.points.isEmpty();
}

// A shape's extent: paths their outline, polygons and lines their points
// (`pointBounds`, the box of the points of a point shape that has them),
// arcs the part of their ellipse they run along, everything else (and point
// shapes without points) its box field.
ObjBox shapeExtent(const WriteShapeRecord& s, const ObjBox& pointBounds)
{
    if (s.kind == WriteShapeKind::Arc)
        return arcExtent(s.bbox, s.startAngle, arcStop(s));
    if (!hasPoints(s))
        return s.bbox;
    if (s.kind == WriteShapeKind::Path)
        return pathOutlineBbox(pointBounds, s.width, s.pathStyle, s.beginExt, s.endExt);
    return pointBounds;
}

// Grows `box` to hold `b`. With SSE2 as one compare of the four coordinates
// and a select: four compares' results are put together in a vector register
// anyway to be stored, which takes twice the work.
void include(ObjBox& box, const ObjBox& b)
{
#if defined(__SSE2__)
    static_assert(sizeof(ObjBox) == sizeof(__m128i));
    const __m128i current = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&box));
    const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b));
    // Where the box's coordinate is the greater, the other's is kept for
    // x1 and y1 (the least), and the box's for x2 and y2 (the greatest): the
    // mask is flipped for those two.
    const __m128i takeOther = _mm_xor_si128(_mm_cmpgt_epi32(current, other), _mm_set_epi32(-1, -1, 0, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&box),
        _mm_or_si128(_mm_and_si128(takeOther, other), _mm_andnot_si128(takeOther, current)));
#else
    box = unite(box, b);
#endif
}

// A column of one value per shape, written by row. Unlike a list's resize,
// its room is not cleared first: every row is written, and a million shapes'
// values cleared would be one more pass over fresh pages.
template <typename T>
class RowColumn {
public:
    // Room that no constructor runs over (a box's would clear its
    // coordinates): every value is a plain copy.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    void allocate(qsizetype count)
    {
        m_values.reset(static_cast<T*>(std::malloc(std::max<std::size_t>(std::size_t(count) * sizeof(T), 1))));
        if (!m_values)
            throw std::bad_alloc();
        m_size = count;
        adviseHugePages(m_values.get(), std::size_t(count) * sizeof(T));
    }
    qsizetype size() const { return m_size; }
    T* data() { return m_values.get(); }
    const T* constData() const { return m_values.get(); }
    const T* begin() const { return m_values.get(); }
    const T* end() const { return m_values.get() + m_size; }
    T operator[](qsizetype i) const { return m_values[std::size_t(i)]; }

private:
    struct Free {
        void operator()(T* values) const { std::free(values); }
    };
    std::unique_ptr<T[], Free> m_values;
    qsizetype m_size = 0;
};

// The shapes' boxes as the box column stores them, four little-endian words
// each, gathered into a buffer with room in front for the parts of an image
// ahead of the column and behind for those after it, so that the image can
// go on in it (ByteWriter::continueIn) rather than copy a million boxes. The
// room is address space only where it is not written.
class BoxColumn {
public:
    // Room in front and behind, per shape and for the image's fixed
    // sections: more than the strings, sub-row, owner and pair columns of
    // shapes with short texts take, and than the type column and sub-tables
    // of short point lists.
    static constexpr qint64 kAheadBytesPerShape = 24;
    static constexpr qint64 kBehindBytesPerShape = 64;

    void allocate(qsizetype count)
    {
        m_count = count;
        m_headroom = CompactBoxes::kImageFrameBytes + kAheadBytesPerShape * count;
        m_tailroom = CompactBoxes::kImageFrameBytes + kBehindBytesPerShape * count;
        // Not cleared: every box is written.
        try {
            m_buffer.resize(m_headroom + 16 * count + m_tailroom);
        } catch (const std::bad_alloc&) {
            // The rooms are address space a system short of it may refuse
            // for a very large design: then the boxes alone, to be copied.
            m_headroom = m_tailroom = 0;
            m_buffer.resize(16 * count);
        }
        adviseHugePages(m_buffer.data(), std::size_t(m_buffer.size()));
    }
    // The boxes' bytes, written through put() (a call into the buffer per
    // box would check its sharing).
    char* data() { return m_buffer.data() + m_headroom; }
    static void put(char* column, qsizetype row, const ObjBox& box)
    {
        static_assert(sizeof(ObjBox) == 4 * sizeof(qint32));
        qToLittleEndian<qint32>(&box, 4, column + 16 * row);
    }
    // The column onto the end of `w`, `after` bytes at most to follow it in
    // the shape table (negative: unknown), then the image's closing
    // sections: in the column's own buffer when its room holds what `w` has
    // and all those (the buffer is then the image's), else copied.
    void writeTo(ByteWriter& w, qint64 after)
    {
        const qint64 length = 16 * m_count;
        if (length > 0 && w.size() <= m_headroom && after >= 0
            && after + CompactBoxes::kImageFrameBytes <= m_tailroom) {
            w.continueIn(std::exchange(m_buffer, {}), m_headroom, length);
            return;
        }
        w.append(QByteArrayView(m_buffer.constData() + m_headroom, length));
    }

private:
    QByteArray m_buffer;
    qint64 m_headroom = 0;
    qint64 m_tailroom = 0;
    qsizetype m_count = 0;
};

} // namespace

namespace {

// The rows a run of shapes adds beside the columns of a value per shape: its
// sub-table rows, connections and drawn extent, in shape order. A list worked
// on in runs side by side has one of these a run, put together in run order
// when the runs are done.
struct SubRows {
    // Only when some shape is connected (else empty): the net or pin
    // reference and the type with the connection bits of every shape.
    QList<quint32> connRefs;
    QList<quint16> flags;
    qsizetype connectedCount = 0;
    // What the shapes add to the design's box, from a box that any union
    // replaces (a test of whether there is one yet costs more than the union).
    ObjBox drawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    bool anyDrawn = false;

    // The path and text rows are vectors: one is appended for every shape of
    // its kind, and an append to a vector is a store and a count, a QList's
    // checks the list's sharing and room as well.
    std::vector<PathRow> paths;
    PackedPointLists pathCentreLines;
    PackedPointLists polygons;
    PackedPointLists lines;
    std::vector<TextRow> texts;
    std::vector<QStringView> textStrings;
    QList<ObjBox> arcEllipses;
    QList<double> arcStarts;
    QList<double> arcStops;
    QList<ObjPoint> donutCentres;
    QList<quint32> donutHoles;
    QList<quint32> donutRadii;

    // A sub-table gets its room when its kind's first shape comes, for every
    // shape from there on: counting the kinds first would read every record
    // once more (a million records do not stay in the cache), and rows grown
    // as they come would be copied over and over, while room never written
    // costs address space only.
    static void reservePoints(PackedPointLists& lists, qsizetype count)
    {
        lists.reserve(count, ByteWriter::packedPointBytesAtMost(kShortListPoints * count));
    }
    void reservePaths(qsizetype count)
    {
        reserveOnHugePages(paths, count);
        reservePoints(pathCentreLines, count);
    }
    void reserveTexts(qsizetype count)
    {
        reserveOnHugePages(texts, count);
        reserveOnHugePages(textStrings, count);
    }
    void reserveArcs(qsizetype count)
    {
        reserveOnHugePages(arcEllipses, count);
        for (QList<double>* angles : {&arcStarts, &arcStops})
            reserveOnHugePages(*angles, count);
    }
    void reserveDonuts(qsizetype count)
    {
        reserveOnHugePages(donutCentres, count);
        for (QList<quint32>* radii : {&donutHoles, &donutRadii})
            reserveOnHugePages(*radii, count);
    }

    std::array<qsizetype, kSubTables> subTableSizes() const
    {
        return {qsizetype(paths.size()), polygons.size(), lines.size(), qsizetype(texts.size()), arcStarts.size(),
            donutCentres.size()};
    }

    bool connected() const { return connectedCount > 0; }
    bool hasSubRows() const
    {
        return !paths.empty() || !polygons.isEmpty() || !lines.isEmpty() || !texts.empty()
            || !arcStarts.isEmpty() || !donutCentres.isEmpty();
    }

    // The drawn extent of the run after this one into this one's.
    void appendDrawn(const SubRows& later)
    {
        if (later.anyDrawn) {
            include(drawn, later.drawn);
            anyDrawn = true;
        }
    }

    // The rows of one kind (0 to kRowKinds - 1) of the run after this one
    // onto these: the kinds are independent, and are put together side by
    // side. The connections need the shapes' kinds (appendConnections).
    static constexpr int kRowKinds = 7;
    static_assert(kRowKinds + 1 <= kMaxRuns, "a thread for each kind and the connections");
    void appendRows(int kind, const SubRows& later)
    {
        switch (kind) {
        case 0:
            paths.insert(paths.end(), later.paths.begin(), later.paths.end());
            break;
        case 1:
            pathCentreLines.append(later.pathCentreLines);
            break;
        case 2:
            polygons.append(later.polygons);
            break;
        case 3:
            lines.append(later.lines);
            break;
        case 4:
            texts.insert(texts.end(), later.texts.begin(), later.texts.end());
            break;
        case 5:
            textStrings.insert(textStrings.end(), later.textStrings.begin(), later.textStrings.end());
            break;
        default:
            arcEllipses.append(later.arcEllipses);
            arcStarts.append(later.arcStarts);
            arcStops.append(later.arcStops);
            donutCentres.append(later.donutCentres);
            donutHoles.append(later.donutHoles);
            donutRadii.append(later.donutRadii);
            break;
        }
    }
};

} // namespace

// The shape table's rows, the sub-table rows they refer to and the pairs they
// lie on, gathered in one pass over the shapes (or in runs side by side).
struct GeneralShapes::Rows : SubRows {
    QList<MultiLppRow> pairs; // in order of first appearance
    RowColumn<quint32> pairRefs;
    // The kind of every shape: its type code and its sub-table row are
    // worked out from it as the columns are written (a column of sub-table
    // rows would be megabytes of fresh memory, filled and read once).
    RowColumn<quint8> kinds;
    BoxColumn boxes;

    // Room for the rows of `count` shapes, on huge pages. The columns of a
    // value per shape are sized already and filled by row: an append per
    // value costs a call or a check of the room.
    void reserve(qsizetype count)
    {
        pairRefs.allocate(count);
        kinds.allocate(count);
        boxes.allocate(count);
    }

    // At most what the shape table holds after its box column: the type
    // column, the sub-tables (their rows at most kSubRowBytes each beside
    // their packed points, and a head each) and the last column.
    qint64 bytesAfterBoxes() const
    {
        constexpr qint64 kSubRowBytes = 48;
        constexpr qint64 kColumnHeadBytes = 1024;
        qint64 subRows = 0;
        for (qsizetype size : subTableSizes())
            subRows += size;
        const qint64 points = pathCentreLines.packedBytes() + polygons.packedBytes() + lines.packedBytes();
        // A point list's page table takes 5 bytes per 128 KiB of points.
        return 2 * kinds.size() + kColumnHeadBytes * qint64(kSubTables + 2) + kSubRowBytes * subRows + points
            + points / 16384;
    }
};

namespace {

using Rows = GeneralShapes::Rows;

// What a shape adds to the design's box: paths their centre lines, point
// shapes without points nothing, every other kind its extent.
void addDrawnExtent(SubRows& rows, const WriteShapeRecord& s, const ObjBox& extent, const ObjBox& pointBounds)
{
    if (s.kind > WriteShapeKind::Donut || (isPointShape(s.kind) && s.points.isEmpty()))
        return;
    include(rows.drawn, s.kind == WriteShapeKind::Path ? pointBounds : extent);
    rows.anyDrawn = true;
}

void addDonut(SubRows& rows, const WriteShapeRecord& s)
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
}

// A row is filled where it lies: one made aside and copied in is stored a
// field at a time and loaded back whole, and that load waits for the stores.
void addPathRow(std::vector<PathRow>& paths, const WriteShapeRecord& s)
{
    PathRow& row = paths.emplace_back();
    row.width = s.width;
    row.style = s.pathStyle;
    row.beginExt = s.beginExt;
    row.endExt = s.endExt;
}

void addTextRow(std::vector<TextRow>& texts, const WriteShapeRecord& s)
{
    TextRow& row = texts.emplace_back();
    row.origin = s.origin;
    row.height = s.height;
    row.alignment = s.alignment;
    row.orientation = s.orientation;
    row.font = s.font;
    row.flags = quint8((s.overbar ? 1 : 0) | (s.visible ? 2 : 0) | (s.drafting ? 4 : 0));
}

// Appends a shape's sub-table row, if its kind has one (subTableOf).
// `remaining` counts this shape and those after it that the rows take.
void addSubRow(SubRows& rows, const WriteShapeRecord& s, qsizetype remaining)
{
    switch (s.kind) {
    case WriteShapeKind::Path:
        if (rows.paths.empty())
            rows.reservePaths(remaining);
        addPathRow(rows.paths, s);
        rows.pathCentreLines.add(s.points);
        break;
    case WriteShapeKind::Polygon:
        if (rows.polygons.isEmpty())
            SubRows::reservePoints(rows.polygons, remaining);
        rows.polygons.add(s.points);
        break;
    case WriteShapeKind::Line:
        if (rows.lines.isEmpty())
            SubRows::reservePoints(rows.lines, remaining);
        rows.lines.add(s.points);
        break;
    case WriteShapeKind::Text:
    case WriteShapeKind::EvalText:
        if (rows.texts.empty())
            rows.reserveTexts(remaining);
        rows.textStrings.emplace_back(s.text); // in place, as the rows
        addTextRow(rows.texts, s);
        break;
    case WriteShapeKind::Arc:
        if (rows.arcStarts.isEmpty())
            rows.reserveArcs(remaining);
        rows.arcEllipses.append(s.bbox);
        rows.arcStarts.append(s.startAngle);
        rows.arcStops.append(arcStop(s));
        break;
    case WriteShapeKind::Donut:
        if (rows.donutCentres.isEmpty())
            rows.reserveDonuts(remaining);
        addDonut(rows, s);
        break;
    default:
        break;
    }
}

// The pair row of a shape, added in order of first appearance; its extent
// grows the pair's box.
class PairGrouper {
public:
    quint32 add(const WriteShapeRecord& s, const ObjBox& extent)
    {
        MultiLppRow& pair = rowOf(s.layer, s.purpose, extent);
        include(pair.bbox, extent);
        ++pair.count;
        return quint32(m_last + 1);
    }
    // The same for the shapes of another grouper's `pair`, its extent and
    // count put together with this one's.
    quint32 add(const MultiLppRow& pair)
    {
        MultiLppRow& row = rowOf(pair.layer, pair.purpose, pair.bbox);
        include(row.bbox, pair.bbox);
        row.count += pair.count;
        return quint32(m_last + 1);
    }

    // The pairs in order of first appearance.
    QList<MultiLppRow> pairs() const { return {m_pairs.begin(), m_pairs.end()}; }

private:
    struct Recent {
        quint64 key = 0;
        qsizetype row = -1;
    };
    static constexpr int kRecentBits = 6;

    // The row of a pair, added with `extent` if it is new; it is m_last then.
    MultiLppRow& rowOf(qint32 layer, qint32 purpose, const ObjBox& extent)
    {
        const quint64 key = (quint64(quint32(layer)) << 32) | quint32(purpose);
        if (m_last < 0 || key != m_lastKey) { // neighbours usually share their pair
            // Layouts use a handful of pairs in turn: a small table of the
            // pairs met lately answers before the hash. Its slot is the top
            // bits of a multiplicative hash of the pair, which keeps pairs
            // whose layer and purpose rise together apart.
            Recent& recent = m_recent[(key * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits)];
            if (recent.row < 0 || recent.key != key) {
                auto it = m_pairOf.constFind(key);
                if (it == m_pairOf.cend()) {
                    it = m_pairOf.insert(key, qsizetype(m_pairs.size()));
                    m_pairs.push_back({layer, purpose, extent, 0});
                }
                recent = {key, *it};
            }
            m_last = recent.row;
            m_lastKey = key;
        }
        return m_pairs[size_t(m_last)];
    }

    // A vector: the pair of every shape is written to, and an index into a
    // list checks the list's sharing first.
    std::vector<MultiLppRow> m_pairs;
    QHash<quint64, qsizetype> m_pairOf;
    Recent m_recent[1 << kRecentBits];
    quint64 m_lastKey = 0;
    qsizetype m_last = -1;
};

// The columns of a value per shape, sized for every shape, written through
// their own pointers: an index into a list that may be shared checks its
// sharing first.
struct RowColumns {
    quint32* pairRefs;
    quint8* kinds;
    char* boxes;
};

// The shapes a run of them takes, and how far its rows take room for: to its
// end, or to the list's for the run the others' rows are put onto.
struct RunRange {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype roomTo = 0;
};

// Net or pin 0 and the type codes of the unconnected shapes `begin` to
// `end` onto the connection columns.
void appendUnconnected(SubRows& rows, const quint8* kinds, qsizetype begin, qsizetype end)
{
    for (qsizetype i = begin; i < end; ++i) {
        rows.connRefs.append(0);
        rows.flags.append(quint16(shapeTypeCode(kinds[i]) & 0xF));
    }
}

// The connection columns of the shape just added as `row`. They are kept
// from the first connected shape on, filled in for the shapes before it: a
// design without connections has none.
void addConnection(SubRows& rows, const quint8* kinds, const RunRange& range, const WriteShapeRecord& s, qsizetype row)
{
    // Neither a net nor a pin: both indices negative, their sign bits both set.
    const bool connected = (s.netIndex & s.pinIndex) >= 0;
    if (!connected && rows.connectedCount == 0)
        return;
    if (rows.connectedCount == 0) {
        rows.connRefs.reserve(range.roomTo - range.begin);
        rows.flags.reserve(range.roomTo - range.begin);
        appendUnconnected(rows, kinds, range.begin, row);
    }
    const quint16 type = quint16(shapeTypeCode(s.kind) & 0xF);
    if (s.netIndex >= 0) {
        rows.connRefs.append(quint32(s.netIndex) + 1);
        rows.flags.append(type | 0x20);
    } else if (s.pinIndex >= 0) {
        rows.connRefs.append(quint32(s.pinIndex) + 1);
        rows.flags.append(type | 0x60);
    } else {
        rows.connRefs.append(0);
        rows.flags.append(type);
    }
    if (connected)
        ++rows.connectedCount;
}

// The rows of shape `row` of `range`; the columns of a value per shape are
// sized already.
void addRow(SubRows& rows, const RowColumns& columns, const RunRange& range, PairGrouper& pairs,
    const WriteShapeRecord& s, qsizetype row)
{
    // A point list is bounded once, for the extent and the design's box.
    const ObjBox pointBounds = hasPoints(s) ? boundsOf(s.points) : ObjBox{};
    const ObjBox extent = shapeExtent(s, pointBounds);
    columns.pairRefs[row] = pairs.add(s, extent);
    addDrawnExtent(rows, s, extent, pointBounds);
    // A kind past the last has no type code, sub-row or box: each is 0.
    columns.kinds[row] = s.kind;
    BoxColumn::put(columns.boxes, row, s.kind > WriteShapeKind::Donut ? ObjBox{} : extent);
    addSubRow(rows, s, range.roomTo - row);
    addConnection(rows, columns.kinds, range, s, row);
}

// One run of a list's shapes: its rows, its pairs numbered as it meets
// them, and its check of the shapes.
struct ShapeRun {
    RunRange range;
    SubRows* rows = nullptr;
    PairGrouper pairs;
    ShapeInputCheck check;

    // False where a shape cannot be stored (the run ends there).
    bool gather(const WriteShapeRecord* records, RowColumns columns, bool checked)
    {
        // Worked on in locals, moved back when done: the stores into the
        // columns might otherwise be taken to change the rows' and the run's
        // own fields, read again after each.
        const RunRange shapes = range;
        SubRows into = std::move(*rows);
        PairGrouper grouper;
        ShapeInputCheck checks = check;
        bool whole = true;
        for (qsizetype row = shapes.begin; row < shapes.end; ++row) {
            // A record and its points are fetched a few shapes ahead: the
            // work of a shape is too long for the processor to start on the
            // next one's memory while it waits for its own.
            if (row + kRecordsAhead < shapes.end) {
                const char* ahead = reinterpret_cast<const char*>(records + row + kRecordsAhead);
                for (std::size_t line = 0; line < sizeof(WriteShapeRecord); line += 64)
                    __builtin_prefetch(ahead + line);
            }
            if (row + kPointsAhead < shapes.end)
                __builtin_prefetch(records[row + kPointsAhead].points.constData());
            if (checked && !checks.take(row, records[row])) {
                whole = false;
                break;
            }
            addRow(into, columns, shapes, grouper, records[row], row);
        }
        *rows = std::move(into);
        pairs = std::move(grouper);
        check = checks;
        return whole;
    }
};

// The runs' pairs in order of first appearance over the whole list, with
// their extents and counts put together. A run that met its pairs in another
// order than the list has its shapes' pair references numbered anew.
QList<MultiLppRow> mergePairs(const ShapeRun* runs, int runCount, quint32* pairRefs)
{
    if (runCount == 1)
        return runs[0].pairs.pairs();
    PairGrouper merged;
    std::vector<quint32> renumbered[kMaxRuns]; // empty: numbered as merged
    for (int r = 0; r < runCount; ++r) {
        std::vector<quint32> numbers;
        bool same = true;
        for (const MultiLppRow& pair : runs[r].pairs.pairs()) {
            numbers.push_back(merged.add(pair));
            same = same && numbers.back() == numbers.size();
        }
        if (!same)
            renumbered[r] = std::move(numbers);
    }
    sideBySide(runCount, [&](int r) {
        const std::vector<quint32>& numbers = renumbered[r];
        if (numbers.empty())
            return;
        const RunRange& range = runs[r].range;
        for (qsizetype row = range.begin; row < range.end; ++row)
            pairRefs[row] = numbers[pairRefs[row] - 1];
    });
    return merged.pairs();
}

// The connection columns of the run after those of `into` onto them.
void appendConnections(SubRows& into, const SubRows& later, const quint8* kinds, const RunRange& range)
{
    if (!later.connected()) {
        appendUnconnected(into, kinds, range.begin, range.end);
        return;
    }
    into.connRefs.append(later.connRefs);
    into.flags.append(later.flags);
    into.connectedCount += later.connectedCount;
}

// The low bytes of `count` (at most four) values, the first lowest.
quint32 packLowBytes(const quint32* values, qsizetype count)
{
    quint32 word = 0;
    for (qsizetype i = 0; i < count; ++i)
        word |= (values[i] & 0xFF) << (8 * i);
    return word;
}

// The sub-table rows of the last four shapes (of all, when there are
// fewer), counted back from each sub-table's size: a table of four shapes or
// fewer stores these alone, and a longer one's carry is made of them.
struct LastSubRefs {
    quint32 refs[4] = {};
    qsizetype from = 0; // the shape of refs[0]
    qsizetype count = 0;
};

LastSubRefs lastSubRefs(const Rows& rows)
{
    LastSubRefs last;
    const qsizetype n = rows.kinds.size();
    last.count = std::min<qsizetype>(n, 4);
    last.from = n - last.count;
    std::array<qsizetype, kSubTables> rowsLeft = rows.subTableSizes();
    for (qsizetype shape = n - 1; shape >= last.from; --shape) {
        const SubTable table = subTableOf(rows.kinds[shape]);
        last.refs[shape - last.from] = table == NoSubTable ? 0 : quint32(rowsLeft[table]--);
    }
    return last;
}

// The split of the sub-table rows: the largest is a sub-table's size, and
// the last group lies among the last four shapes.
CarrySplit subRefSplit(const Rows& rows, const LastSubRefs& last)
{
    const std::array<qsizetype, kSubTables> sizes = rows.subTableSizes();
    const qsizetype largest = *std::max_element(sizes.begin(), sizes.end());
    return carrySplitOf(widthCodeOf(quint32(largest)), rows.kinds.size(),
        [&last](qsizetype shape) { return last.refs[shape - last.from]; });
}

// The carry splits of the sub-row and connection references, worked out once
// for the columns on both sides of each carry (a million references are a
// pass each).
struct RefSplits {
    CarrySplit subRefs;  // none when no shape has a sub-row
    CarrySplit connRefs; // none (no carry) when no shape is connected
    LastSubRefs lastSubRefs;
};

void writeSubRefColumn(ByteWriter& w, const Rows& rows, const RefSplits& splits)
{
    const qsizetype n = rows.kinds.size();
    w.u32(0xFFFFFFFFu);
    w.u32(kListMarker);
    if (n < 5) {
        const quint32* refs = splits.lastSubRefs.refs;
        const quint32* first = std::find_if(refs, refs + n, [](quint32 v) { return v != 0; });
        w.u32(first == refs + n ? 0 : *first);
        return;
    }
    const CarrySplit& split = splits.subRefs;
    w.u32(quint32(split.width));
    const quint8* kinds = rows.kinds.constData();
    SubRowCounter counter;
    // The values are asked for in shape order, which the counter follows.
    w.valuesOf(split.kept, split.width, [kinds, &counter](qsizetype shape) { return counter.next(kinds[shape]); });
}

// The owner column opens with the sub-row references that did not fit their
// own column, then holds the connection references of connected shapes (their
// last group opens the pair column).
void writeOwnerColumn(ByteWriter& w, const Rows& rows, bool connected, const RefSplits& splits)
{
    const qsizetype n = rows.kinds.size();
    if (!rows.hasSubRows() && !connected) {
        w.append(writetemplates::kShapeCol0x300Template);
        return;
    }
    if (n < 5)
        w.u32(packLowBytes(splits.lastSubRefs.refs, n));
    else
        w.u32(rows.hasSubRows() ? splits.subRefs.carry : 0);
    w.u32(kListMarker);
    if (connected) {
        const CarrySplit& split = splits.connRefs;
        w.u32(quint32(split.width));
        w.values(rows.connRefs, split.width, split.kept);
        return;
    }
    // Only a short table's references are looked through: a million would
    // be read for nothing.
    const quint32* refs = splits.lastSubRefs.refs;
    if (n < 5 && std::find(refs, refs + n, 0u) != refs + n
        && std::any_of(refs, refs + n, [](quint32 v) { return v != 0; }))
        w.u32(1);
}

void writeTypeColumn(ByteWriter& w, const Rows& rows, bool connected)
{
    const qsizetype n = rows.kinds.size();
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
    const qsizetype base = !rows.paths.empty() || !rows.texts.empty() ? 8 : 6;
    qsizetype entries;
    if (n < base - 3) {
        entries = base;
    } else if (n <= 258) {
        entries = (n - 3) / 4 * 4 + 10;
    } else {
        const qsizetype h = (n + 1) / 2;
        entries = 2 * h + 4 + (h % 4 == 0 || h % 4 == 3 ? 2 : 0);
    }
    // Filled in place: a call per entry costs more than the entry.
    char* entry = w.reserveTail(2 * entries);
    const qsizetype filled = std::min(n, entries);
    if (connected) {
        for (qsizetype j = 0; j < filled; ++j)
            qToLittleEndian(rows.flags[j], entry + 2 * j);
    } else {
        for (qsizetype j = 0; j < filled; ++j)
            qToLittleEndian(quint16(shapeTypeCode(rows.kinds[j])), entry + 2 * j);
    }
    std::memset(entry + 2 * filled, 0, size_t(2 * (entries - filled)));
    w.commitTail(2 * entries);
    w.append(writetemplates::kShapeCol0x103TailTemplate);
}

// The pair column opens with `connectionCarry`, the connection references
// the owner column left over. `after`: at most what follows the box column
// in the image (negative: unknown).
QList<PendingCol> pairAndBoxColumns(Rows& rows, qsizetype pairCount, quint32 connectionCarry, qint64 after)
{
    const qsizetype n = rows.pairRefs.size();
    if (pairCount >= 5) {
        PendingCol col{0x302, [&rows, n, connectionCarry, after](ByteWriter& w) {
                           w.u32(connectionCarry);
                           writePaddedSpillIndexCol(w, rows.pairRefs.constData(), n, false);
                           w.u32(kListMarker);
                           rows.boxes.writeTo(w, after);
                       }};
        col.subMemberIds = {0x304, 0x100};
        col.subMemberSizes = {16ull * quint64(n) + 4, 4};
        return {col};
    }
    PendingCol refs{0x302, [&rows, n, connectionCarry](ByteWriter& w) {
                        w.u32(connectionCarry);
                        w.u32(kListMarker);
                        w.u32(1);
                        // A byte per shape, all but the last group (of one
                        // to four) here.
                        if (n >= 5)
                            w.values(rows.pairRefs.constData(), 1, (n + 3) / 4 * 4 - 4);
                    }};
    PendingCol boxes{0x304, [&rows, n, after](ByteWriter& w) {
                         const qsizetype last = n ? (n - 1) % 4 + 1 : 0;
                         w.u32(packLowBytes(rows.pairRefs.constData() + n - last, last));
                         w.u32(kListMarker);
                         rows.boxes.writeTo(w, after);
                         if (n == 0)
                             w.u32(0);
                     },
        0x100, 4};
    return {refs, boxes};
}

} // namespace

GeneralShapes::GeneralShapes(const QList<WriteShapeRecord>& shapes, ShapeInputCheck* check, int runs)
    : m_rows(std::make_unique<Rows>())
{
    Rows& rows = *m_rows;
    const qsizetype count = shapes.size();
    rows.reserve(count);
    const RowColumns columns{rows.pairRefs.data(), rows.kinds.data(), rows.boxes.data()};
    // The first run's rows are the shapes' own, with room for the others'
    // rows put onto them.
    const int runCount = runsFor(count, runs);
    ShapeRun parts[kMaxRuns];
    SubRows laterRows[kMaxRuns - 1];
    for (int r = 0; r < runCount; ++r) {
        ShapeRun& run = parts[r];
        run.range = {runBegin(count, r, runCount), runBegin(count, r + 1, runCount), count};
        if (r > 0)
            run.range.roomTo = run.range.end;
        run.rows = r == 0 ? static_cast<SubRows*>(&rows) : &laterRows[r - 1];
        if (check)
            run.check = *check;
    }
    bool complete[kMaxRuns] = {};
    sideBySide(runCount,
        [&](int r) { complete[r] = parts[r].gather(shapes.constData(), columns, check != nullptr); });

    // The check's findings as one pass would make them: up to the first shape
    // that cannot be stored, where the rows are of no more use.
    if (check) {
        for (int r = 0; r < runCount; ++r) {
            const ShapeInputCheck& found = parts[r].check;
            if (check->firstDangling < 0)
                check->firstDangling = found.firstDangling;
            if (!complete[r]) {
                check->firstFaulty = found.firstFaulty;
                return;
            }
        }
    }
    rows.pairs = mergePairs(parts, runCount, columns.pairRefs);
    if (rows.pairs.isEmpty())
        rows.pairs.append(MultiLppRow{});
    const bool connected =
        std::any_of(parts, parts + runCount, [](const ShapeRun& run) { return run.rows->connected(); });
    if (connected && !rows.connected()) {
        rows.connRefs.reserve(count);
        rows.flags.reserve(count);
        appendUnconnected(rows, columns.kinds, 0, parts[0].range.end);
    }
    // The later runs' rows onto the first's in run order, a kind of rows (and
    // the connections) a thread: most of them are fresh memory to fill.
    for (int r = 1; r < runCount; ++r)
        rows.appendDrawn(*parts[r].rows);
    if (runCount > 1)
        sideBySide(SubRows::kRowKinds + 1, [&](int kind) {
            for (int r = 1; r < runCount; ++r) {
                if (kind < SubRows::kRowKinds)
                    rows.appendRows(kind, *parts[r].rows);
                else if (connected)
                    appendConnections(rows, *parts[r].rows, columns.kinds, parts[r].range);
            }
        });
}

GeneralShapes::~GeneralShapes() = default;

const std::vector<QStringView>& GeneralShapes::texts() const
{
    return m_rows->textStrings;
}

QByteArray GeneralShapes::lppHeaderTable() const
{
    return buildGeneralLppHeaderTable(m_rows->pairs, m_rows->connected());
}

QByteArray GeneralShapes::layerHeaderTable() const
{
    return buildGeneralLayerHeaderTable(m_rows->pairs, m_rows->connected());
}

std::optional<ObjBox> GeneralShapes::drawnBox() const
{
    if (!m_rows->anyDrawn)
        return std::nullopt;
    return m_rows->drawn;
}

qint64 GeneralShapes::packedPointBytes() const
{
    const Rows& rows = *m_rows;
    return rows.pathCentreLines.packedBytes() + rows.polygons.packedBytes() + rows.lines.packedBytes();
}

void GeneralShapes::writeShapeTable(ByteWriter& w, const quint64* textStringRefs, bool imageClosesAfter)
{
    Rows& rows = *m_rows;
    const bool connected = rows.connected();
    const LastSubRefs last = lastSubRefs(rows);
    const RefSplits splits{rows.hasSubRows() ? subRefSplit(rows, last) : CarrySplit{},
        connected ? carrySplit(rows.connRefs) : CarrySplit{}, last};
    QList<PendingCol> columns;
    if (rows.hasSubRows())
        columns.append({0x104, [&rows, &splits](ByteWriter& w) { writeSubRefColumn(w, rows, splits); }});
    else
        columns.append(fixedCol(0x104, writetemplates::kShapeCol0x104Template));
    columns.append(
        {0x300, [&rows, connected, &splits](ByteWriter& w) { writeOwnerColumn(w, rows, connected, splits); }});
    columns.append(pairAndBoxColumns(
        rows, rows.pairs.size(), splits.connRefs.carry, imageClosesAfter ? rows.bytesAfterBoxes() : -1));
    columns.append({0x103, [&rows, connected](ByteWriter& w) { writeTypeColumn(w, rows, connected); }});
    // The kit keeps the arcs before the other sub-tables.
    if (!rows.arcStarts.isEmpty())
        columns.append({0x306, [&rows](ByteWriter& w) {
                            writeArcSubTable(w, rows.arcEllipses, rows.arcStarts, rows.arcStops);
                        }});
    if (!rows.lines.isEmpty())
        columns.append({0x30A, [&rows](ByteWriter& w) { writeGeomSubTable(w, rows.lines); }});
    if (!rows.paths.empty())
        columns.append({0x30B, [&rows](ByteWriter& w) { writePathSubTable(w, rows.paths, rows.pathCentreLines); }});
    if (!rows.polygons.isEmpty())
        columns.append({0x30C, [&rows](ByteWriter& w) { writeGeomSubTable(w, rows.polygons); }});
    if (!rows.texts.empty())
        columns.append({0x30E, [&rows, textStringRefs](ByteWriter& w) {
                            writeTextSubTable(w, rows.texts, textStringRefs);
                        }});
    if (!rows.donutCentres.isEmpty())
        columns.append({0x307, [&rows](ByteWriter& w) {
                            writeDonutSubTable(w, rows.donutCentres, rows.donutHoles, rows.donutRadii);
                        }});
    // The kit keeps the number of text displays (none here) a word after
    // this column's offset.
    const bool polygonMark = !rows.polygons.isEmpty() && !connected;
    columns.append(fixedCol(0x305,
        (polygonMark ? QByteArray("\x64\0\0\0", 4) : writetemplates::kShapeCol0x305Template) + QByteArray(4, '\0')));

    const quint32 n = quint32(rows.pairRefs.size());
    writeNestedObjTable(w, n, columns, 34, allocatedRowsFor(n));
}

} // namespace oa
