// The text sub-table: string references, heights, origins, alignments,
// orientations, fonts and display flags, in the carry layout: each member
// holds its list's image without the last four bytes, which open the next
// member. One text has a layout of its own; OpenAccess writes two to four texts
// with carries like longer lists (written without, their byte columns read
// four bytes off).

#include "oawritenested.h"
#include "oawriteshapecolumns.h"
#include "oawritesubtables.h"
#include "oawritetemplates.h"

#include <algorithm>

namespace oa {

namespace {

// Where the flags byte lies in the single text's flags member: after the
// font word and the three words ahead of the flags list.
constexpr qsizetype kSingleTextFlagsByte = 16;

QByteArray paddedBytes(const QByteArray& bytes)
{
    ByteWriter w;
    w.append(bytes);
    w.align(4);
    return w.take();
}

template <typename Writer, typename List>
QByteArray image(Writer write, const List& list)
{
    ByteWriter w;
    write(w, list);
    return w.take();
}

} // namespace

void writeSdkIndexMemTblCompact(ByteWriter& w, const QList<quint32>& values)
{
    const quint32 largest = values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
    w.u32(largest < 256 && !values.isEmpty() ? values.first() : largest);
    w.append(listImage(values));
}

void writeSdkTextOriginTbl(ByteWriter& w, const QList<ObjPoint>& points)
{
    w.u32(0);
    w.u32(kListMarker);
    w.u32(0);
    for (const ObjPoint& p : points)
        w.point(p);
}

void writeSdkTextByteCol(ByteWriter& w, const QByteArray& bytes)
{
    w.u32(0);
    w.u32(kListMarker);
    w.append(paddedBytes(bytes));
}

void writeSdkTextFlagsDataTbl(ByteWriter& w, const QByteArray& flags)
{
    const qint64 start = w.size();
    w.u32(0);
    w.u32(1);
    w.u32(1);
    w.append(flags);
    w.align(4);
    const qint64 rounded = (flags.size() + 3) / 4 * 4;
    w.zeros(start + std::max<qint64>(rounded, 12) + 12 - w.size());
    w.patch32(start, quint32(w.size() - start));
    w.append(general::kSdkTextFlagsToc);
}

QByteArray buildTextSubTable(const QList<TextRow>& rows, const QList<quint64>& stringRefs, quint32 position)
{
    const qsizetype n = rows.size();
    QList<quint32> refs, heights;
    QList<ObjPoint> origins;
    QByteArray alignments, orientations, fonts, flags;
    for (qsizetype i = 0; i < n; ++i) {
        const TextRow& r = rows[i];
        refs.append(quint32(stringRefs.value(i)) + 1);
        heights.append(quint32(std::max(r.height, 0)) + 1);
        origins.append(r.origin);
        alignments.append(char(r.alignment));
        orientations.append(char(r.orientation));
        fonts.append(char(r.font));
        flags.append(char(r.flags));
    }

    // Members in written order: 0x302 strings, 0x303 heights, 0x304 origins,
    // 0x305 alignments, 0x306 orientations, 0x307 fonts, 0x300 flags.
    QByteArray m[7];
    if (n == 1) {
        const TextRow& r = rows[0];
        m[0] = u32Bytes({0xFFFFFFFFu, kListMarker, quint32(widthCodeOf(refs[0]))});
        m[1] = u32Bytes({refs[0], kListMarker, quint32(widthCodeOf(heights[0]))});
        m[2] = u32Bytes({heights[0], kListMarker, quint32(r.origin.x)});
        m[3] = u32Bytes({quint32(r.origin.y), kListMarker});
        m[4] = u32Bytes({r.alignment, kListMarker});
        m[5] = u32Bytes({r.orientation, kListMarker});
        // The stored single-text flags column, with this text's flags byte.
        m[6] = u32Bytes({r.font}) + general::kSdkTextFlags1.mid(4);
        m[6][kSingleTextFlagsByte] = char(r.flags);
    } else {
        const QByteArray refImage = image(writeSdkIndexMemTbl, refs);
        m[0] = withoutCarry(refImage);
        ByteWriter h;
        writeSdkPathExtIndexMemTbl(h, heights, carryWord(refImage));
        m[1] = h.take();
        const QByteArray originImage = image(writeSdkTextOriginTbl, origins);
        m[2] = carryWord(image(writeSdkIndexMemTblCompact, heights)) + u32Bytes({kListMarker})
            + withoutCarry(originImage.mid(12));
        const QByteArray byteLists[3] = {alignments, orientations, fonts};
        QByteArray carry = carryWord(originImage);
        for (int i = 0; i < 3; ++i) {
            m[3 + i] = carry + u32Bytes({kListMarker}) + withoutCarry(paddedBytes(byteLists[i]));
            carry = carryWord(image(writeSdkTextByteCol, byteLists[i]));
        }
        m[6] = carry + image(writeSdkTextFlagsDataTbl, flags);
    }

    const quint64 ids[7] = {0x302, 0x303, 0x304, 0x305, 0x306, 0x307, 0x300};
    QList<PendingCol> columns;
    for (int i = 0; i < 7; ++i)
        columns.append(fixedCol(ids[i], m[i]));
    const quint32 count = quint32(n);
    const QByteArray table =
        writeNestedObjTable(count, columns, 12, n > 4 ? allocatedRowsFor(count) : 0, subTableBase(position));
    return wrapShapeSubTable(position, table);
}

} // namespace oa
