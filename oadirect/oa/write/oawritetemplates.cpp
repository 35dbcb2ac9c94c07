// The stored sections, written out from their contents: most are nested object
// tables (leading 4, member TOC, members back to back, a few trailing bytes).

#include "oawritetemplates.h"

#include "oawritebytes.h"

#include <QList>

#include <initializer_list>
#include <utility>

namespace oa::writetemplates {

namespace {

QByteArray u64s(std::initializer_list<quint64> words)
{
    ByteWriter w;
    for (quint64 v : words)
        w.u64(v);
    return w.take();
}

QByteArray zeroWords(int n)
{
    return QByteArray(4 * n, '\0');
}

// Pads the string with zero bytes, or cuts it, to exactly `size`, so the fields after it keep
// their offsets. "22.60.021" has 9 characters and gets 7 zeros in its 16-byte field.
QByteArray text(const char* s, int size)
{
    QByteArray b(s);
    b.resize(size, '\0');
    return b;
}

// A stored nested object table: data offset D, TOC capacity, the members in
// order (each directly after the one before, the first at D), trailing bytes.
QByteArray storedTable(quint64 dataOffset, quint32 capacity, const QList<std::pair<quint64, QByteArray>>& members,
    const QByteArray& trailing)
{
    ByteWriter w;
    w.u32(4);
    w.zeros(4);
    w.u64(dataOffset);
    w.u32(capacity);
    w.u32(quint32(members.size()));
    for (const auto& m : members)
        w.u64(m.first);
    // Offsets count from the table's own start. In the name table the four counts lie at 212, 216,
    // 220 and 224, and the next members at 228, 236 and 248.
    quint64 at = dataOffset;
    for (const auto& m : members) {
        w.u64(at);
        at += quint64(m.second.size());
    }
    for (const auto& m : members)
        w.u64(quint64(m.second.size()));
    // The id, offset and size arrays hold only the members present, so the room for the unused
    // capacity is zeroed here. The tables below use D = 20 + 24 * capacity, while the part written
    // so far takes 24 + 24 * members. The name table has 7 members and capacity 8: 192 bytes
    // written, 20 zeros, D = 212. The member count must therefore stay below the capacity.
    w.zeros(qint64(dataOffset) - w.size());
    for (const auto& m : members)
        w.append(m.second);
    w.append(trailing);
    return w.take();
}

// The four count members of a stored table.
QList<std::pair<quint64, QByteArray>> counts(quint32 allocated, quint32 rows)
{
    // Four bytes each, so a table's own first member starts 16 bytes after its data offset.
    return {{1, u32Bytes({0})}, {2, u32Bytes({allocated})}, {3, u32Bytes({rows})}, {4, u32Bytes({0})}};
}

const QByteArray kUnset = u32Bytes({0x80000000u});
// An inverted box (minimum corner at the largest value, maximum at the smallest) without its
// fourth word. That last 0x80000000 opens the next member, so a member using this must be followed
// by one that starts with it.
const QByteArray kEmptyBox3 = u32Bytes({0x7FFFFFFFu, 0x7FFFFFFFu, 0x80000000u});

// The ids the flag members list, and the values that go with them.
const QByteArray kFlagIds12 = u64s({256, 257, 258, 259, 261, 262, 263, 512, 768, 769, 770, 771});

QByteArray flagIds(int k)
{
    // Eight bytes per id, with `k` at most 12; flagIds(9) ends with 768.
    return kFlagIds12.left(8 * k);
}

QByteArray buildHeaderBody()
{
    constexpr quint64 kTemplateTime = 1700000000; // replaced by every save
    ByteWriter w;
    w.u32(0); // ZFlags
    w.u16(0); // DataModelRev
    w.append(text("2.2-p001 or above", 26));
    w.u16(6); // SoftwareBuildInfo
    w.u16(6);
    w.u32(607);
    w.append(text("22.60.021", 16));
    w.append(text("22.62.024", 16));
    w.append(text("linux_ubuntu2604_64 gcc_15.2.0", 32));
    w.u32(0x400); // Flags
    // The fields above add up to 108 bytes, which puts the three copies of the time at 108, 116
    // and 124. The save time is patched in by position, so a field added or resized above this
    // line moves all three.
    w.u32(quint32(kTemplateTime));
    w.u32(0); // CreateTime
    w.u64(kTemplateTime);
    w.u64(kTemplateTime); // LastSavedTime

    // DataTblMap: 73 table ids and their slots.
    w.u32(73);
    w.u32(97);
    // The ids 12 to 22, then 24, then 257 to 317 make 11 + 1 + 61 = 73, one for each slot number 0
    // to 72 written after them. A change to either range must keep the count and the slots in
    // step.
    for (quint64 id = 12; id <= 22; ++id)
        w.u64(id);
    w.u64(24);
    for (quint64 id = 257; id <= 317; ++id)
        w.u64(id);
    for (quint32 i = 0; i < 73; ++i)
        w.u32(i);
    w.zeros(16 * 4);
    w.u32(36);
    w.zeros(31 * 4);
    for (quint32 v = 73; v <= 80; ++v)
        w.u32(v);
    for (int i = 0; i < 16; ++i)
        w.u32(0xFFFFFFFFu);

    // DataTblMapDM4FixedTbls.
    w.u32(0);
    for (quint64 id : {8, 26, 27, 319, 320, 38, 39, 321, 322})
        w.u64(id);
    for (quint32 v = 73; v <= 80; ++v)
        w.u32(v);

    w.u32(0xFFFFFFFFu); // in-header data table 318
    return w.take();
}

} // namespace

// These constants are built during static initialisation, in the order they stand in. The ids and
// fill values they use must stay defined above them, and static initialisers in other source files
// can't rely on them being ready.
const QByteArray kHeaderBodyTemplate = buildHeaderBody();

const QByteArray kNameTblTemplate = storedTable(212, 8,
    counts(8, 1) + QList<std::pair<quint64, QByteArray>>{
        {0x100, u32Bytes({0xFFFFFFFFu, kListMarker})},
        {0x101, u32Bytes({1, kListMarker, 1})},
        {0x102, u32Bytes({2})},
    },
    zeroWords(1));

// Member 0x103 holds `k` flag ids, `k` 64-bit values and a tail of 2k - 1 words, here 12, 12 and
// 23. The 0x103 members of the tables below follow the same count, so a change of `k` changes all
// three parts.
const QByteArray kOccurrenceTblTemplate = storedTable(572, 23,
    counts(1, 1) + QList<std::pair<quint64, QByteArray>>{
        {0x104, u32Bytes({0xFFFFFFFFu, kListMarker})},
        {0x300, u32Bytes({0, kListMarker, 1})},
        {0x301, u32Bytes({1, kListMarker})},
        {0x302, u32Bytes({0, kListMarker})},
        {0x303, u32Bytes({0})},
        {0x304, kUnset},
        {0x305, kUnset},
        {0x306, kUnset},
        {0x307, kUnset},
        {0x308, kUnset},
        {0x309, kUnset},
        {0x30A, kUnset},
        {0x30B, kUnset},
        {0x100, kUnset},
        {0x103,
            u32Bytes({3, 16, 1, 2, 14, 0, 0, 0, 16, 12}) + flagIds(12)
                + u64s({15, 14, 13, 12, 11, 10, 8, 9, 1, 2, 3, 0}) + zeroWords(23)},
        {0x30C, u32Bytes({0})},
    },
    zeroWords(1));

// The design box at 388 spans two members: three words end 0x302 and the fourth, at 400, is the
// whole of 0x100. These two must stay next to each other, and a change of size in a member before
// them moves the box.
const QByteArray kBlockTblTemplate = storedTable(332, 13,
    counts(1, 1) + QList<std::pair<quint64, QByteArray>>{
        {0x104, u32Bytes({0xFFFFFFFFu, kListMarker})},
        {0x300, u32Bytes({0, kListMarker})},
        {0x301, u32Bytes({0, kListMarker, 0, 0})},
        {0x302, u32Bytes({0, kListMarker}) + kEmptyBox3},
        {0x100, kUnset},
        {0x103,
            u32Bytes({1, 16, 1, 2, 0, 0, 0, 16, 10}) + flagIds(10) + u64s({15, 14, 13, 12, 11, 10, 8, 9, 0, 1})
                + zeroWords(18) + u32Bytes({2})},
    },
    zeroWords(1));

// The one-byte member 0x30A leaves the trailing bytes unaligned and the table 941 bytes long.
// Those bytes are given with their length because a plain C string would end at the first zero.
const QByteArray kModuleTblTemplate = storedTable(548, 22,
    counts(1, 1) + QList<std::pair<quint64, QByteArray>>{
        {0x104, u32Bytes({0xFFFFFFFFu, kListMarker})},
        {0x300, u32Bytes({0, kListMarker, 1})},
        {0x301, u32Bytes({1, kListMarker, 1, 1})},
        {0x306, u32Bytes({0, kListMarker, 1})},
        {0x302, u32Bytes({1})},
        {0x303, kUnset},
        {0x304, kUnset},
        {0x305, kUnset},
        {0x307, kUnset},
        {0x100, kUnset},
        {0x103,
            u32Bytes({2, 16, 1, 2, 0, 0, 0, 16, 11}) + flagIds(11)
                + u64s({15, 14, 13, 12, 11, 10, 8, 9, 0, 1, 2}) + zeroWords(21)},
        {0x309, u32Bytes({0})},
        {0x30A, QByteArray(1, '\0')},
    },
    QByteArray("\0\0\0\1", 4));

// Member 0x103 starts at 596. The flags slice at 624 skips its first seven words and runs from the
// pair 16, 9 to the member's end: 8 + 72 + 72 + 68 = 220 bytes. A change of size before or within
// it must be matched in the slice constants.
const QByteArray kLppHeaderTblTemplate = storedTable(500, 20,
    counts(8, 1) + QList<std::pair<quint64, QByteArray>>{
        {0x104, u32Bytes({0xFFFFFFFFu, kListMarker})},
        {0x300, u32Bytes({0, kListMarker, 1})},
        {0x301, u32Bytes({4, kListMarker, 1})},
        {0x302, u32Bytes({22, kListMarker, 1})},
        {0x308, u32Bytes({2, kListMarker, 1})},
        {0x309, u32Bytes({1, kListMarker, 0, 0, 1000})},
        {0x100, u32Bytes({2000})},
        {0x103,
            u32Bytes({4, 16, 1, 2, 0, 0, 0, 16, 9}) + flagIds(9) + u64s({15, 14, 13, 12, 11, 10, 8, 9, 0})
                + zeroWords(17)},
    },
    zeroWords(1));

// Members 0x310, 0x311 and 0x314 each open with the last word of the box before them. Member 0x103
// starts at 908, so the slice at 936 again begins seven words in and takes 8 + 88 + 88 + 84 = 268
// bytes.
const QByteArray kLayerHeaderTblTemplate = storedTable(716, 29,
    counts(8, 1) + QList<std::pair<quint64, QByteArray>>{
        {0x104, u32Bytes({0xFFFFFFFFu, kListMarker})},
        {0x300, u32Bytes({0, kListMarker, 1})},
        {0x301, u32Bytes({4, kListMarker, 1})},
        {0x302, u32Bytes({1, kListMarker, 1})},
        {0x303, u32Bytes({1, kListMarker, 1})},
        {0x304, u32Bytes({1, kListMarker, 1})},
        {0x30B, u32Bytes({1, kListMarker, 1})},
        {0x30C, u32Bytes({2, kListMarker, 1})},
        {0x30D, u32Bytes({1, kListMarker, 1})},
        {0x30F, u32Bytes({1, kListMarker}) + kEmptyBox3},
        {0x310, u32Bytes({0x80000000u, kListMarker}) + kEmptyBox3},
        {0x311, u32Bytes({0x80000000u, kListMarker}) + kEmptyBox3},
        {0x314, u32Bytes({0x80000000u, kListMarker})},
        {0x100, u32Bytes({0})},
        {0x103,
            u32Bytes({4, 16, 1, 2, 0, 0, 0, 16, 11}) + flagIds(11)
                + u64s({15, 14, 13, 12, 11, 10, 8, 9, 0, 1, 2}) + zeroWords(21)},
    },
    zeroWords(1));

// The first 12 of the 23 values go with the ids; the other 11 and the closing zero word form the
// 23-word tail.
const QByteArray kShapeCol0x103TailTemplate = u32Bytes({16, 12}) + flagIds(12)
    + u64s({15, 14, 13, 12, 11, 10, 8, 9, 0, 4, 5, 7, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1}) + zeroWords(1);
const QByteArray kShapeCol0x104Template = u32Bytes({0xFFFFFFFFu, kListMarker});
const QByteArray kShapeCol0x300Template = u32Bytes({0, kListMarker});
const QByteArray kShapeCol0x305Template = u32Bytes({0});

} // namespace oa::writetemplates

namespace oa::general {

const QByteArray kSdkTextFlagsToc =
    u32Bytes({0, 0, 0, 8, 3, 0x300, 0, 0x301, 0, 0x302, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0});
// The first word is the font, which the one-text writer replaces. The 16 is the byte length of the
// four words from itself to the flags word 6, and that flags byte lies at offset 16 of the member.
// The TOC above must be defined first, as it is copied here.
const QByteArray kSdkTextFlags1 = u32Bytes({3, 16, 1, 1, 6}) + kSdkTextFlagsToc;

} // namespace oa::general
