#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtAlgorithms>
#include <QtEndian>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace oa {

// A stored text: its bytes up to its terminator, and whether they are all
// ASCII, which converts to a QString without UTF-8 decoding.
struct StoredText {
    const char* bytes;
    qsizetype length;
    bool ascii;
};

// The text at `text`, with at most `room` bytes from there; when no zero byte
// ends it first, it is all `room` bytes.
StoredText storedTextAt(const char* text, qint64 room);

// String table entries as (byte offset of the text in the string data, text).
using StringEntries = QList<std::pair<quint64, QString>>;

// Makes ASCII texts into a few shared allocations instead of one each:
// every text is a QString that refers into a block of a few kilobytes and
// holds a reference to it, so that a decode that makes ten thousand names
// allocates a few dozen blocks. A text goes where the current block has room;
// a long one that does not fit gets an allocation of its own. A block lives while any text in it does; a
// text changed afterwards is copied out first, as any shared QString is (the
// last one left may grow in place into the room its neighbours left, which
// no other text refers to). A copy of the maker starts a block of its own.
// One text still alive keeps its whole block, and two texts of one block
// count as sharing their data (QString::isSharedWith compares blocks).
//
// A new block's count is set once to the most texts it can hold, and the
// texts take their references from that advance: a locked increment per text
// would wait for the units just written. The maker gives back what its texts
// did not take when it leaves the block.
class TextBlocks {
public:
    TextBlocks() = default;
    // A maker whose first block holds `units` units, terminators included:
    // texts of a known total size then share one allocation whatever their
    // lengths.
    explicit TextBlocks(qsizetype units);
    TextBlocks(const TextBlocks&) {}
    TextBlocks& operator=(const TextBlocks&)
    {
        leaveBlock();
        m_next = nullptr;
        m_left = 0;
        return *this;
    }
    ~TextBlocks() { leaveBlock(); }

    // `ascii`, which holds only ASCII bytes, as a QString.
    QString ascii(const char* ascii, qsizetype length);
    // The text storedTextAt(text, room) finds, when it is ASCII, read and
    // written into the current block in one pass, eight bytes at a time; a
    // null QString when it is not ASCII, when its terminator does not lie
    // within the whole words of `room`, or when the block has no room for it
    // and the seven units a last word may write past its end: the caller then
    // makes the text the slower way, which also starts blocks. Inline: the
    // string cache makes every name it reads from a file this way.
    QString storedAscii(const char* text, qint64 room) { return storedAsciiWithin<false>(text, room); }
    // As storedAscii, the text between double quotes.
    QString storedAsciiQuoted(const char* text, qint64 room) { return storedAsciiWithin<true>(text, room); }
    // A text of `length` units, which `fill(char16_t* units)` writes, placed
    // as the texts above are.
    template <typename Fill>
    QString make(qsizetype length, Fill fill)
    {
        char16_t* text = room(length);
        if (!text) {
            QString own(length, Qt::Uninitialized);
            fill(reinterpret_cast<char16_t*>(own.data()));
            return own;
        }
        fill(text);
        return taken(text, length);
    }

private:
    // Where a text of `length` units goes in the block, a new one made when
    // it has no room; null for a text that gets an allocation of its own.
    // Inline, as taken() is, for the text that fits: every text made asks.
    char16_t* room(qsizetype length)
    {
        if (length < m_left)
            return m_next;
        return roomInNewBlock(length);
    }
    char16_t* roomInNewBlock(qsizetype length);
    // Takes a block just allocated, which only the maker refers to, with its
    // advance of references.
    void startBlock(QArrayDataPointer<char16_t> block);
    // Gives back the references of the advance no text took, and the block.
    void leaveBlock()
    {
        if (m_advance > 0)
            m_block.d_ptr()->ref_.fetchAndAddOrdered(-m_advance);
        m_advance = 0;
        m_block = {};
    }
    template <bool Quoted>
    QString storedAsciiWithin(const char* text, qint64 room);
    // The text of `length` units written at `text`, which room() gave.
    QString taken(char16_t* text, qsizetype length)
    {
        text[length] = u'\0'; // QString keeps a terminator behind its units
        m_next = text + length + 1;
        m_left -= length + 1;
        if (m_advance > 0)
            --m_advance;
        else
            m_block.d_ptr()->ref();
        return QString(QString::DataPointer(m_block.d_ptr(), text, length));
    }

    QArrayDataPointer<char16_t> m_block; // the block being filled; null before the first
    char16_t* m_next = nullptr;          // where the next text of m_block goes
    qsizetype m_left = 0;                // units of m_block not taken yet, 0 without a block
    int m_advance = 0;                   // references in m_block's count that no text holds yet
};

// Eight bytes as eight UTF-16 units: in one step where SSE2 is there (every
// x86-64), which the compiler does not find by itself.
inline void widenEight(const char* bytes, char16_t* units)
{
#if defined(__SSE2__)
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units), _mm_unpacklo_epi8(eight, _mm_setzero_si128()));
#else
    for (int k = 0; k < 8; ++k)
        units[k] = char16_t(uchar(bytes[k]));
