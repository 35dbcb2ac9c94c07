// The name table: the built form (one column of entries) and the compact form
// OpenAccess writes for a few connectivity names (kind bytes, then one byte
// per entry).

#include "oawritedesigntables.h"
#include "oawritenested.h"
#include "oawritetemplates.h"

namespace oa {

namespace {

constexpr qint64 kConnTocOffsetsAt = 80; // the 7 member offsets, then the 7 sizes
constexpr qint64 kConnColumnsAt = 216;

// The member table of the compact table: the template's below byte 216, with
// the member offsets and sizes of the five-entry form where it differs.
QByteArray connNameTableHead(qsizetype entries)
{
    QByteArray head = writetemplates::kNameTblTemplate.left(kConnColumnsAt);
    if (entries == 5) {
        ByteWriter w(head);
        const quint64 offsets[] = {212, 216, 220, 224, 228, 240, 256};
        const quint64 sizes[] = {4, 4, 4, 4, 12, 16, 4};
        for (int i = 0; i < 7; ++i) {
            w.patch64(kConnTocOffsetsAt + 8 * i, offsets[i]);
            w.patch64(kConnTocOffsetsAt + 56 + 8 * i, sizes[i]);
        }
        head = w.take();
    }
    return head;
}

} // namespace

QByteArray buildNameTable(const QList<quint32>& entries)
{
    const PendingCol column(0x101, [&](ByteWriter& w) { writeIndexArray(w, entries); });
    return writeNestedObjTable(quint32(entries.size()), {column}, 0, 0, 0, true);
}

QByteArray buildSdkConnNameTable(const QByteArray& byteList)
{
    const qsizetype m = byteList.size();
    if (m != 2 && m != 3 && m != 5)
        return {};
    ByteWriter w(connNameTableHead(m));
    w.u32(8);
    w.u32(quint32(m));
    w.u32(0);
    w.u32(0xFFFFFFFFu);
    w.u32(kListMarker);
    for (qsizetype i = 0; i < m; ++i)
        w.u8(1);
    w.align(4);
    w.u32(kListMarker);
    w.u32(1);
    w.append(byteList);
    w.zeros((m == 5 ? 264 : 256) - w.size());
    return w.take();
}

} // namespace oa
