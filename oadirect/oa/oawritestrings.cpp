#include "oawritestrings.h"

#include "oawritetemplates.h"

#include <QHash>

namespace oa {

namespace {

constexpr quint64 kPageBytes = 0x20000;

} // namespace

QList<quint64> writeStringTable(ByteWriter& w, const QList<QString>& strings)
{
    QList<quint64> offsets;
    offsets.reserve(strings.size());
    QByteArray pool;
    QHash<QByteArray, quint64> seen;
    QList<quint32> pageTable;
    for (const QString& s : strings) {
        const QByteArray utf8 = s.toUtf8();
        const auto known = seen.constFind(utf8);
        if (known != seen.cend()) {
            offsets.append(*known);
            continue;
        }
        const quint64 length = quint64(utf8.size()) + 1;
        const quint64 fill = quint64(pool.size()) % kPageBytes;
        if (fill && fill + length > kPageBytes) {
            const qsizetype page = qsizetype(quint64(pool.size()) / kPageBytes);
            if (pageTable.size() <= page)
                pageTable.resize(page + 1, 0);
            pageTable[page] = quint32(kPageBytes - fill);
            pool.append(qsizetype(kPageBytes - fill), '\0');
        }
        const quint64 offset = quint64(pool.size());
        seen.insert(utf8, offset);
        offsets.append(offset);
        pool.append(utf8);
        pool.append('\0');
    }

    const quint64 used = quint64(pool.size());
    const quint64 allocated = used < 65 ? 64 : (used + 0xFFFF) / 0x10000 * 0x10000;
    const qsizetype pages = qsizetype((allocated + kPageBytes - 1) / kPageBytes);
    if (pageTable.size() < pages)
        pageTable.resize(pages, 0);

    w.u32(quint32(allocated));
    w.u32(quint32(used));
    w.u32(0);
    for (quint32 v : pageTable)
        w.u32(v);
    w.zeros(pageTable.size());
    w.align(4);
    w.bytes(pool);
    w.align(8);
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
