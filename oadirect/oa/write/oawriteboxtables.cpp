// The compact shape tables of layouts made only of unconnected boxes and
// ellipses: on one layer-purpose pair (patched stored header tables) or on two
// to four pairs (built header tables).

#include "oahugepages.h"
#include "oawritenested.h"
#include "oawriteshapes.h"
#include "oawritesidebyside.h"
#include "oawritetemplates.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace oa {

namespace {

// How often a run looks whether one before it has ended the list already.
constexpr qsizetype kShapesBetweenLooks = 4096;

// The stored type of a shape that takes the compact tables, else 0.
char compactType(const WriteShapeRecord& s)
{
    if (s.netIndex >= 0 || s.pinIndex >= 0)
        return 0;
    return s.kind == WriteShapeKind::Box ? CompactBoxes::kBoxType
        : s.kind == WriteShapeKind::Ellipse ? CompactBoxes::kEllipseType
                                            : 0;
}

// Lowers `earliest` to `at`, where that is lower.
void lowerTo(std::atomic<qsizetype>& earliest, qsizetype at)
{
    qsizetype seen = earliest.load(std::memory_order_relaxed);
    while (at < seen && !earliest.compare_exchange_weak(seen, at, std::memory_order_relaxed)) {
    }
}

} // namespace

MultiLppRow* BoxPairs::rowOf(qint32 layer, qint32 purpose, const ObjBox& box)
{
    const MultiLppRow& recent = rows[last];
    if (recent.layer != layer || recent.purpose != purpose || count == 0) {
        const int i = indexOf(layer, purpose);
        if (i == count) {
            if (count == kMax)
                return nullptr;
            rows[count++] = {layer, purpose, box, 0};
        }
        last = i;
    }
    return rows + last;
}

int BoxPairs::take(qint32 layer, qint32 purpose, const ObjBox& box)
{
    MultiLppRow* pair = rowOf(layer, purpose, box);
    if (!pair)
        return 0;
    pair->bbox = unite(pair->bbox, box);
    ++pair->count;
    return last + 1;
}

int BoxPairs::take(const MultiLppRow& row)
{
    MultiLppRow* pair = rowOf(row.layer, row.purpose, row.bbox);
    if (!pair)
        return 0;
    pair->bbox = unite(pair->bbox, row.bbox);
    pair->count += row.count;
    return last + 1;
}

// Where the boxes are stored, box `i` at place `i` of each column.
struct CompactBoxes::Columns {
    char* coordinates;
    char* types;
    char* pairIndexes;

    void put(qsizetype i, const ObjBox& box, char type, int pair) const
    {
        char* c = coordinates + 16 * i;
        qToLittleEndian(box.x1, c);
        qToLittleEndian(box.y1, c + 4);
        qToLittleEndian(box.x2, c + 8);
        qToLittleEndian(box.y2, c + 12);
        types[i] = type;
        pairIndexes[i] = char(pair);
    }
};

// One run of a list's shapes, gathered on one thread into the columns at the
// shapes' own places. It numbers the pairs it meets itself: the runs' pairs
// are merged in run order afterwards, which keeps the order of first use.
class CompactBoxes::Run {
public:
    qsizetype begin = 0;
    qsizetype end = 0;
    // The first shape not gathered: `end`, or one that does not qualify
    // (or, once a run before it has ended the list, where it stopped looking).
    qsizetype stop = 0;
    bool faulty = false; // `stop` cannot be stored (when checked)
    BoxPairs pairs;

    // `earliest`: the first shape of the list that ends it, as far as the
    // runs have found.
    void gather(const WriteShapeRecord* shapes, bool checked, const Columns& columns,
        std::atomic<qsizetype>& earliest)
    {
        qsizetype i = begin;
        while (i < end && earliest.load(std::memory_order_relaxed) >= begin) {
            for (const qsizetype look = std::min(end, i + kShapesBetweenLooks); i < look; ++i) {
                if (!take(i, shapes[i], checked, columns)) {
                    stop = i;
                    lowerTo(earliest, i);
                    return;
                }
            }
        }
        stop = i;
    }

private:
    // False for a shape that ends the list.
    bool take(qsizetype i, const WriteShapeRecord& s, bool checked, const Columns& columns)
    {
        if (checked && shapeFault(s) != ShapeFault::None) {
            faulty = true;
            return false;
        }
        const char type = compactType(s);
        const int pair = type != 0 ? pairs.take(s.layer, s.purpose, s.bbox) : 0;
        if (pair == 0)
            return false;
        columns.put(i, s.bbox, type, pair);
        return true;
    }
};

