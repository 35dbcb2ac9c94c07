// Instance headers (one row per master), instances with their array, vector
// and vector-bit sub-tables, and vector instance definitions.

#include "oawritedesigntables.h"
#include "oawritenested.h"

#include <algorithm>

namespace oa {

namespace {

constexpr quint32 kInBlockStatus = 32;

// OpenAccess numbers instance kinds its own way.
quint16 subTypeCode(quint8 kind)
{
    switch (kind) {
    case WriteInstKind::Array: return 0;
    case WriteInstKind::Vector: return 2;
    case WriteInstKind::VectorBit: return 3;
    default: return 1;
    }
}

// Array counts are stored plus one; a count of 0 counts as 1.
quint32 storedCount(qint32 count)
{
    return quint32(count == 0 ? 1 : count) + 1;
}

PendingCol indexCol(quint64 id, const QList<quint32>& values)
{
    return {id, [&values](ByteWriter& w) { writeIndexArray(w, values); }};
}

// A sub-table nested in an instance-table column, laid out for where the
// column starts in the enclosing table.
PendingCol subTableCol(quint64 id, quint32 rows, QList<PendingCol> columns)
{
    return {id, [rows, columns = std::move(columns)](ByteWriter& w) {
                w.append(writeNestedObjTable(rows, columns, 0, 0, quint32(w.size() % 8), true));
            }};
}

// Instance flag words behind the header the kit gives them: a word, the
// number of words up to the entries (2), the entry width (2) and one more.
void writeInstFlagsCol(ByteWriter& w, const QList<quint16>& flags)
{
    w.u32(0);
    w.u32(2);
    w.u32(2);
    w.u32(2);
    for (quint16 f : flags)
        w.u16(f);
    w.align(4);
}

} // namespace

void writeVarMemTblI4(ByteWriter& w, const QList<qint32>& values)
{
    w.u32(kListMarker);
    for (qint32 v : values)
        w.i32(v);
}

QByteArray buildInstHeaderTable(const QList<quint32>& libRows, const QList<quint32>& cellRows,
    const QList<quint32>& viewRows, const QList<QList<quint32>>& termNameRefs,
    const QList<QList<quint32>>& termNameUses)
{
    const QList<quint32> libs = bias1QVec(libRows), cells = bias1QVec(cellRows), views = bias1QVec(viewRows);
    QList<PendingCol> cols{indexCol(1024, libs), indexCol(1025, cells), indexCol(1026, views)};
    // Terminal names as the kit keeps them: a count per header (plus one),
    // and per header with names two arrays, each behind its width word (1, 2
    // or 4 bytes per entry, the fewest that hold its values) and padded to
    // four bytes: per name one more than the instance terminals naming it
    // (the kit counts every use), then the name references.
    QList<quint32> counts;
    for (const QList<quint32>& names : termNameRefs)
        counts.append(quint32(names.size()) + 1);
    const bool anyNames = std::any_of(termNameRefs.begin(), termNameRefs.end(), [](const auto& n) { return !n.isEmpty(); });
    if (anyNames) {
        cols.append(indexCol(3840, counts));
        cols.append({1287, [&termNameRefs, &termNameUses](ByteWriter& w) {
                         auto writeArray = [&w](const QList<quint32>& values) {
                             const int width = widthCode(values);
                             w.u32(quint32(width));
                             w.values(values, width);
                             w.align(4);
                         };
                         for (qsizetype h = 0; h < termNameRefs.size(); ++h) {
                             const QList<quint32>& names = termNameRefs[h];
                             if (names.isEmpty())
                                 continue;
                             QList<quint32> uses = termNameUses.value(h);
                             uses.resize(names.size());
                             writeArray(bias1QVec(uses));
                             writeArray(names);
                         }
                     }});
    }
    QByteArray table = writeNestedObjTable(quint32(libs.size()), cols, 0, 0, 0, true);
    table.append(16, '\0');
    return table;
}

QByteArray buildInstTable(const QList<WriteInstRecord>& instances, const QList<quint32>& masterIndex,
    const QList<qint32>& nameRows, const QList<quint32>& vectorDefIndex, const QList<qint32>& firstInstTerms)
{
    const qsizetype n = instances.size();
    // The direct columns hold as many entries as the table allocates rows.
    qsizetype p = 8;
    while (p < n)
        p *= 2;
    QList<quint32> masters(p, 0), names(p, 0), status(p, 0), subRows(p, 0), firstInstTermRefs(p, 0);
    QList<ObjPoint> origins(p);
    QList<quint16> flags(p, 1);
    QList<qint32> dx(n, 0), dy(n, 0);
    QList<quint32> rows(n, 1), columns(n, 1);
    QList<quint32> vecDefs, vecLow, vecHigh, bitDefs, bitIndex;
    bool anyArray = false;
    for (qsizetype i = 0; i < n; ++i) {
        const WriteInstRecord& inst = instances[i];
        masters[i] = masterIndex[i] + 1;
        names[i] = nameRows[i] >= 0 ? 2 * quint32(nameRows[i]) + 1 : 0;
        origins[i] = inst.origin;
        status[i] = kInBlockStatus;
        firstInstTermRefs[i] = firstInstTerms.value(i, -1) + 1;
        switch (inst.kind) {
        case WriteInstKind::VectorBit:
            bitDefs.append(vectorDefIndex[i] + 1); // definitions are named by id, as in real files
            bitIndex.append(quint32(inst.bit) + 1); // bits are stored plus one
            subRows[i] = quint32(bitDefs.size());
            break;
        case WriteInstKind::Vector:
            vecDefs.append(vectorDefIndex[i] + 1);
            vecLow.append(quint32(inst.bitFrom) + 1);
            vecHigh.append(quint32(inst.bitTo) + 1);
            subRows[i] = quint32(vecDefs.size());
            break;
        case WriteInstKind::Array:
            // The array sub-table keeps a row per instance.
            anyArray = true;
            subRows[i] = quint32(i + 1);
            dx[i] = inst.dx;
            dy[i] = inst.dy;
            rows[i] = storedCount(inst.rows);
            columns[i] = storedCount(inst.columns);
            break;
        default: break;
        }
        flags[i] = quint16(subTypeCode(inst.kind) | ((quint32(inst.orientation) << 4) & 0xFF));
    }

    QList<PendingCol> cols{indexCol(768, masters),
        {769,
            [&origins](ByteWriter& w) {
                w.u32(kListMarker);
                for (const ObjPoint& o : origins)
                    w.point(o);
            }},
        indexCol(1031, names), {259, [&flags](ByteWriter& w) { writeInstFlagsCol(w, flags); }},
        indexCol(1024, status)};
    // Each instance's first instance terminal (row plus one, 0 none).
    if (std::any_of(firstInstTermRefs.begin(), firstInstTermRefs.end(), [](quint32 ref) { return ref != 0; }))
        cols.append(indexCol(1025, firstInstTermRefs));
    // Each row's sub-table row, plus one (0: none); without it readers fall
    // back to another member and lose an array's attributes.
    if (anyArray || !vecDefs.isEmpty() || !bitDefs.isEmpty())
        cols.append(indexCol(260, subRows));
    if (anyArray) {
        cols.append(subTableCol(1036, quint32(n),
            {{768, [&dx](ByteWriter& w) { writeVarMemTblI4(w, dx); }},
                {769, [&dy](ByteWriter& w) { writeVarMemTblI4(w, dy); }}, indexCol(770, rows),
                indexCol(771, columns)}));
    }
    if (!vecDefs.isEmpty())
        cols.append(subTableCol(1034, quint32(vecDefs.size()),
            {indexCol(768, vecDefs), indexCol(769, vecLow), indexCol(770, vecHigh)}));
    if (!bitDefs.isEmpty())
        cols.append(subTableCol(1035, quint32(bitDefs.size()), {indexCol(768, bitDefs), indexCol(769, bitIndex)}));
    return writeNestedObjTable(quint32(n), cols, 0, 0, 0, true);
}

QByteArray buildVectorInstDefTable(
    const QList<quint32>& nameEntries, const QList<quint32>& lowEntries, const QList<quint32>& highEntries)
{
    const quint32 d = quint32(nameEntries.size());
    return writeNestedObjTable(d, {indexCol(768, nameEntries), indexCol(769, lowEntries), indexCol(770, highEntries)},
        0, d, 0, true);
}

} // namespace oa
