// The layer-purpose header table (269) and the layer header table (270) of the
// general and multi-pair shape tables.

#include "oawritenested.h"
#include "oawriteshapecolumns.h"
#include "oawriteshapes.h"
#include "oawritetemplates.h"

#include <QHash>

namespace oa {

namespace {

using writetemplates::kLayerHeaderTblTemplate;
using writetemplates::kLppHeaderTblTemplate;

// Content of column 0x104 in all four tables built below.
const QByteArray kOpenCol = u32Bytes({0xFFFFFFFFu, kListMarker});

// The template is captured by reference and read only when the column is written, so callers must
// pass an object that outlives the column, not a temporary.
PendingCol flagArraysCol(quint32 count, const QByteArray& templateBytes, int at, int length, quint32 override)
{
    return {0x103, [count, &templateBytes, at, length, override](ByteWriter& w) {
                writeHeaderFlagArrays(w, count, templateBytes, at, length, override);
            }};
}

QList<quint32> repeated(quint32 value, qsizetype n)
{
    return QList<quint32>(n, value);
}

// Packed-form flag parameters: connected shapes change them for two to four pairs.
void flagParameters(qsizetype n, bool connected, quint32& count, quint32& override)
{
    // Unconnected shapes, and a connected single pair, keep the pair count and an override of 0.
    // The callers handle five or more pairs elsewhere, so the cases below end at four.
    count = quint32(n);
    override = 0;
    if (!connected)
        return;
    if (n == 2) {
        count = 1;
        override = 14;
    } else if (n == 3) {
        count = 3;
        override = 9;
    } else if (n == 4) {
        count = 3;
        override = 22;
    }
}

// Three parallel lists with one entry per pair, holding the values with their stored offsets
// already added.
struct PairLists {
    QList<quint32> layers;   // layer + 1
    QList<quint32> purposes; // purpose + 21
    QList<quint32> counts;   // shape count + 1
};

PairLists pairLists(const QList<MultiLppRow>& rows)
{
    PairLists l;
    for (const MultiLppRow& r : rows) {
        l.layers.append(quint32(r.layer) + 1);
        // The sum is unsigned and wraps, so a purpose of -1 is stored as 20.
        l.purposes.append(quint32(r.purpose) + 21);
        l.counts.append(quint32(r.count) + 1);
    }
    return l;
}

// The distinct layers of the pairs in order of first appearance, and each
// pair's position among them.
struct LayerList {
    QList<quint32> layers;     // layer + 1
    QList<quint32> pairCounts; // pairs on the layer + 1
    QList<quint32> positions;  // per pair, 0-based
};

// Pairs on layers 5, 7, 5 give layers {6, 8}, pairCounts {3, 2} and positions {0, 1, 0}. The hash
// maps a layer to its index in the first two lists, which therefore must grow together.
LayerList layerList(const QList<MultiLppRow>& rows)
{
    LayerList l;
    QHash<qint32, quint32> seen;
    for (const MultiLppRow& r : rows) {
        auto it = seen.constFind(r.layer);
        if (it == seen.cend()) {
            it = seen.insert(r.layer, quint32(l.layers.size()));
            l.layers.append(quint32(r.layer) + 1);
            // Starts at the plus one of the stored form; the increment below then counts the
            // current pair, so a layer with one pair ends at 2.
            l.pairCounts.append(1);
        }
        ++l.pairCounts[*it];
        l.positions.append(*it);
    }
    return l;
}

// Table for five or more pairs. All its lists go into one column, 0x300, and the members inside it
// are described by ids and sizes instead of columns of their own.
QByteArray buildSpillLppHeaderTable(const QList<MultiLppRow>& rows)
{
    const PairLists l = pairLists(rows);
    const QList<quint32> positions = layerList(rows).positions;
    const quint32 n = quint32(rows.size());
    PendingCol lists;
    lists.memberId = 0x300;
    // The lists are captured by value, the rows by reference; the rows belong to the caller and
    // last through the table writing below.
    lists.write = [l, positions, &rows](ByteWriter& w) {
        writePaddedSpillIndexCol(w, l.layers, true);
        writePaddedSpillIndexCol(w, l.purposes, false);
        writePaddedSpillIndexCol(w, l.counts, false);
        writePaddedSpillIndexCol(w, positions, false);
        w.u32(kListMarker);
        for (const MultiLppRow& r : rows)
            w.box(r.bbox);
    };
    lists.subMemberIds = {0x301, 0x302, 0x308, 0x309, 0x100};
    // Sizes match the ids above by position and follow the order of the writes, so a list added or
    // moved in the lambda needs the same change here. The layers come first, under 0x300 itself,
    // and have no entry. Boxes take a marker word and 16 bytes each: 100 bytes for 6 pairs.
    lists.subMemberSizes = {spillListSize(l.purposes), spillListSize(l.counts), spillListSize(positions),
        16ull * n + 4, 4};
    return writeNestedObjTable(n,
        {fixedCol(0x104, kOpenCol), lists,
            flagArraysCol(n, kLppHeaderTblTemplate, writetemplates::kLppHeaderFlagsSliceAt,
                writetemplates::kLppHeaderFlagsSliceLength, 0)},
        20, allocatedRowsFor(n));
}

// Has one row per distinct layer, not per pair: six pairs on two layers give two rows. The
// positions in the pair table's spill form count along these rows.
QByteArray buildSpillLayerHeaderTable(const QList<MultiLppRow>& rows)
{
    const LayerList l = layerList(rows);
    const quint32 u = quint32(l.layers.size());
    const QList<quint32> ones = repeated(1, u);
    PendingCol lists;
    lists.memberId = 0x300;
    lists.write = [l, ones, u](ByteWriter& w) {
        writePaddedSpillIndexCol(w, l.layers, true);
        for (int i = 0; i < 4; ++i)
            writePaddedSpillIndexCol(w, ones, false);
        writePaddedSpillIndexCol(w, l.pairCounts, false);
        for (int i = 0; i < 2; ++i)
            writePaddedSpillIndexCol(w, ones, false);
        // Three box lists, each with four sentinel words per layer in place of real coordinates.
        for (int i = 0; i < 3; ++i) {
            w.u32(kListMarker);
            writeSentinelWords(w, 4 * u);
        }
        w.u32(kListMarker);
    };
    // Lists of ones have equal length and so share one size; only the pair counts need their own,
    // since their values vary. With 3 layers a box list takes 16 x 3 + 4 = 52 bytes.
    const quint64 oneList = spillListSize(ones);
    const quint64 boxes = 16ull * u + 4;
    lists.subMemberIds = {0x301, 0x302, 0x303, 0x304, 0x30B, 0x30C, 0x30D, 0x30F, 0x310, 0x311, 0x314};
    lists.subMemberSizes = {oneList, oneList, oneList, oneList, spillListSize(l.pairCounts), oneList, oneList, boxes,
        boxes, boxes, 8};
    return writeNestedObjTable(u,
        {fixedCol(0x104, kOpenCol), lists, fixedCol(0x100, u32Bytes({0})),
            flagArraysCol(u, kLayerHeaderTblTemplate, writetemplates::kLayerHeaderFlagsSliceAt,
                writetemplates::kLayerHeaderFlagsSliceLength, 0)},
        29, u);
}

} // namespace

// The packed header tables keep their index lists in the carry layout: a
// list's values run on into the next column. Four or fewer small values fit
// the word that opens the next column; larger ones (layers of 255 and above)
// keep their first values in their own column. (A list written whole where a
// single word was due, or under a width word of 1, reads back shifted.)
QByteArray buildPackedLppHeaderTable(const QList<MultiLppRow>& rows, quint32 flagCount, quint32 flagOverride)
{
    const PairLists l = pairLists(rows);
    // Numbers run from 1, in step with the packed layer table, which keeps a row for each pair and
    // does not merge pairs on the same layer.
    QList<quint32> pairNumbers;
    for (qsizetype i = 0; i < rows.size(); ++i)
        pairNumbers.append(quint32(i + 1));
    QList<QByteArray> lists;
    // The chain yields one block per list, plus the word left over from the last one. That word
    // has to open the column right behind the lists, so the four list columns and the boxes must
    // stay adjacent and in this order.
    const quint32 carry = writeCarryChain(lists, {l.layers, l.purposes, l.counts, pairNumbers});
    PendingCol boxes{0x309, [&rows, carry](ByteWriter& w) {
                         w.u32(carry);
                         w.u32(kListMarker);
                         for (const MultiLppRow& r : rows)
                             w.box(r.bbox);
                     },
        0x100, 4};
    return writeNestedObjTable(quint32(rows.size()),
        {fixedCol(0x104, kOpenCol), fixedCol(0x300, lists[0]), fixedCol(0x301, lists[1]), fixedCol(0x302, lists[2]),
            fixedCol(0x308, lists[3]), boxes,
            flagArraysCol(flagCount, kLppHeaderTblTemplate, writetemplates::kLppHeaderFlagsSliceAt,
                writetemplates::kLppHeaderFlagsSliceLength, flagOverride)},
        20);
}

// Keeps one row per pair, even where pairs share a layer, so each row's stored pair count is 2:
// one pair plus one.
QByteArray buildPackedLayerHeaderTable(const QList<MultiLppRow>& rows, quint32 flagCount, quint32 flagOverride)
{
    const quint32 n = quint32(rows.size());
    const QList<quint32> ones = repeated(1, n);
    QList<QByteArray> lists;
    const quint32 carry =
        writeCarryChain(lists, {pairLists(rows).layers, ones, ones, ones, ones, repeated(2, n), ones, ones});
    // Matched by index with the eight lists given to the chain above; changing one side means
    // changing the other and the loop bound.
    const quint64 listIds[] = {0x300, 0x301, 0x302, 0x303, 0x304, 0x30B, 0x30C, 0x30D};
    QList<PendingCol> columns{fixedCol(0x104, kOpenCol)};
    for (int i = 0; i < 8; ++i)
        columns.append(fixedCol(listIds[i], lists[i]));
    // Three columns of empty boxes, the first opened by the last list's group.
    const quint32 heads[] = {carry, 0x80000000u, 0x80000000u};
    for (int i = 0; i < 3; ++i) {
        // Writes four words per box less one: as with the lists, the last word is the one opening
        // the next column, here 0x80000000. Two rows give 7 sentinel words. The count is unsigned,
        // so the table needs at least one row.
        columns.append({quint64(0x30F + i), [n, head = heads[i]](ByteWriter& w) {
                            w.u32(head);
                            w.u32(kListMarker);
                            writeSentinelWords(w, 4 * n - 1);
                        }});
    }
    // Its first word completes the third box column, just as the heads above complete the columns
    // before them.
    columns.append(fixedCol(0x314, u32Bytes({0x80000000u, kListMarker})));
    columns.append(fixedCol(0x100, u32Bytes({0})));
    columns.append(flagArraysCol(flagCount, kLayerHeaderTblTemplate, writetemplates::kLayerHeaderFlagsSliceAt,
        writetemplates::kLayerHeaderFlagsSliceLength, flagOverride));
    return writeNestedObjTable(n, columns, 29);
}

// Picks the layout by pair count. The limit of five equals the one in
// buildGeneralLayerHeaderTable(), so the same rows give both tables the same layout; changing only
// one would mix packed and spill forms.
QByteArray buildGeneralLppHeaderTable(const QList<MultiLppRow>& rows, bool connected)
{
    if (rows.size() >= 5)
        return buildSpillLppHeaderTable(rows);
    quint32 count, override;
    flagParameters(rows.size(), connected, count, override);
    return buildPackedLppHeaderTable(rows, count, override);
}

QByteArray buildGeneralLayerHeaderTable(const QList<MultiLppRow>& rows, bool connected)
{
    // The spill form takes no account of `connected`: its flag column is written with the row
    // count and an override of 0.
    if (rows.size() >= 5)
        return buildSpillLayerHeaderTable(rows);
    quint32 count, override;
    flagParameters(rows.size(), connected, count, override);
    return buildPackedLayerHeaderTable(rows, count, override);
}

} // namespace oa
