#include "oawritestrings.h"

#include "oahugepages.h"
#include "oawritetemplates.h"

#include <QStringEncoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace oa {

namespace {

constexpr quint64 kPageBytes = 0x20000;

// The pool's allocated size as OpenAccess allocates it: the next power of two
// from 64 up to one page, beyond a page what is used rounded up to 4 KiB.
quint64 allocatedPoolSize(quint64 used)
{
    if (used > kPageBytes)
        return (used + 4095) / 4096 * 4096;
    quint64 size = 64;
    while (size < used)
        size *= 2;
    return size;
}

// A text's hash for finding equal texts: its UTF-8 bytes eight at a time as
// little-endian words, the last word the last eight bytes (over bytes the one
// before took, for a length not a multiple of eight); a text under eight
// bytes the same way four at a time, and one under four as one word filled
// up with zeros; whether the words are made while the text is copied or read
// back from memory.
class TextHash {
public:
    void add(quint64 word) { m_h = (m_h ^ word) * 0x100000001b3ull; }
    // Mixed down, as the table's slot is taken from the low bits.
    quint64 value() const
    {
        quint64 h = (m_h ^ (m_h >> 32)) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }

private:
    quint64 m_h = 0xcbf29ce484222325ull;
};

quint64 hashBytes(const char* p, qsizetype n)
{
    TextHash hash;
    if (n < 4) {
        quint32 word = 0;
        for (qsizetype i = 0; i < n; ++i)
            word |= quint32(quint8(p[i])) << (8 * i);
        if (n > 0)
            hash.add(word);
        return hash.value();
    }
    if (n < 8) {
        for (qsizetype at = 0; at < n; at += 4)
            hash.add(qFromLittleEndian<quint32>(p + std::min(at, n - 4)));
        return hash.value();
    }
    for (qsizetype at = 0; at < n; at += 8)
        hash.add(qFromLittleEndian<quint64>(p + std::min(at, n - 8)));
    return hash.value();
}

// The pool of distinct texts, each stored once as UTF-8 plus a zero byte, in
// pages of 128 KiB. Equal texts are found through an open-addressing table of
// 8-byte slots (part of the hash, text number). Every text is encoded and
// hashed first, so that the lookups can fetch their slots a few texts ahead:
// a million texts' table does not fit the cache, and a lookup that waits for
// memory would cost more than everything else done per text. The pool is laid
// out by offsets only and its texts copied once, from their encoding straight
// into the table.
class StringPool {
    // How many texts ahead their memory is fetched: a text takes a few
    // nanoseconds, a fetch from memory many times that.
    static constexpr qsizetype kAhead = 32;
    // The bytes a text is copied by at a time.
    static constexpr qint64 kCopyStep = 16;

public:
    explicit StringPool(const std::vector<StringRun>& runs)
    {
        // Room for everything on huge pages, sized by the views alone: a
        // UTF-16 unit takes at most three bytes of UTF-8.
        qint64 units = 0;
        qsizetype count = 0;
        for (const StringRun& run : runs) {
            for (qsizetype i = 0; i < run.count; ++i)
                units += run.first[i].size();
            count += run.count;
        }
        m_utf8.reserve(3 * units);
        QStringEncoder encoder(QStringEncoder::Utf8);
        reserveOnHugePages(m_texts, std::size_t(count) + 1);
        bool encoderHolds = false;
        for (const StringRun& run : runs) {
            const QStringView* const texts = run.first;
            for (qsizetype i = 0; i < run.count; ++i) {
                // Each text's characters lie apart from the others': they are
                // fetched a few texts ahead, so that the copy does not wait for
                // them. Their last one too: a short text's characters often
                // run into the next cache line.
                if (i + kAhead < run.count) {
                    const QStringView ahead = texts[i + kAhead];
                    __builtin_prefetch(ahead.data());
                    __builtin_prefetch(ahead.data() + std::max<qsizetype>(ahead.size() - 1, 0));
                }
                const qint64 at = m_utf8.size();
                quint64 hash;
                if (encoderHolds || !appendAscii(texts[i], hash)) {
                    encoderHolds = appendUtf8(encoder, texts[i].sliced(m_utf8.size() - at), encoderHolds);
                    hash = hashBytes(m_utf8.view().data() + at, m_utf8.size() - at);
                }
                // Filled where it lies: made aside, it would be stored a
                // word at a time and loaded back whole, a load that waits
                // for the stores.
                Text& text = m_texts.emplace_back();
                text.at = at;
                text.hash = hash;
            }
        }
        m_texts.push_back({m_utf8.size(), 0}); // the end of the last text
        // Room for the last text's copy step to run past the end (write()).
        m_utf8.reserveTail(kCopyStep);
    }

