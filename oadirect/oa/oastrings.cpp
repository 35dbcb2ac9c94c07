#include "oastrings.h"

#include <QByteArrayView>
#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace oa {

// Found in one pass eight bytes at a time: the first zero byte of a word is
// the lowest one that (word - 0x01..) & ~word marks, as a borrow runs only
// upwards from a zero.
StoredText storedTextAt(const char* text, qint64 room)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    quint64 seen = 0; // the bytes before the terminator, or-ed together
    qint64 n = 0;
    for (; n + 8 <= room; n += 8) {
        const quint64 word = qFromLittleEndian<quint64>(text + n);
        const quint64 zero = (word - ones) & ~word & highs;
        if (zero != 0) {
            const int before = int(qCountTrailingZeroBits(zero) / 8); // the word's bytes before the terminator
            if (before > 0)
                seen |= word & (~quint64(0) >> (64 - 8 * before));
            return {text, qsizetype(n + before), !(seen & highs)};
        }
        seen |= word;
    }
    for (; n < room && text[n] != 0; ++n)
        seen |= quint8(text[n]);
    return {text, qsizetype(n), !(seen & highs)};
}

namespace {

constexpr qint64 kBlockBytes = StringList::kBlockBytes;

// The zero bytes of 64 bytes as the bits of a mask, byte i to bit i: with
// SSE2 (every x86-64), sixteen bytes compared and their bits gathered in one
// step each; else eight bytes at a time, the top bit of each zero byte
// without a branch per byte, then those eight top bits gathered into one byte
// by a multiplication.
quint64 zeroByteMask(const char* block)
{
    quint64 mask = 0;
#if defined(__SSE2__)
    const __m128i zeros = _mm_setzero_si128();
    for (int q = 0; q < 4; ++q) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * q));
        mask |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zeros)))) << (16 * q);
    }
#else
    constexpr quint64 low7 = 0x7F7F7F7F7F7F7F7Full;
    for (int w = 0; w < 8; ++w) {
        const quint64 word = qFromLittleEndian<quint64>(block + 8 * w);
        const quint64 zero = ~(((word & low7) + low7) | word | low7);
        mask |= (((zero >> 7) * 0x0102040810204080ull) >> 56) << (8 * w);
    }
#endif
    return mask;
}

// Calls `starts(at, mask)` for each 64 bytes of the data, `at` being their
// offset and bit i of `mask` telling whether byte at + i starts a text: a
// byte that is not zero, at the start or after a zero byte.
template <typename Starts>
void forEachStartMask(const char* data, qint64 length, Starts starts)
{
    quint64 afterZero = 1; // whether the byte before the current block is zero (or there is none)
    for (qint64 at = 0; at < length; at += kBlockBytes) {
        quint64 zero;
        if (length - at >= kBlockBytes) {
            zero = zeroByteMask(data + at);
        } else {
            char last[kBlockBytes] = {}; // zero bytes past the end start no text
            std::memcpy(last, data + at, size_t(length - at));
            zero = zeroByteMask(last);
        }
        starts(at, ~zero & ((zero << 1) | afterZero));
        afterZero = zero >> 63;
    }
}

} // namespace

StringList::StringList(const QByteArray& bytes, qint64 start, qint64 length)
    : m_bytes(bytes), m_start(start), m_length(length)
{
    Q_ASSERT(start >= 0 && length >= 0 && length <= bytes.size() - start);
    const char* data = m_bytes.constData() + start;
    const bool indexed = length < (qint64(1) << 32); // row counts then fit 32 bits
    const qint64 blocks = (length + kBlockBytes - 1) / kBlockBytes;
    if (indexed)
        m_startBlocks = QList<StartBlock>(blocks); // made at its size: no growth to plan
    StartBlock* starts = m_startBlocks.data();
    // Counted first so that the keys are allocated once and written without
    // a capacity check each; the masks kept for the index give the keys
    // without a second scan.
    qsizetype count = 0;
    forEachStartMask(data, length, [&](qint64 at, quint64 mask) {
        if (indexed)
            starts[at / kBlockBytes] = {mask, quint32(count)};
        count += bitsSet(mask);
    });
    m_keys = QList<quint64>(count);
    quint64* key = m_keys.data();
    const auto writeStarts = [&](qint64 at, quint64 mask) {
        for (; mask != 0; mask &= mask - 1)
            *key++ = quint64(at + qCountTrailingZeroBits(mask));
    };
    if (indexed) {
        for (qint64 block = 0; block < blocks; ++block)
            writeStarts(block * kBlockBytes, starts[block].mask);
    } else {
        forEachStartMask(data, length, writeStarts);
    }
}