CompactBoxes::CompactBoxes(qsizetype expected)
    : m_expected(expected)
{
}

CompactBoxes CompactBoxes::of(const QList<WriteShapeRecord>& shapes, ShapeInputCheck* check, int runs)
{
    CompactBoxes boxes(shapes.size());
    const qsizetype n = shapes.size();
    if (n == 0)
        return boxes;
    // A list that does not begin with a box costs no room.
    if (check && shapeFault(shapes.front()) != ShapeFault::None) {
        check->firstFaulty = 0;
        boxes.refuse();
        return boxes;
    }
    if (compactType(shapes.front()) == 0) {
        boxes.refuse();
        return boxes;
    }

    const int count = runsFor(n, runs);
    boxes.grow();
    const Columns columns = boxes.columns();
    Run parts[kMaxRuns];
    for (int r = 0; r < count; ++r) {
        parts[r].begin = runBegin(n, r, count);
        parts[r].end = runBegin(n, r + 1, count);
    }
    std::atomic<qsizetype> earliest{n};
    sideBySide(count, [&](int r) { parts[r].gather(shapes.constData(), check != nullptr, columns, earliest); });

    // The runs' pairs in run order, up to the first shape that ends the list:
    // one that does not qualify, or the first box on a fifth pair.
    int pairOf[kMaxRuns][BoxPairs::kMax];
    BoxPairs& pairs = boxes.m_pairs;
    for (int r = 0; r < count; ++r) {
        const Run& run = parts[r];
        for (int k = 0; k < run.pairs.count; ++k) {
            const int pair = pairs.take(run.pairs.rows[k]);
            if (pair == 0) {
                boxes.refuse();
                return boxes;
            }
            pairOf[r][k] = pair - 1;
        }
        if (run.stop < run.end) {
            if (run.faulty && check)
                check->firstFaulty = run.stop;
            boxes.refuse();
            return boxes;
        }
    }
    // A run that met its pairs in another order numbered them otherwise.
    for (int r = 0; r < count; ++r) {
        const Run& run = parts[r];
        bool renumbered = false;
        for (int k = 0; k < run.pairs.count; ++k)
            renumbered = renumbered || pairOf[r][k] != k;
        if (renumbered)
            for (qsizetype i = run.begin; i < run.end; ++i)
                columns.pairIndexes[i] = char(pairOf[r][columns.pairIndexes[i] - 1] + 1);
    }
    boxes.m_size = n;
    pairs.last = columns.pairIndexes[n - 1] - 1;
    return boxes;
}

bool CompactBoxes::add(const WriteShapeRecord& s)
{
    if (!m_qualifies)
        return false;
    const char type = compactType(s);
    return type != 0 ? add(s.layer, s.purpose, s.bbox, type) : refuse();
}

bool CompactBoxes::add(qint32 layer, qint32 purpose, const ObjBox& box, char type)
{
    if (!m_qualifies)
        return false;
    const int pair = m_pairs.take(layer, purpose, box);
    if (pair == 0)
        return refuse();
    if (m_size == m_capacity)
        grow();
    columns().put(m_size, box, type, pair);
    ++m_size;
    return true;
}

bool CompactBoxes::refuse()
{
    m_qualifies = false;
    m_coordinates = {};
    m_headroom = 0;
    m_types = {};
    m_pairIndexes = {};
    m_size = m_capacity = 0;
    return false;
}

void CompactBoxes::grow()
{
    // The columns are filled in place: a call per byte would cost more than
    // the record it is read from.
    m_capacity = std::max<qsizetype>({m_expected, 2 * m_capacity, 64});
    // Ahead of the coordinates an image holds its fixed sections and a byte
    // per box (the pair indexes), after them two bytes per box (the types).
    if (m_coordinates.isEmpty())
        m_headroom = kImageFrameBytes + m_capacity;
    m_coordinates.resize(m_headroom + 16 * m_capacity + kImageFrameBytes + 2 * m_capacity);
    adviseHugePages(m_coordinates.data(), std::size_t(m_coordinates.size()));
    m_types.resize(m_capacity);
    m_pairIndexes.resize(m_capacity);
}

CompactBoxes::Columns CompactBoxes::columns()
{
    return {m_coordinates.data() + m_headroom, m_types.data(), m_pairIndexes.data()};
}

QByteArray CompactBoxes::takeCoordinateBuffer()
{
    return std::exchange(m_coordinates, {});
}

