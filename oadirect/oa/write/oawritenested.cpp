#include "oawritenested.h"

namespace oa {

namespace {

constexpr quint32 kNoFreeRow = 0xFFFFFFFFu;
// The leading word and the contents' head (data offset, capacity, count).
constexpr qint64 kContentsReserve = 20;

struct Entry {
    quint64 id;
    quint64 offset; // where the member's bytes start in the table
    quint64 size;
    bool count = false; // one of the four count words
};

quint32 entryCount(const QList<PendingCol>& columns)
{
    quint32 n = 4;
    for (const PendingCol& c : columns)
        n += !c.subMemberIds.isEmpty() ? 1 + quint32(c.subMemberIds.size()) : c.tailMemberId ? 2 : 1;
    return n;
}

} // namespace

PendingCol fixedCol(quint64 memberId, QByteArray bytes)
{
    return {memberId, [bytes = std::move(bytes)](ByteWriter& w) { w.append(bytes); }};
}

namespace {

// The table at the end of `w`, whose first byte lies at `alignmentBase`
// (mod 8) in its enclosing buffer; offsets count from the table's start.
void writeNestedObjTableAt(ByteWriter& w, quint32 rowCount, const QList<PendingCol>& columns, quint32 tocCapacity,
    quint32 allocatedRows, quint32 alignmentBase, bool offsetBias)
{
    const qint64 table = w.size();
    w.u32(4);
    w.zeros((8 - (alignmentBase + 4) % 8) % 8);
    const qint64 dataOffsetAt = w.size();
    w.u64(0);

    const quint32 n = entryCount(columns);
    const quint32 capacity = tocCapacity ? tocCapacity : n;
    w.u32(capacity);
    w.u32(n);
    const qint64 idsAt = w.size();
    w.zeros(qint64(n) * 24);
    // The kit puts the data of a table with free slots in its contents 20 +
    // 24 x capacity bytes from the table's start, whether the contents needed
    // padding or not.
    if (capacity > n)
        w.zeros(table + kContentsReserve + 24 * qint64(capacity) - w.size());
    w.patch64(dataOffsetAt, quint64(w.size() - table));

    quint64 allocated = allocatedRows;
    if (!allocated) {
        allocated = 8;
        while (allocated < rowCount)
            allocated *= 2;
    }

    // With the bias (the kit's layout), the count words stay where their
    // offsets point and every column starts one word after its offset; the
    // word between the counts and the first column heads the free rows (none).
    const quint64 bias = offsetBias ? 4 : 0;
    QList<Entry> entries;
    entries.reserve(n);
    const quint32 counts[4] = {0, quint32(allocated), rowCount, 0};
    for (quint64 i = 0; i < 4; ++i) {
        entries.append({i + 1, quint64(w.size() - table), 4, true});
        w.u32(counts[i]);
    }
    if (offsetBias)
        w.u32(kNoFreeRow);

    for (const PendingCol& c : columns) {
        const quint64 start = quint64(w.size() - table);
        c.write(w);
        w.align(4);
        const quint64 length = quint64(w.size() - table) - start;
        if (!c.subMemberIds.isEmpty()) {
            quint64 subTotal = 0;
            for (quint64 s : c.subMemberSizes)
                subTotal += s;
            quint64 at = start + length - subTotal;
            entries.append({c.memberId, start, length - subTotal});
            for (qsizetype i = 0; i < c.subMemberIds.size(); ++i) {
                entries.append({c.subMemberIds[i], at, c.subMemberSizes[i]});
                at += c.subMemberSizes[i];
            }
        } else if (c.tailMemberId) {
            entries.append({c.memberId, start, length - c.tailMemberSize});
            entries.append({c.tailMemberId, start + length - c.tailMemberSize, c.tailMemberSize});
        } else {
            entries.append({c.memberId, start, length});
        }
    }

    for (qsizetype i = 0; i < entries.size(); ++i) {
        w.patch64(idsAt + 8 * i, entries[i].id);
        w.patch64(idsAt + 8 * (n + i), entries[i].offset - (entries[i].count ? 0 : bias));
        w.patch64(idsAt + 8 * (2 * n + i), entries[i].size);
    }
}

} // namespace

QByteArray writeNestedObjTable(quint32 rowCount, const QList<PendingCol>& columns, quint32 tocCapacity,
    quint32 allocatedRows, quint32 alignmentBase, bool offsetBias)
{
    ByteWriter w;
    writeNestedObjTableAt(w, rowCount, columns, tocCapacity, allocatedRows, alignmentBase, offsetBias);
    return w.take();
}

void writeNestedObjTable(ByteWriter& w, quint32 rowCount, const QList<PendingCol>& columns, quint32 tocCapacity,
    quint32 allocatedRows, bool offsetBias)
{
    writeNestedObjTableAt(w, rowCount, columns, tocCapacity, allocatedRows, quint32(w.size() % 8), offsetBias);
}

} // namespace oa
