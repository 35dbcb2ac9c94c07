// Properties: one row per property (name, owner, type) and one value
// sub-table per value type, nested in the property table's columns.
// Hierarchical properties have no value: their members are properties owned
// by them.

#include "oaerror.h"
#include "oawritedesigntables.h"
#include "oawritenested.h"

#include <map>

namespace oa {

namespace {

quint64 valueColumnOf(quint8 type)
{
    switch (type) {
    case WritePropType::Integer: return 774;
    case WritePropType::App: return 786;
    case WritePropType::Double: return 778;
    case WritePropType::Boolean: return 783;
    default: return 780; // strings, and any other type as a string
    }
}

// Application values as real files keep them: the offsets of the values in a
// heap (from 1; 0 for no bytes) as an index array, their lengths (bytes + 1)
// with their own width word, then the heap: its allocated size (a power of
// two from 64), the bytes used, where the last value starts, two zero words,
// the values back to back, padding to 4 and a closing word 100.
void writeAppHeap(ByteWriter& w, const QList<WritePropRecord>& props, const QList<qsizetype>& rows)
{
    QList<quint32> offsets, lengths;
    offsets.reserve(rows.size());
    lengths.reserve(rows.size());
    QByteArray heap;
    quint32 last = 0;
    for (qsizetype r : rows) {
        const QByteArray& bytes = props[r].appValue;
        if (bytes.isEmpty()) {
            offsets.append(0);
            lengths.append(0);
            continue;
        }
        if (quint64(heap.size()) + quint64(bytes.size()) >= 0x80000000u)
            throw OaError(QStringLiteral("application values of more than 2 GiB cannot be written"));
        last = quint32(heap.size());
        offsets.append(last + 1);
        lengths.append(quint32(bytes.size()) + 1);
        heap.append(bytes);
    }
    writeIndexArray(w, offsets);
    const int lengthWidth = widthCode(lengths);
    w.u32(quint32(lengthWidth));
    w.values(lengths, lengthWidth);
    w.align(4);
    quint32 allocated = 64;
    while (allocated < quint32(heap.size()))
        allocated *= 2;
    for (quint32 word : {allocated, quint32(heap.size()), last, 0u, 0u})
        w.u32(word);
    w.append(heap);
    w.align(4);
    w.u32(100);
}

// The values of one type group as column 768 of its sub-table.
void writeGroupValues(ByteWriter& w, quint8 type, const QList<WritePropRecord>& props, const QList<qsizetype>& rows,
    const QList<quint32>& valueRefs)
{
    switch (type) {
    case WritePropType::Integer:
        w.u32(kListMarker);
        for (qsizetype r : rows)
            w.i32(props[r].intValue);
        break;
    case WritePropType::Double:
        w.u32(kListMarker);
        for (qsizetype r : rows)
            w.f64(props[r].doubleValue);
        break;
    case WritePropType::Boolean: {
        w.u32(kListMarker);
        w.u32(1);
        quint8 bits = 0;
        for (qsizetype j = 0; j < rows.size(); ++j) {
            if (props[rows[j]].boolValue)
                bits |= quint8(1u << (j % 8));
            if (j % 8 == 7) {
                w.u8(bits);
                bits = 0;
            }
        }
        if (rows.size() % 8)
            w.u8(bits);
        break;
    }
    default: {
        QList<quint32> refs;
        refs.reserve(rows.size());
        for (qsizetype r : rows)
            refs.append(valueRefs[r] + 1);
        writeIndexArray(w, refs);
        break;
    }
    }
    w.align(4);
}

} // namespace

QByteArray buildPropTable(
    const QList<WritePropRecord>& props, const QList<quint32>& nameRefs, const QList<quint32>& valueRefs)
{
    const qsizetype n = props.size();
    QList<quint32> names, owners, ownerTypes, groupRows;
    QList<quint16> flags;
    names.reserve(n);
    owners.reserve(n);
    ownerTypes.reserve(n);
    groupRows.reserve(n);
    flags.reserve(n);
    // Groups by value column, in a fixed order (readers find the columns by id).
    std::map<quint64, std::pair<quint8, QList<qsizetype>>> groups;
    for (qsizetype i = 0; i < n; ++i) {
        const WritePropRecord& p = props[i];
        names.append(nameRefs[i] + 1);
        // The owner's 1-based position is its stored reference (row + 1) as
        // it stands: adding one more put a property on the next object.
        owners.append(p.ownerIndex >= 0 ? quint32(p.ownerIndex) : 0);
        ownerTypes.append(quint32(p.ownerKind) + 1);
        flags.append(p.valueType & 0x0F);
        if (p.valueType == WritePropType::Hier) {
            groupRows.append(0); // no value row, as real files store them
            continue;
        }
        auto& group = groups[valueColumnOf(p.valueType)];
        group.first = p.valueType;
        group.second.append(i);
        groupRows.append(quint32(group.second.size()));
    }
    auto indexCol = [](quint64 id, const QList<quint32>& values) {
        return PendingCol(id, [&values](ByteWriter& w) { writeIndexArray(w, values); });
    };
    QList<PendingCol> columns{indexCol(768, names), indexCol(769, owners), indexCol(770, ownerTypes),
        indexCol(260, groupRows), {259, [&flags](ByteWriter& w) { writeFlagsDataTbl(w, flags); }}};
    for (const auto& [column, group] : groups) {
        columns.append({column, [&, type = group.first, &rows = group.second](ByteWriter& w) {
                            // Every value sub-table holds its values in 768;
                            // application values there hold their type names
                            // and keep their bytes in 769.
                            QList<PendingCol> values{{768, [&](ByteWriter& inner) {
                                writeGroupValues(inner, type, props, rows, valueRefs);
                            }}};
                            if (type == WritePropType::App)
                                values.append({769, [&](ByteWriter& inner) { writeAppHeap(inner, props, rows); }});
                            const quint32 g = quint32(rows.size());
                            w.append(writeNestedObjTable(g, values, 0, g, quint32(w.size() % 8), true));
                        }});
    }
    return writeNestedObjTable(quint32(n), columns, 0, quint32(n), 0, true);
}

} // namespace oa