    // Lays the pool out: the pool offset of every text, in order.
    void place()
    {
        const qsizetype count = qsizetype(m_texts.size()) - 1;
        // Zeroed memory from the system, as a free slot is 0: no pass clears it.
        m_slotCount = tableSize(count);
        m_slots.reset(static_cast<quint64*>(std::calloc(m_slotCount, sizeof(quint64))));
        if (!m_slots)
            throw std::bad_alloc();
        adviseHugePages(m_slots.get(), m_slotCount * sizeof(quint64));
        const size_t mask = m_slotCount - 1;
        reserveOnHugePages(m_offsets, std::size_t(count));
        // Sized first and filled through a pointer of its own: an append
        // checks the list's sharing and room at every text.
        m_offsets.resize(count);
        quint64* const offsets = m_offsets.data();
        for (qsizetype i = 0; i < count; ++i) {
            if (i + kAhead < count)
                __builtin_prefetch(&m_slots[size_t(m_texts[i + kAhead].hash) & mask]);
            offsets[i] = add(i);
        }
    }

    // Appends the table: sizes, page table, page bytes, the pool.
    void write(ByteWriter& w)
    {
        const quint64 allocated = allocatedPoolSize(m_used);
        // One entry per page the allocation reaches into, and one more when
        // it ends on a page boundary (a whole page has two).
        const qsizetype pages = qsizetype(allocated / kPageBytes + 1);
        if (m_pageTable.size() < pages)
            m_pageTable.resize(pages, 0);
        w.u32(quint32(allocated));
        w.u32(quint32(m_used));
        w.u32(0);
        for (quint32 v : m_pageTable)
            w.u32(v);
        w.zeros(m_pageTable.size());
        w.align(4);
        // The texts placed by place(), in order: a first occurrence lies at or
        // past what is written (past it after a page's padding), a repeated
        // one before.
        // A text is copied a whole step at a time, past its zero byte: what
        // follows it (the next text, a page's padding) is written over that,
        // and the last step lands in room past the pool. A copy of its length
        // is a call that mispredicts on it, for texts mostly a step or less.
        char* const out = w.reserveTail(qint64(m_used) + kCopyStep);
        const char* const texts = m_utf8.view().data();
        quint64 written = 0;
        for (qsizetype i = 0; i < m_offsets.size(); ++i) {
            const quint64 offset = std::as_const(m_offsets)[i];
            if (offset < written)
                continue;
            if (offset > written) // the rest of a page
                std::memset(out + written, 0, size_t(offset - written));
            const qint64 length = lengthOf(i);
            const char* const text = texts + m_texts[i].at;
            for (qint64 at = 0; at < length; at += kCopyStep)
                std::memcpy(out + offset + quint64(at), text + at, kCopyStep);
            out[offset + quint64(length)] = '\0';
            written = offset + quint64(length) + 1;
        }
        w.commitTail(qint64(m_used));
        w.align(8);
    }

    // The offsets place() laid out; the pool keeps none.
    QList<quint64> takeOffsets() { return std::move(m_offsets); }

private:
    struct Text {
        qint64 at; // in m_utf8; the next text's start ends it
        quint64 hash;
    };
    struct FreeSlots {
        void operator()(quint64* table) const { std::free(table); }
    };

    qint64 lengthOf(qsizetype text) const { return m_texts[text + 1].at - m_texts[text].at; }

    // Appends `t` as its own low bytes while it is ASCII, four characters (a
    // text of eight or more with SSE2: eight) a step, the last step ending at
    // the text's end (the encoder's call, or a
    // step per character, costs more than a short text, and a step per
    // character at the end mispredicts on how many there are). True when
    // that is all of `t`, with `hash` its hash, made from the words as they
    // are stored; else what was copied ahead of the first step with a wider
    // character (of a text under four, ahead of that character) is kept, for
    // the encoder to go on from.
    bool appendAscii(QStringView t, quint64& hash)
    {
        const qsizetype n = t.size();
        char* out = m_utf8.reserveTail(n);
        const char16_t* in = t.utf16();
        TextHash words;
        if (n < 4) {
            for (qsizetype i = 0; i < n; ++i) {
                if (in[i] >= 0x80) {
                    m_utf8.commitTail(i);
                    return false;
                }
                out[i] = char(in[i]);
            }
            m_utf8.commitTail(n);
            hash = hashBytes(out, n);
            return true;
        }
#if defined(__SSE2__)
        // Eight characters a step, checked and narrowed in a vector
        // register, and hashed as the word they are stored as.
        if (n >= 8) {
            const __m128i wide = _mm_set1_epi16(short(0xFF80));
            for (qsizetype at = 0; at < n; at += 8) {
                const qsizetype from = std::min(at, n - 8);
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, wide), _mm_setzero_si128())) != 0xFFFF) {
                    m_utf8.commitTail(from);
                    return false;
                }
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + from), _mm_packus_epi16(units, units));
                words.add(qFromLittleEndian<quint64>(out + from));
            }
            m_utf8.commitTail(n);
            hash = words.value();
            return true;
        }
