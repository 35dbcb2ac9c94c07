#pragma once

#include <QList>
#include <QString>

#include <utility>
#include <vector>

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

// A string table for many look-ups, as the decoders make them (a name per
// instance, a text per shape). The search probes the keys alone, 8 bytes
// each instead of a 32-byte entry, and starts from the last result: names
// are mostly stored in the order their rows were made, so a look-up then
// takes a probe or two. The keys are gathered at the first look-up.
class StringLookup {
public:
    StringLookup() = default;
    explicit StringLookup(const StringList& strings) : m_strings(strings) {}
    // As lookupStringAtOrBefore.
    QString atOrBefore(quint64 key) const;
    // As lookupString: the text stored exactly at `key`, or an empty text.
    QString exactly(quint64 key) const;

private:
    void gatherKeys() const;
    std::size_t lowerBound(quint64 key) const;

    StringList m_strings;
    mutable std::vector<quint64> m_keys;
    mutable std::size_t m_last = 0; // the last lower bound found
};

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