StringList::StringList(StringEntries entries)
{
    m_keys.reserve(entries.size());
    m_texts.reserve(entries.size());
    for (auto& entry : entries) {
        m_keys.append(entry.first);
        m_texts.append(std::move(entry.second));
    }
}

QString StringList::text(qsizetype i) const
{
    return makeText(i, [](const char* ascii, qsizetype length) { return QString::fromLatin1(ascii, length); });
}

QString StringList::textNotInWords(qsizetype i, TextBlocks& blocks) const
{
    return makeText(i, [&](const char* ascii, qsizetype length) { return blocks.ascii(ascii, length); });
}

std::optional<QLatin1String> StringList::storedAscii(qsizetype i) const
{
    if (!m_texts.isEmpty())
        return std::nullopt;
    const qint64 at = qint64(m_keys.at(i));
    const StoredText text = storedTextAt(m_bytes.constData() + m_start + at, m_length - at);
    if (!text.ascii)
        return std::nullopt;
    return QLatin1String(text.bytes, text.length);
}

template <typename MakeAscii>
QString StringList::makeText(qsizetype i, MakeAscii makeAscii) const
{
    if (!m_texts.isEmpty())
        return m_texts.at(i);
    const qint64 at = qint64(m_keys.at(i));
    const StoredText text = storedTextAt(m_bytes.constData() + m_start + at, m_length - at);
    return text.ascii ? makeAscii(text.bytes, text.length) : decodeStoredText(text.bytes, text.length);
}

TextBlocks::TextBlocks(qsizetype units)
{
    if (units > 0)
        startBlock(QArrayDataPointer<char16_t>(QTypedArrayData<char16_t>::allocate(units)));
}

void TextBlocks::startBlock(QArrayDataPointer<char16_t> block)
{
    Q_CHECK_PTR(block.data());
    leaveBlock();
    m_block = std::move(block);
    m_next = m_block.data();
    m_left = m_block.constAllocatedCapacity();
    // Each text takes a unit at least, its terminator. No other thread sees
    // the block yet: a plain store sets the count.
    m_advance = int(qMin<qsizetype>(m_left, 1 << 30));
    m_block.d_ptr()->ref_.storeRelaxed(1 + m_advance);
}

QString TextBlocks::ascii(const char* ascii, qsizetype length)
{
    return make(length, [&](char16_t* units) {
        if (length < 8) {
            for (qsizetype k = 0; k < length; ++k)
                units[k] = char16_t(uchar(ascii[k]));
            return;
        }
        // Eight at a time, the last eight overlapping the word before them,
        // so that nothing is read or written past either end.
        for (qsizetype k = 0; k + 8 < length; k += 8)
            widenEight(ascii + k, units + k);
        widenEight(ascii + length - 8, units + length - 8);
    });
}

char16_t* TextBlocks::roomInNewBlock(qsizetype length)
{
    // The next block, of 4 KB, is made, but a text of a sixteenth of one or
    // more gets its own allocation, so that a block is mostly filled before
    // the next is made.
    constexpr qsizetype kBlockUnits = 2048;
    if (length >= kBlockUnits / 16)
        return nullptr;
    startBlock(QArrayDataPointer<char16_t>(QTypedArrayData<char16_t>::allocate(kBlockUnits)));
    return m_next;
}