#endif
        for (qsizetype at = 0; at < n; at += 4) {
            const qsizetype from = std::min(at, n - 4);
            const char16_t* u = in + from;
            if ((u[0] | u[1] | u[2] | u[3]) >= 0x80) {
                m_utf8.commitTail(from);
                return false;
            }
            const quint32 word = quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
            qToLittleEndian(word, out + from);
            words.add(word);
        }
        m_utf8.commitTail(n);
        // From eight bytes on the words are of eight (hashBytes).
        hash = n < 8 ? words.value() : hashBytes(out, n);
        return true;
    }

    // Appends the UTF-8 of `t` through the encoder. It keeps a high surrogate
    // that ends a text for the next one (`encoderHolds`, as returned for the
    // next call); the next text then goes to it whole.
    bool appendUtf8(QStringEncoder& encoder, QStringView t, bool encoderHolds)
    {
        if (t.isEmpty())
            return encoderHolds;
        char* end = m_utf8.reserveTail(encoder.requiredSpace(t.size()));
        m_utf8.commitTail(encoder.appendToBuffer(end, t) - end);
        return QChar::isHighSurrogate(t.last().unicode());
    }

    // At most half full.
    static size_t tableSize(qsizetype count)
    {
        size_t n = 16;
        while (n < size_t(count) * 2)
            n *= 2;
        return n;
    }

    // The pool offset of text `text`: an equal text's placed before, else
    // the next free one (on the next page when the rest of this one is too
    // short for the text and its zero byte).
    quint64 add(qsizetype text)
    {
        const Text& t = m_texts[text];
        const qint64 length = lengthOf(text);
        const char* bytes = m_utf8.view().data() + t.at;
        const quint64 tag = t.hash & 0xFFFFFFFF00000000ull;
        const size_t mask = m_slotCount - 1;
        size_t slot = size_t(t.hash) & mask;
        for (; m_slots[slot]; slot = (slot + 1) & mask) {
            if ((m_slots[slot] & 0xFFFFFFFF00000000ull) != tag)
                continue;
            const qsizetype placed = qsizetype(m_slots[slot] & 0xFFFFFFFFu) - 1;
            if (lengthOf(placed) == length
                && std::memcmp(m_utf8.view().data() + m_texts[placed].at, bytes, size_t(length)) == 0)
                return std::as_const(m_offsets)[placed];
        }
        const quint64 fill = m_used % kPageBytes;
        if (fill && fill + quint64(length) + 1 > kPageBytes) {
            const qsizetype page = qsizetype(m_used / kPageBytes);
            if (m_pageTable.size() <= page)
                m_pageTable.resize(page + 1, 0);
            m_pageTable[page] = quint32(kPageBytes - fill);
            m_used += kPageBytes - fill;
        }
        const quint64 offset = m_used;
        m_used += quint64(length) + 1;
        m_slots[slot] = tag | quint64(text + 1);
        return offset;
    }

    ByteWriter m_utf8; // every text, encoded
    // A vector: a QList's index checks the list's sharing first.
    std::vector<Text> m_texts;
    QList<quint64> m_offsets; // per text
    quint64 m_used = 0;       // the pool's bytes, page padding included
    QList<quint32> m_pageTable;
    std::unique_ptr<quint64[], FreeSlots> m_slots; // hash tag | text number (1-based); 0 free
    size_t m_slotCount = 0;
};

} // namespace

QList<quint64> writeStringTable(ByteWriter& w, const std::vector<StringRun>& runs)
{
    StringPool pool(runs);
    pool.place();
    pool.write(w);
    // Handed over once written: a copy taken before would share the list,
    // and the pool's next look at it would copy it whole.
    return pool.takeOffsets();
}

QByteArray buildHeaderBody(qint64 saveTime)
{
    ByteWriter body(writetemplates::kHeaderBodyTemplate);
    body.patch32(108, quint32(saveTime));
    body.patch64(116, quint64(saveTime));
    body.patch64(124, quint64(saveTime));
    return body.take();
}

} // namespace oa