#endif
}

template <bool Quoted>
QString TextBlocks::storedAsciiWithin(const char* text, qint64 room)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    constexpr qsizetype quote = Quoted ? 1 : 0; // units of a quote on either side
    char16_t* const units = m_next;
    // The words read and written stay within the room and within the block,
    // which also holds the quotes and the terminator, which may lie behind
    // the last word's units.
    const qint64 words = qMin<qint64>(room, m_left - 2 * quote);
    for (qint64 n = 0; n + 8 <= words; n += 8) {
        const quint64 word = qFromLittleEndian<quint64>(text + n);
        const quint64 zero = (word - ones) & ~word & highs; // as in storedTextAt
        // The high bits of the bytes before the terminator: bit 7 of the
        // first zero byte is the lowest bit of `zero`, and those lie below it
        // (all eight of them when the word holds no zero).
        if (word & highs & (zero - 1))
            return {};
        widenEight(text + n, units + quote + n);
        if (zero) {
            const qsizetype length = qsizetype(n + qCountTrailingZeroBits(zero) / 8);
            if (Quoted) {
                units[0] = u'"';
                units[length + 1] = u'"';
            }
            return taken(units, length + 2 * quote);
        }
    }
    return {};
}

// The string table: texts referred to by their byte offset in the string data
// (their key), in ascending key order. A table read from a file keeps the
// file's bytes and the key of each text, and makes a QString only when one is
// asked for: most texts of a large table are never looked at.
#if !defined(__POPCNT__) && defined(__x86_64__) && defined(__GNUC__)
// Whether the processor has the bit count instruction, asked once at start-up.
// A look-up made before that, in another file's start-up, reads false and
// counts without it.
inline const bool kProcessorCountsBits = [] {
    __builtin_cpu_init();
    return bool(__builtin_cpu_supports("popcnt"));
}();
#endif

class StringList {
public:
    StringList() = default;
    // The texts of the `length` bytes at `start` of `bytes`: each ends at a
    // zero byte; runs of zeros give nothing; a last text without terminator
    // is taken whole. The range must lie inside `bytes`.
    StringList(const QByteArray& bytes, qint64 start, qint64 length);
    // A table of the given texts, which must be in ascending key order.
    explicit StringList(StringEntries entries);
    StringList(std::initializer_list<std::pair<quint64, QString>> entries) : StringList(StringEntries(entries)) {}

