#pragma once

#include "oastrings.h"

#include <QByteArray>
#include <QString>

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

} // namespace oa
