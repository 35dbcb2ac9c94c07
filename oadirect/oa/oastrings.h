#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace oa {

// The string table: (byte offset of the text in the string data, text), in
// ascending offset order.
using StringList = QList<std::pair<quint64, QString>>;

// The text stored exactly at `key`, or an empty text. Binary search: the list
// is sorted by key.
QString lookupString(const StringList& strings, quint64 key);

// Position of the first entry whose key is not below `key` (strings.size() when none).
qsizetype lowerBoundString(const StringList& strings, quint64 key);

} // namespace oa