    qsizetype size() const { return m_keys.size(); }
    // Whether rowOf answers from start masks rather than a search: a table
    // read from a file, whose keys are then distinct.
    bool hasStartMasks() const { return !m_startBlocks.isEmpty(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    // The keys, ascending.
    const QList<quint64>& keys() const { return m_keys; }
    quint64 key(qsizetype i) const { return m_keys.at(i); }
    QString text(qsizetype i) const;
    // As text(i), an ASCII text read from a file made in `blocks`. Inline
    // for the short ASCII text, which the string cache makes for every name.
    QString text(qsizetype i, TextBlocks& blocks) const
    {
        qint64 room = 0;
        if (const char* bytes = storedBytes(i, room)) {
            QString made = blocks.storedAscii(bytes, room);
            if (!made.isNull())
                return made;
        }
        return textNotInWords(i, blocks);
    }
    // The bytes of text i where it is an ASCII text read from a file, for a
    // caller that makes a text of its own from them without text(i); else
    // nothing.
    std::optional<QLatin1String> storedAscii(qsizetype i) const;
    // Where text i starts in the bytes read from a file, with `room` set to
    // the bytes from there to the end of the string data; null for a table
    // made of texts.
    const char* storedBytes(qsizetype i, qint64& room) const
    {
        if (!m_texts.isEmpty())
            return nullptr;
        const qint64 at = qint64(m_keys.at(i));
        room = m_length - at;
        return m_bytes.constData() + m_start + at;
    }
    // Whether text(i) holds anything, without making it: a text read from a
    // file always does.
    bool hasText(qsizetype i) const { return m_texts.isEmpty() || !m_texts.at(i).isEmpty(); }
    // Every (key, text), in key order.
    StringEntries entries() const;

    // Position of the first entry whose key is not below `key` (size() when none).
    qsizetype lowerBound(quint64 key) const;
    // Position of the entry whose key is `key`, or -1 when no text starts
    // there. A table read from a file answers from its start masks without
    // searching.
    qsizetype rowOf(quint64 key) const
    {
        if (m_startBlocks.isEmpty()) {
            const qsizetype i = lowerBound(key);
            return i < size() && m_keys[i] == key ? i : -1;
        }
        if (key >= quint64(m_length))
            return -1;
        const qsizetype block = qsizetype(key / kBlockBytes);
        const quint64 bit = quint64(1) << (key % kBlockBytes);
        const StartBlock& starts = m_startBlocks[block];
        if (!(starts.mask & bit))
            return -1;
        return qsizetype(starts.rowsBefore) + bitsSet(starts.mask & (bit - 1));
    }

    // The row of the text at `key`, else at key - 1, or -1, from the start
    // masks; the table must have them. Both bits lie in one block unless
    // `key` opens one, so one count of the texts before answers for either.
    qsizetype rowAtOrBeforeByMasks(quint64 key) const
    {
        const quint64 inBlock = key % kBlockBytes;
        if (inBlock == 0 || key >= quint64(m_length)) {
            const qsizetype row = rowOf(key);
            return row >= 0 || key == 0 ? row : rowOf(key - 1);
        }
        const qsizetype block = qsizetype(key / kBlockBytes);
        const quint64 bit = quint64(1) << inBlock;
        const StartBlock& starts = m_startBlocks[block];
        const qsizetype before = qsizetype(starts.rowsBefore) + bitsSet(starts.mask & (bit - 1));
        if (starts.mask & bit)
            return before;
        return starts.mask & (bit >> 1) ? before - 1 : -1;
    }

    // The string data in the blocks the start masks cover.
    static constexpr qint64 kBlockBytes = 64;

    // How many bits of `word` are set. The build does not assume the
    // processor's count instruction, with which qPopulationCount would become
    // a library call: on x86-64 the instruction is taken where the processor
    // has it, and the count made in a few inline steps elsewhere.
    static int bitsSet(quint64 word)
    {
#if defined(__POPCNT__)
        return __builtin_popcountll(word);
#elif defined(__x86_64__) && defined(__GNUC__)
        if (kProcessorCountsBits) {
            quint64 count;
            asm("popcntq %1, %0" : "=r"(count) : "rm"(word));
            return int(count);
        }
        return bitsSetInSteps(word);
#else
        return bitsSetInSteps(word);
#endif
    }
    // bitsSet without the instruction.
    static int bitsSetInSteps(quint64 word)
    {
        word -= (word >> 1) & 0x5555555555555555ull;
        word = (word & 0x3333333333333333ull) + ((word >> 2) & 0x3333333333333333ull);
        word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return int((word * 0x0101010101010101ull) >> 56);
    }

    friend bool operator==(const StringList& a, const StringList& b);
    friend bool operator!=(const StringList& a, const StringList& b) { return !(a == b); }

private:
    // text(i, blocks) for a text that TextBlocks::storedAscii does not make.
    QString textNotInWords(qsizetype i, TextBlocks& blocks) const;
    // Text i, an ASCII text read from a file made by `makeAscii(bytes, length)`.
    template <typename MakeAscii>
    QString makeText(qsizetype i, MakeAscii makeAscii) const;

    QByteArray m_bytes; // a table read from a file: the file's bytes
    qint64 m_start = 0; // where the string data starts in m_bytes
    qint64 m_length = 0;
    QList<quint64> m_keys;
    QList<QString> m_texts; // a table made of texts: one per key
    // A table read from a file: per 64 bytes of string data, bit i of the
    // mask set when a text starts at byte i, and how many texts start before
    // those bytes; side by side, as every look-up reads both. Empty for a
    // table made of texts, and for string data of 4 GB or more.
    struct StartBlock {
        quint64 mask;
        quint32 rowsBefore;
    };
    QList<StartBlock> m_startBlocks;
};

// The text stored exactly at `key`, or an empty text. Binary search: the list
// is sorted by key.
QString lookupString(const StringList& strings, quint64 key);

// The text stored at `key`, else the text stored at key - 1 (references that
// point one byte into a text), else an empty text.
QString lookupStringAtOrBefore(const StringList& strings, quint64 key);

// A string table for many look-ups, as the decoders make them (a name per
// instance, a text per shape). A table with start masks answers from them;
// any other is searched from the last result: names are mostly stored in the
// order their rows were made, so a look-up then takes a probe or two.
class StringLookup {
public:
    StringLookup() = default;
    explicit StringLookup(const StringList& strings) : m_strings(strings) {}
    // As lookupStringAtOrBefore.
    QString atOrBefore(quint64 key) const;
    // The row of the string table holding the text atOrBefore finds, or -1.
    // Inline: the decoders ask it once per named row.
    qsizetype rowAtOrBefore(quint64 key) const
    {
        return m_strings.hasStartMasks() ? m_strings.rowAtOrBeforeByMasks(key) : searchAtOrBefore(key);
    }
    // As lookupString: the text stored exactly at `key`, or an empty text.
    QString exactly(quint64 key) const;
    // The table looked up in.
    const StringList& table() const { return m_strings; }

private:
    qsizetype lowerBound(quint64 key) const;
    // rowAtOrBefore for a table without start masks.
    qsizetype searchAtOrBefore(quint64 key) const;

    StringList m_strings;
    mutable std::size_t m_last = 0; // the last lower bound found
};

// Whether `text` contains `word` ignoring case, as QString::contains with
// Qt::CaseInsensitive answers: an ASCII text is compared byte by byte, any
// other goes through Qt's Unicode case folding. `word` must be ASCII.
bool containsIgnoringCase(QStringView text, QLatin1String word);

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
