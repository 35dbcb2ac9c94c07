#include "oawritestrings.h"

#include "oawritetemplates.h"

#include <QStringEncoder>

#include <cstring>
#include <vector>

namespace oa {

namespace {

constexpr quint64 kPageBytes = 0x20000;

// The pool's allocated size: at least 64, the next power of two as OpenAccess
// allocates, but never more than 4 KiB beyond what is used (readers check it
// against the file size, and a whole 64 KiB block would exceed small files).
quint64 allocatedPoolSize(quint64 used)
{
    quint64 size = 64;
    while (size < used)
        size *= 2;
    return size - used <= 4096 ? size : (used + 4095) / 4096 * 4096;
}

quint64 hashBytes(const char* p, qsizetype n)
{
    quint64 h = 0xcbf29ce484222325ull; // FNV-1a
    for (qsizetype i = 0; i < n; ++i)
        h = (h ^ quint8(p[i])) * 0x100000001b3ull;
    return h;
}

// The pool of distinct texts, each stored once as UTF-8 plus a zero byte, in
// pages of 128 KiB. Texts are found again through an open-addressing table of
// pool offsets (a hash of QByteArray keys costs a heap key per text).
class StringPool {
public:
    explicit StringPool(qsizetype expected)
        : m_slots(tableSize(expected))
    {
        m_pool.reserve(expected * 8);
    }

    quint64 add(QStringView text)
    {
        encode(text);
        const char* bytes = m_scratch.constData();
        const qsizetype length = m_scratchLength;
        const quint64 hash = hashBytes(bytes, length);
        size_t slot = size_t(hash) & (m_slots.size() - 1);
        for (; m_slots[slot].at >= 0; slot = (slot + 1) & (m_slots.size() - 1)) {
            const Slot& s = m_slots[slot];
            if (s.hash == hash && s.length == length
                && std::memcmp(m_pool.view().data() + s.at, bytes, size_t(length)) == 0)
                return quint64(s.at);
        }
        const quint64 fill = quint64(m_pool.size()) % kPageBytes;
        if (fill && fill + quint64(length) + 1 > kPageBytes) {
            const qsizetype page = qsizetype(quint64(m_pool.size()) / kPageBytes);
            if (m_pageTable.size() <= page)
                m_pageTable.resize(page + 1, 0);
            m_pageTable[page] = quint32(kPageBytes - fill);
            m_pool.zeros(qint64(kPageBytes - fill));
        }
        const qint64 offset = m_pool.size();
        m_pool.append(QByteArrayView(bytes, length));
        m_pool.u8(0);
        m_slots[slot] = {offset, length, hash};
        if (++m_count * 2 > qsizetype(m_slots.size()))
            rehash();
        return quint64(offset);
    }

    // Appends the table: sizes, page table, page bytes, the pool.
    void write(ByteWriter& w)
    {
        const quint64 used = quint64(m_pool.size());
        const quint64 allocated = allocatedPoolSize(used);
        const qsizetype pages = qsizetype((allocated + kPageBytes - 1) / kPageBytes);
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
    static size_t tableSize(qsizetype expected)
    {
        size_t n = 16;
        while (n < size_t(expected) * 2)
            n *= 2;
        return n;
    }

    void encode(QStringView text)
    {
        const qsizetype room = m_encoder.requiredSpace(text.size());
        if (m_scratch.size() < room)
            m_scratch.resize(room);
        m_scratchLength = m_encoder.appendToBuffer(m_scratch.data(), text) - m_scratch.data();
    }

    void rehash()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (s.at < 0)
                continue;
            size_t slot = size_t(s.hash) & (m_slots.size() - 1);
            while (m_slots[slot].at >= 0)
                slot = (slot + 1) & (m_slots.size() - 1);
            m_slots[slot] = s;
        }
    }

    struct Slot {
        qint64 at = -1; // pool offset; -1 free
        qint64 length = 0;
        quint64 hash = 0;
    };

    ByteWriter m_pool;
    QList<quint32> m_pageTable;
    std::vector<Slot> m_slots;
    qsizetype m_count = 0;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_scratch;
    qsizetype m_scratchLength = 0;
};

} // namespace

QList<quint64> writeStringTable(ByteWriter& w, const QList<QString>& strings)
{
    StringPool pool(strings.size());
    QList<quint64> offsets;
    offsets.reserve(strings.size());
    for (const QString& s : strings)
        offsets.append(pool.add(s));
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
