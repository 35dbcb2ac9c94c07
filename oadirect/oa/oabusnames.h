#pragma once

#include "bytereader.h"
#include "oanestedtable.h"
#include "oastrings.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace oa {

// Kinds of a design name-table slot (member 256 of the name table).
enum class NameKind : quint8 { Plain = 1, BusBit = 2, Bus = 3 };

// Composes the bus-bit name ("D<2>") or bus name ("D<3:0>") that a name-table
// slot of kind `kind` keeps in the packed names (the used bytes of member 258
// of the name table); `entry` is the slot's name-table entry, the 1-based
// offset of its record there. Empty when the record is absent, does not
// parse, or holds what the files never showed (a step other than 1, a name
// that is no string key, a key without text).
QString composeBusName(const QByteArray& packed, quint32 entry, NameKind kind, const StringList& strings);

// What a design name table keeps beside its entries (member 257): a kind
// byte per slot (member 256, behind a marker word) and the packed bus names
// (member 258: a capacity word, the used byte count, 12 bytes, the bytes).
// Both decoders read names through it.
class NameTableKinds {
public:
    // Reads both members of the name table [start, end) whose nested table
    // of contents is `toc`, for `slotCount` slots; leaves them empty where absent.
    void read(const ByteReader& reader, qint64 start, qint64 end, const NestedToc& toc, qsizetype slotCount);
    // The name of a slot that is no plain name: its bus or bus-bit name, or
    // empty for the other kinds; nothing for a plain slot or one without a
    // kind, which the caller names from its entry.
    // Inline for the plain slots that most names are: every instance asks.
    std::optional<QString> nonPlainName(quint32 slot, quint32 entry, const StringList& strings) const
    {
        if (isPlain(slot))
            return std::nullopt;
        return otherKindName(NameKind(quint8(m_kinds[slot])), entry, strings);
    }

    // Whether the caller names `slot` from its entry: a plain slot or one without a kind.
    bool isPlain(quint32 slot) const
    {
        return slot >= quint32(m_kinds.size()) || NameKind(quint8(m_kinds[slot])) == NameKind::Plain;
    }

private:
    QString otherKindName(NameKind kind, quint32 entry, const StringList& strings) const;

    QByteArray m_kinds;
    QByteArray m_packed;
};

} // namespace oa
