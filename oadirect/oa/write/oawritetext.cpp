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

} // namespace

void writeSdkTextFlagsDataTbl(ByteWriter& w, const std::vector<TextRow>& rows)
{
    const qint64 start = w.size();
    w.u32(0);
    w.u32(1);
    w.u32(1);
    w.bytesOf(rows, [](const TextRow& r) { return r.flags; });
    w.align(4);
    const qint64 rounded = (qint64(rows.size()) + 3) / 4 * 4;
    w.zeros(start + std::max<qint64>(rounded, 12) + 12 - w.size());
    w.patch32(start, quint32(w.size() - start));
    w.append(general::kSdkTextFlagsToc);
}

void writeTextSubTable(ByteWriter& w, const std::vector<TextRow>& rows, const quint64* stringRefs)
{
    const qsizetype n = qsizetype(rows.size());
    // The stored references and heights are taken from the rows as they are
    // written.
    const TextRow* row = rows.data();
    auto ref = [stringRefs](qsizetype i) { return quint32(stringRefs[i]) + 1; };
    auto height = [row](qsizetype i) { return quint32(std::max(row[i].height, 0)) + 1; };

    // Members in written order: 0x302 strings, 0x303 heights, 0x304 origins,
    // 0x305 alignments, 0x306 orientations, 0x307 fonts, 0x300 flags.
    const quint64 ids[7] = {0x302, 0x303, 0x304, 0x305, 0x306, 0x307, 0x300};
    QList<PendingCol> columns;
    // Beyond one text each member ends with its list but for the last word,
    // which opens the next member. (The columns are written below, after
    // this scope: the carry lives as long as they do.)
    quint32 carry = 0;
    if (n == 1) {
        const TextRow& r = rows[0];
        QByteArray m[7];
        m[0] = u32Bytes({0xFFFFFFFFu, kListMarker, quint32(widthCodeOf(ref(0)))});
        m[1] = u32Bytes({ref(0), kListMarker, quint32(widthCodeOf(height(0)))});
        m[2] = u32Bytes({height(0), kListMarker, quint32(r.origin.x)});
        m[3] = u32Bytes({quint32(r.origin.y), kListMarker});
        m[4] = u32Bytes({r.alignment, kListMarker});
        m[5] = u32Bytes({r.orientation, kListMarker});
        // The stored single-text flags column, with this text's flags byte.
        m[6] = u32Bytes({r.font}) + general::kSdkTextFlags1.mid(4);
        m[6][kSingleTextFlagsByte] = char(r.flags);
        for (int i = 0; i < 7; ++i)
            columns.append(fixedCol(ids[i], m[i]));
    } else {
        auto byteColumn = [&](quint64 id, quint8 TextRow::*field) {
            return PendingCol{id, [&carry, &rows, field](ByteWriter& w) {
                                  w.u32(carry);
                                  w.u32(kListMarker);
                                  w.bytesOf(rows, [field](const TextRow& r) { return r.*field; });
                                  w.align(4);
                                  carry = w.dropLastWord();
                              }};
        };
        columns = {
            {ids[0],
                [&](ByteWriter& w) {
                    writeSdkIndexMemTblOf(w, n, ref);
                    carry = w.dropLastWord();
                }},
            {ids[1], [&](ByteWriter& w) { carry = writeSdkPathExtIndexMemTblOf(w, n, height, carry); }},
            {ids[2],
                [&](ByteWriter& w) {
                    w.u32(carry);
                    w.u32(kListMarker);
                    w.pointsOf(rows, [](const TextRow& r) -> const ObjPoint& { return r.origin; });
                    carry = w.dropLastWord();
                }},
            byteColumn(ids[3], &TextRow::alignment),
            byteColumn(ids[4], &TextRow::orientation),
            byteColumn(ids[5], &TextRow::font),
            {ids[6],
                [&](ByteWriter& w) {
                    w.u32(carry);
                    writeSdkTextFlagsDataTbl(w, rows);
                }},
        };
    }
    openShapeSubTable(w);
    const quint32 count = quint32(n);
    writeNestedObjTable(w, count, columns, 12, n > 4 ? allocatedRowsFor(count) : 0);
}

QByteArray buildTextSubTable(const QList<TextRow>& rows, const QList<quint64>& stringRefs, quint32 position)
{
    QList<quint64> refs = stringRefs;
    refs.resize(rows.size());
    const std::vector<TextRow> rowList(rows.begin(), rows.end());
    return bytesAtPosition(position, [&](ByteWriter& w) { writeTextSubTable(w, rowList, refs.constData()); });
}

} // namespace oa
