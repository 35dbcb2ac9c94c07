#include "oastrings.h"

#include <QByteArrayView>

#include <algorithm>

namespace oa {

qsizetype lowerBoundString(const StringList& strings, quint64 key)
{
    const auto it = std::lower_bound(strings.cbegin(), strings.cend(), key,
        [](const std::pair<quint64, QString>& entry, quint64 k) { return entry.first < k; });
    return it - strings.cbegin();
}

// The text at `key` or key - 1, given the lower bound `i` of `key`.
static QString atOrBeforeBound(const StringList& strings, qsizetype i, quint64 key)
{
    if (i < strings.size() && strings[i].first == key)
        return strings[i].second;
    return key != 0 && i > 0 && strings[i - 1].first == key - 1 ? strings[i - 1].second : QString();
}

QString lookupStringAtOrBefore(const StringList& strings, quint64 key)
{
    return atOrBeforeBound(strings, lowerBoundString(strings, key), key);
}

std::size_t StringLookup::lowerBound(quint64 key) const
{
    const std::size_t n = m_keys.size();
    std::size_t low = 0;
    std::size_t high = std::min(n, m_last + 1);
    if (m_last < n && m_keys[m_last] < key) {
        // Past the last result: gallop forward until a key is not below `key`.
        std::size_t step = 1;
        while (m_last + step < n && m_keys[m_last + step] < key)
            step *= 2;
        low = m_last + step / 2 + 1;
        high = std::min(n, m_last + step + 1);
    }
    m_last = std::size_t(std::lower_bound(m_keys.cbegin() + low, m_keys.cbegin() + high, key) - m_keys.cbegin());
    return m_last;
}

void StringLookup::gatherKeys() const
{
    if (m_keys.empty() && !m_strings.isEmpty()) {
        m_keys.reserve(std::size_t(m_strings.size()));
        for (const auto& entry : m_strings)
            m_keys.push_back(entry.first);
    }
}

QString StringLookup::atOrBefore(quint64 key) const
{
    gatherKeys();
    return atOrBeforeBound(m_strings, qsizetype(lowerBound(key)), key);
}

QString StringLookup::exactly(quint64 key) const
{
    gatherKeys();
    const qsizetype i = qsizetype(lowerBound(key));
    return i < m_strings.size() && m_strings[i].first == key ? m_strings[i].second : QString();
}

QString lookupString(const StringList& strings, quint64 key)
{
    const qsizetype i = lowerBoundString(strings, key);
    return i < strings.size() && strings[i].first == key ? strings[i].second : QString();
}

namespace {

// Length of the valid UTF-8 sequence at `p` (strict: no overlong forms, no
// surrogates, nothing above U+10FFFF) with its code point; 0 when invalid.
int utf8Sequence(const unsigned char* p, qsizetype left, char32_t& code)
{
    const unsigned char b = p[0];
    int n;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        min = 0x80;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        min = 0x800;
        code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        min = 0x10000;
        code = b & 0x07;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

QString decodeStoredText(const char* bytes, qsizetype length)
{
    if (QByteArrayView(bytes, length).isValidUtf8())
        return QString::fromUtf8(bytes, length);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    QString out;
    out.reserve(length);
    for (qsizetype i = 0; i < length;) {
        if (p[i] < 0x80) {
            out.append(QChar(p[i++]));
            continue;
        }
        char32_t code = 0;
        const int n = utf8Sequence(p + i, length - i, code);
        if (n == 0) {
            out.append(QChar(char16_t(0xDC00 + p[i++])));
            continue;
        }
        const char32_t one[] = {code};
        out.append(QString::fromUcs4(one, 1));
        i += n;
    }
    return out;
}

} // namespace oa
