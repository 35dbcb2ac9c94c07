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

// The text stored at `key`, else the text stored at key - 1 (references that
// point one byte into a text), else an empty text.
QString lookupStringAtOrBefore(const StringList& strings, quint64 key);

// Position of the first entry whose key is not below `key` (strings.size() when none).
qsizetype lowerBoundString(const StringList& strings, quint64 key);

// Stored text bytes as a QString without losing any byte: valid UTF-8 decodes
// as usual, and every byte that is not part of a valid sequence becomes the
// lone surrogate U+DC00 + byte (U+DC80..U+DCFF), which no valid UTF-8 text can
// produce. The dump prints those as \xHH.
QString decodeStoredText(const char* bytes, qsizetype length);

// The byte an undecodable-byte marker of decodeStoredText stands for, or -1.
inline int undecodableByte(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0xDC80 && u <= 0xDCFF ? int(u - 0xDC00) : -1;
}

} // namespace oa
