#include "oawritestrings.h"

#include "oahugepages.h"
#include "oawritetemplates.h"

#include <QStringEncoder>

#include <cstring>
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

quint64 hashBytes(const char* p, qsizetype n)
{
    quint64 h = 0xcbf29ce484222325ull; // FNV-1a
    for (qsizetype i = 0; i < n; ++i)
        h = (h ^ quint8(p[i])) * 0x100000001b3ull;
    return h;
}

// The pool of distinct texts, each stored once as UTF-8 plus a zero byte, in
// pages of 128 KiB. Equal texts are found through an open-addressing table of
// 8-byte slots (part of the hash, entry number). Every text is encoded and
// hashed first, so that the lookups can fetch their slots a few texts ahead:
// a million texts' table does not fit the cache, and a lookup that waits for
// memory would cost more than everything else done per text.
class StringPool {
    // How many texts ahead their memory is fetched.
    static constexpr qsizetype kAhead = 16;

public:
    explicit StringPool(const QList<QStringView>& texts)
    {
        // Room for everything on huge pages, sized by the views alone: a
        // UTF-16 unit takes at most three bytes of UTF-8.
        const size_t slotCount = tableSize(texts.size());
        reserveOnHugePages(m_slots, slotCount);
        m_slots.resize(slotCount, 0);
        qint64 units = 0;
        for (QStringView t : texts)
            units += t.size();
        m_utf8.reserve(3 * units);
        QStringEncoder encoder(QStringEncoder::Utf8);
        reserveOnHugePages(m_texts, std::size_t(texts.size()));
        reserveOnHugePages(m_entries, std::size_t(texts.size()));
        bool encoderHolds = false;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Each text's characters lie apart from the others': they are
            // fetched a few texts ahead, so that the copy does not wait for them.
            if (i + kAhead < texts.size())
                __builtin_prefetch(texts[i + kAhead].data());
            const QStringView t = texts[i];
            const qint64 at = m_utf8.size();
            encoderHolds = appendUtf8(encoder, t, encoderHolds);
            const qint64 length = m_utf8.size() - at;
            m_texts.append({at, length, hashBytes(m_utf8.view().data() + at, length)});
        }
        m_pool.reserve(m_utf8.size() + texts.size());
    }

    // The pool offset of every text, in order.
    QList<quint64> place()
    {
        const size_t mask = m_slots.size() - 1;
        QList<quint64> offsets;
        reserveOnHugePages(offsets, std::size_t(m_texts.size()));
        for (qsizetype i = 0; i < m_texts.size(); ++i) {
            if (i + kAhead < m_texts.size())
                __builtin_prefetch(&m_slots[size_t(m_texts[i + kAhead].hash) & mask]);
            offsets.append(add(m_texts[i]));
        }
        return offsets;
    }

    // Appends the table: sizes, page table, page bytes, the pool.
    void write(ByteWriter& w)
    {
        const quint64 used = quint64(m_pool.size());
        const quint64 allocated = allocatedPoolSize(used);
        // One entry per page the allocation reaches into, and one more when
        // it ends on a page boundary (a whole page has two).
        const qsizetype pages = qsizetype(allocated / kPageBytes + 1);
        if (m_pageTable.size() < pages)
            m_pageTable.resize(pages, 0);
        w.u32(quint32(allocated));
        w.u32(quint32(used));
        w.u32(0);
        for (quint32 v : m_pageTable)
            w.u32(v);
        w.zeros(m_pageTable.size());
        w.align(4);
        w.append(m_pool.view());
        w.align(8);
    }

private:
    struct Text {
        qint64 at; // in m_utf8
        qint64 length;
        quint64 hash;
    };
    struct Entry {
        qint64 at; // pool offset
        qint64 length;
    };

    // Appends the UTF-8 of `t`. An ASCII run is its own low bytes, copied
    // here: the encoder's call costs more than a short text. The encoder keeps
    // a high surrogate that ends a text for the next one (`encoderHolds`, as
    // returned for the next call); the next text then goes to it whole.
    bool appendUtf8(QStringEncoder& encoder, QStringView t, bool encoderHolds)
    {
        qsizetype ascii = 0;
        if (!encoderHolds) {
            char* out = m_utf8.reserveTail(t.size());
            const char16_t* in = t.utf16();
            while (ascii < t.size() && in[ascii] < 0x80) {
                out[ascii] = char(in[ascii]);
                ++ascii;
            }
            m_utf8.commitTail(ascii);
            if (ascii == t.size())
                return false;
        }
        const QStringView rest = t.sliced(ascii);
        if (rest.isEmpty())
            return encoderHolds;
        char* end = m_utf8.reserveTail(encoder.requiredSpace(rest.size()));
        m_utf8.commitTail(encoder.appendToBuffer(end, rest) - end);
        return QChar::isHighSurrogate(rest.last().unicode());
    }

    // At most half full.
    static size_t tableSize(qsizetype count)
    {
        size_t n = 16;
        while (n < size_t(count) * 2)
            n *= 2;
        return n;
    }

    quint64 add(const Text& t)
    {
        const char* bytes = m_utf8.view().data() + t.at;
        const quint64 tag = t.hash & 0xFFFFFFFF00000000ull;
        const size_t mask = m_slots.size() - 1;
        size_t slot = size_t(t.hash) & mask;
        for (; m_slots[slot]; slot = (slot + 1) & mask) {
            if ((m_slots[slot] & 0xFFFFFFFF00000000ull) != tag)
                continue;
            const Entry& e = m_entries[qsizetype(m_slots[slot] & 0xFFFFFFFFu) - 1];
            if (e.length == t.length && std::memcmp(m_pool.view().data() + e.at, bytes, size_t(t.length)) == 0)
                return quint64(e.at);
        }
        const quint64 fill = quint64(m_pool.size()) % kPageBytes;
        if (fill && fill + quint64(t.length) + 1 > kPageBytes) {
            const qsizetype page = qsizetype(quint64(m_pool.size()) / kPageBytes);
            if (m_pageTable.size() <= page)
                m_pageTable.resize(page + 1, 0);
            m_pageTable[page] = quint32(kPageBytes - fill);
            m_pool.zeros(qint64(kPageBytes - fill));
        }
        const qint64 offset = m_pool.size();
        m_pool.append(QByteArrayView(bytes, t.length));
        m_pool.u8(0);
        m_entries.append({offset, t.length});
        m_slots[slot] = tag | quint64(m_entries.size());
        return quint64(offset);
    }

    ByteWriter m_utf8; // every text, encoded
    QList<Text> m_texts;
    ByteWriter m_pool;
    QList<quint32> m_pageTable;
    QList<Entry> m_entries;
    std::vector<quint64> m_slots; // hash tag | entry number (1-based); 0 free
};

} // namespace

QList<quint64> writeStringTable(ByteWriter& w, const QList<QStringView>& strings)
{
    StringPool pool(strings);
    const QList<quint64> offsets = pool.place();
    pool.write(w);
    return offsets;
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