StringEntries StringList::entries() const
{
    StringEntries out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append({m_keys[i], text(i)});
    return out;
}

qsizetype StringList::lowerBound(quint64 key) const
{
    return std::lower_bound(m_keys.cbegin(), m_keys.cend(), key) - m_keys.cbegin();
}

bool operator==(const StringList& a, const StringList& b)
{
    if (a.m_keys != b.m_keys)
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.text(i) != b.text(i))
            return false;
    return true;
}

// The row of the text at `key` or key - 1, given the lower bound `i` of
// `key`, or -1.
static qsizetype atOrBeforeBound(const StringList& strings, qsizetype i, quint64 key)
{
    if (i < strings.size() && strings.key(i) == key)
        return i;
    return key != 0 && i > 0 && strings.key(i - 1) == key - 1 ? i - 1 : -1;
}

static QString textOfRow(const StringList& strings, qsizetype row)
{
    return row < 0 ? QString() : strings.text(row);
}

QString lookupStringAtOrBefore(const StringList& strings, quint64 key)
{
    return textOfRow(strings, atOrBeforeBound(strings, strings.lowerBound(key), key));
}

QString lookupString(const StringList& strings, quint64 key)
{
    const qsizetype i = strings.lowerBound(key);
    return i < strings.size() && strings.key(i) == key ? strings.text(i) : QString();
}

qsizetype StringLookup::lowerBound(quint64 key) const
{
    const QList<quint64>& keys = m_strings.keys();
    const std::size_t n = std::size_t(keys.size());
    std::size_t low = 0;
    std::size_t high = std::min(n, m_last + 1);
    if (m_last < n && keys[qsizetype(m_last)] < key) {
        // Past the last result: gallop forward until a key is not below `key`.
        std::size_t step = 1;
        while (m_last + step < n && keys[qsizetype(m_last + step)] < key)
            step *= 2;
        low = m_last + step / 2 + 1;
        high = std::min(n, m_last + step + 1);
    }
    m_last = std::size_t(std::lower_bound(keys.cbegin() + low, keys.cbegin() + high, key) - keys.cbegin());
    return qsizetype(m_last);
}

qsizetype StringLookup::searchAtOrBefore(quint64 key) const
{
    return atOrBeforeBound(m_strings, lowerBound(key), key);
}

QString StringLookup::atOrBefore(quint64 key) const
{
    return textOfRow(m_strings, rowAtOrBefore(key));
}

QString StringLookup::exactly(quint64 key) const
{
    if (m_strings.hasStartMasks())
        return textOfRow(m_strings, m_strings.rowOf(key));
    const qsizetype i = lowerBound(key);
    return i < m_strings.size() && m_strings.key(i) == key ? m_strings.text(i) : QString();
}

bool containsIgnoringCase(QStringView text, QLatin1String word)
{
    const auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c; };
    // The word lowered once; the texts searched are short names.
    char16_t lowered[32];
    if (word.isEmpty() || word.size() > qsizetype(std::size(lowered)))
        return text.contains(word, Qt::CaseInsensitive);
    for (qsizetype k = 0; k < word.size(); ++k)
        lowered[k] = lower(char16_t(uchar(word.data()[k])));
    // One pass: a unit outside ASCII never equals a letter of the word, so a
    // match found byte by byte is one Qt finds too; only a text outside ASCII
    // without such a match goes to Qt, whose folding may match more.
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    bool ascii = true;
    for (qsizetype at = 0; at < text.size(); ++at) {
        ascii = ascii && units[at] < 0x80;
        if (lower(units[at]) != lowered[0] || at + word.size() > text.size())
            continue;
        qsizetype k = 1;
        while (k < word.size() && lower(units[at + k]) == lowered[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return !ascii && text.contains(word, Qt::CaseInsensitive);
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