namespace {

// `owned`, when given, is `boxes`, whose coordinate buffer the image may take.
void writeBoxShapeTable(ByteWriter& w, const CompactBoxes& boxes, CompactBoxes* owned)
{
    // The pair indexes are one run of bytes, four to a word, split between
    // two columns: the last group's word opens the coordinate column.
    const qsizetype n = boxes.size();
    const qsizetype lastGroup = (n - 1) % 4 + 1;
    const QByteArrayView pairIndexes = boxes.pairIndexes();
    PendingCol indexes{0x302, [&pairIndexes, n, lastGroup](ByteWriter& w) {
                           w.u32(0);
                           w.u32(kListMarker);
                           w.u32(1);
                           w.append(pairIndexes.first(n - lastGroup));
                       }};
    PendingCol coords{0x304, [&](ByteWriter& w) {
                          w.append(pairIndexes.sliced(n - lastGroup));
                          w.zeros(4 - lastGroup);
                          w.u32(kListMarker);
                          const qint64 length = boxes.coordinates().size();
                          if (owned && length > 0 && owned->headroom() >= w.size())
                              w.continueIn(owned->takeCoordinateBuffer(), owned->headroom(), length);
                          else
                              w.append(boxes.coordinates());
                      },
        0x100, 4};
    const QByteArrayView kinds = boxes.types();
    PendingCol types{0x103, [&kinds, n](ByteWriter& w) {
                         const qint64 half = (n + 1) / 2;
                         w.u32(quint32(n + 4));
                         w.u32(quint32(4 * half + 12));
                         w.u32(1);
                         w.u32(2);
                         const qint64 entries = 2 * half + 6 - ((n + 1) & 4 ? 2 : 0);
                         // Filled in place: a call per entry costs more than the entry.
                         char* entry = w.reserveTail(2 * entries);
                         for (qint64 i = 0; i < entries; ++i, entry += 2)
                             qToLittleEndian(quint16(i < n ? quint8(kinds[i]) : 0), entry);
                         w.commitTail(2 * entries);
                         w.append(writetemplates::kShapeCol0x103TailTemplate);
                     }};
    writeNestedObjTable(w, quint32(n),
        {fixedCol(0x104, writetemplates::kShapeCol0x104Template), fixedCol(0x300, writetemplates::kShapeCol0x300Template),
            indexes, coords, types, fixedCol(0x305, writetemplates::kShapeCol0x305Template)},
        34);
}

} // namespace

void writeBoxShapeTable(ByteWriter& w, const CompactBoxes& boxes)
{
    writeBoxShapeTable(w, boxes, nullptr);
}

void writeBoxShapeTable(ByteWriter& w, CompactBoxes&& boxes)
{
    writeBoxShapeTable(w, boxes, &boxes);
}

ShapeTables buildShapeHeaderTables(const MultiLppRow& pair)
{
    const quint32 layer = quint32(pair.layer);
    const quint32 purpose = quint32(pair.purpose);
    const ObjBox& all = pair.bbox;
    const quint32 count = quint32(pair.count) + 1;
    const int width = widthCodeOf(count);

    // The width words ahead of the layer and purpose values (at 532 and 544)
    // follow them: the stored 1 would read a layer or purpose code above 255
    // one byte at a time.
    ByteWriter lpp(writetemplates::kLppHeaderTblTemplate);
    const quint32 purposeCode = purpose ? purpose + 21 : 0;
    lpp.patch32(532, quint32(widthCodeOf(layer + 1)));
    lpp.patch32(536, layer + 1);
    lpp.patch32(544, quint32(widthCodeOf(purposeCode)));
    lpp.patch32(548, purposeCode);
    lpp.patch32(556, quint32(width));
    // The count at its width; a 4-byte count keeps all its bits.
    lpp.patch32(560, width == 2 ? (count & 0xFFFF) : count);
    lpp.patch32(580, quint32(all.x1));
    lpp.patch32(584, quint32(all.y1));
    lpp.patch32(588, quint32(all.x2));
    lpp.patch32(592, quint32(all.y2));

    ByteWriter layers(writetemplates::kLayerHeaderTblTemplate);
    layers.patch32(748, quint32(widthCodeOf(layer + 1)));
    layers.patch32(752, layer + 1);

    return {lpp.take(), layers.take(), QByteArray()};
}

ShapeTables buildMultiLppHeaderTables(const QList<MultiLppRow>& pairs)
{
    const quint32 g = quint32(pairs.size());
    return {buildPackedLppHeaderTable(pairs, g, 0), buildPackedLayerHeaderTable(pairs, g, 0), QByteArray()};
}

} // namespace oa
