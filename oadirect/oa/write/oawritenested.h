#pragma once

// Object tables with a nested member table of contents: a leading word, the
// member TOC (ids, offsets, sizes), four count members, then one block per
// column. Table builders describe their columns; this lays them out.

#include "oawritebytes.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <utility>

namespace oa {

// One column of a nested object table.
struct PendingCol {
    using Writer = std::function<void(ByteWriter&)>;

    PendingCol() = default;
    PendingCol(quint64 id, Writer writer, quint64 tailId = 0, quint64 tailSize = 0)
        : memberId(id)
        , write(std::move(writer))
        , tailMemberId(tailId)
        , tailMemberSize(tailSize)
    {
    }

    quint64 memberId = 0;
    // Appends the column's bytes (main part first, then any tail or sub-members).
    Writer write;
    // A second member made of the column's last bytes; 0 = none.
    quint64 tailMemberId = 0;
    quint64 tailMemberSize = 0;
    // Further members that follow the main part; when given, the tail is ignored.
    QList<quint64> subMemberIds;
    QList<quint64> subMemberSizes;
};

// Shorthand for a column whose bytes are known already.
PendingCol fixedCol(quint64 memberId, QByteArray bytes);

// Lays out a nested object table. `tocCapacity` 0 = as many slots as entries;
// `allocatedRows` 0 = the smallest power of two >= 8 and >= rowCount;
// `alignmentBase` is where the table's first byte will land in its enclosing
// buffer (only mod 8 matters). `offsetBias` lays the table out as the kit
// does: the count words where their offsets point, a free-row word after
// them, and every column one word after its offset (stored 4 less).
QByteArray writeNestedObjTable(quint32 rowCount, const QList<PendingCol>& columns, quint32 tocCapacity = 0,
    quint32 allocatedRows = 0, quint32 alignmentBase = 0, bool offsetBias = false);
// The same table written straight onto the end of `w` (its alignment taken
// from there), so that a large table needs no buffer of its own.
void writeNestedObjTable(ByteWriter& w, quint32 rowCount, const QList<PendingCol>& columns, quint32 tocCapacity = 0,
    quint32 allocatedRows = 0, bool offsetBias = false);

} // namespace oa
