// The writer's byte buffer, column encodings and nested object tables.

#include "bytereader.h"
#include "oawritebytes.h"
#include "oawritenested.h"
#include "writetestutil.h"

#include <gtest/gtest.h>

#include <limits>

using namespace writetest;

namespace {

QByteArray packed(qint32 v)
{
    // A fresh writer for each value keeps the result to the bytes of that one integer.
    oa::ByteWriter w;
    w.packedInt(v);
    return w.take();
}

TEST(WriteBytes, PackedIntegers)
{
    // The cases follow one form. The top three bits of the first byte hold the low bits of the
    // magnitude, the next bit the sign, the next three the number of further bytes, and the lowest
    // says the value was divided by 100. So 1000 is stored as 10: low bits 2, one further byte
    // worth 8, giving 43 01.
    const struct {
        qint32 value;
        const char* bytes;
    } cases[] = {
        {0, "01"},
        {100, "21"},
        {5, "A0"},
        {-5, "B0"},
        {300, "61"},
        {7, "E0"},
        {8, "02 01"},
        {-100, "31"},
        {2048, "04 00 01"},
        // Either side of the magnitudes whose forms are looked up.
        {1023, "E2 7F"},
        {-1023, "F2 7F"},
        {1024, "02 80"},
        {-1024, "12 80"},
        {-1025, "32 80"},
        {1000, "43 01"},
        {std::numeric_limits<qint32>::max(), "E8 FF FF FF 0F"},
        {std::numeric_limits<qint32>::min(), "18 00 00 00 10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spaced(packed(c.value)), spaced(hex(c.bytes))) << c.value;
}

// Every value of a range that spans the looked-up magnitudes and those past
// them, one after another, reads back as written.
TEST(WriteBytes, PackedIntegersReadBack)
{
    // The range runs past 65536 on both sides of zero, so negative values and forms with further
    // bytes are included.
    constexpr qint32 kLimit = 70000;
    oa::ByteWriter w;
    for (qint32 v = -kLimit; v <= kLimit; ++v)
        w.packedInt(v);
    const oa::ByteReader r(w.take(), false);
    qint64 at = 0;
    for (qint32 v = -kLimit; v <= kLimit; ++v) {
        qint64 length = 0;
        // The values stand back to back without separators, so each position depends on all
        // lengths before it. The assertion stops at the first mismatch, since everything after it
        // would be misread.
        ASSERT_EQ(r.packedInt4(at, length), v) << at;
        at += length;
    }
    // The reader must end exactly at the end of the buffer, with no byte left over.
    EXPECT_EQ(at, r.size());
}

TEST(WriteBytes, PackedPointArrays)
{
    // The first point is written whole and each later one as a step from the point before: from
    // 200, 0 to 100, 300 is -100 and 300, stored as 31 61. Orthogonal lists store one number per
    // step, because the direction alternates, and the vertical flag says which direction comes
    // first.
    const struct {
        const char* name;
        QList<oa::ObjPoint> points;
        bool orthogonal;
        bool vertical;
        const char* bytes;
    } cases[] = {
        {"empty list", {}, false, false, ""},
        {"single origin", {{0, 0}}, false, false, "01 01"},
        {"general deltas", {{0, 0}, {200, 0}, {100, 300}}, false, false, "01 01 41 01 31 61"},
        {"orthogonal, horizontal first", {{0, 0}, {10, 0}, {10, 20}}, true, false, "01 01 42 01 82 02"},
        {"orthogonal, vertical first", {{0, 0}, {0, 10}, {10, 10}}, true, true, "01 01 42 01 42 01"},
        // Four further bytes for the largest step, a scaled -100, and a step
        // that wraps in 32 bits to +1.
        {"wide and wrapping deltas", {{0, 0}, {INT32_MAX, -100}, {INT32_MIN, -100}}, false, false,
            "01 01 E8 FFFFFF0F 31 20 01"},
    };
    for (const auto& c : cases) {
        oa::ByteWriter w;
        w.u8(0xAA); // the count excludes what was there before
        const qint64 n = w.packedPointArray(c.points, c.orthogonal, c.vertical);
        // The returned count covers this call only, and an empty list returns 0.
        EXPECT_EQ(n, hex(c.bytes).size()) << c.name;
        EXPECT_EQ(spaced(w.take().mid(1)), spaced(hex(c.bytes))) << c.name;
    }
}

TEST(WriteBytes, Alignment)
{
    // The lengths cover both an aligned start and gaps: 8 and 12 stay as they are under align(4),
    // 9 grows to 12 and 15 to 16. Aligning to 8 afterwards takes 12 on to 16.
    for (int length : {8, 9, 12, 15}) {
        oa::ByteWriter w;
        w.zeros(length);
        w.align(4);
        EXPECT_EQ(w.size(), (length + 3) / 4 * 4) << length;
        w.align(8);
        EXPECT_EQ(w.size() % 8, 0) << length;
    }
    oa::ByteWriter w;
    // A negative count writes nothing, the same as zero.
    w.zeros(-3);
    w.zeros(0);
    EXPECT_EQ(w.size(), 0);
}

TEST(WriteBytes, PatchKeepsLength)
{
    oa::ByteWriter w;
    w.zeros(16);
    // Patching overwrites bytes that exist already, so the room has to be written first. The words
    // are stored with the low byte first.
    w.patch32(4, 0x11223344u);
    w.patch64(8, 0x0102030405060708ull);
    EXPECT_EQ(w.size(), 16);
    EXPECT_EQ(spaced(w.take()), spaced(hex("00000000 44332211 0807060504030201")));
}

TEST(WriteBytes, IndexArrayWidths)
{
    QList<quint32> upTo255;
    for (quint32 v = 0; v <= 255; ++v)
        upTo255.append(v);
    // Two head words come first, the marker and the width, then the values padded to a full word.
    // Three one-byte values make 8 + 3 = 11 bytes, padded to 12. An empty list still writes the
    // head, with width 1.
    const struct {
        const char* name;
        QList<quint32> values;
        quint32 width;
        qint64 size;
    } cases[] = {
        {"empty", {}, 1, 8},
        {"three small values", {1, 2, 3}, 1, 12},
        {"0..255", upTo255, 1, 8 + 256},
        {"256", {0, 256}, 2, 12},
        {"0x10000", {0x10000}, 4, 12},
        {"top bit set", {0x80000000u, 1}, 4, 16},
    };
    for (const auto& c : cases) {
        oa::ByteWriter w;
        oa::writeIndexArray(w, c.values);
        EXPECT_EQ(w.size(), c.size) << c.name;
        const QByteArray b = w.take();
        EXPECT_EQ(u32At(b, 0), 0xC8000000u) << c.name;
        EXPECT_EQ(u32At(b, 4), c.width) << c.name;
    }
    oa::ByteWriter w;
    oa::writeIndexArray(w, {1, 2, 3});
    EXPECT_EQ(spaced(w.take()), spaced(hex("000000C8 01000000 01020300")));
}

TEST(WriteBytes, ColumnWidths)
{
    // One large value sets the width for the whole column, wherever it stands. Values that only
    // fill the two bytes between them, such as 0x8000 and 0x7FFF, don't push the width up to 4.
    const struct {
        const char* name;
        QList<quint32> values;
        int width;
    } cases[] = {
        {"empty", {}, 1},
        {"all below 256", {0x80, 0x7F, 0}, 1},
        {"one of 256", {1, 0x100, 2}, 2},
        {"bits of two bytes spread over values", {0x8000, 0x7FFF}, 2},
        {"one of 0x10000 last", {0xFFFF, 3, 0x10000}, 4},
        {"top bit set", {0x80000000u}, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oa::widthCode(c.values), c.width) << c.name;
}

TEST(WriteBytes, StoredReferencesAreOneBased)
{
    // Adding one makes room for 0 as the stored form of no reference. The all-ones value wraps
    // round to it, and no other value does.
    EXPECT_EQ(oa::bias1QVec({0, 4, 0xFFFFFFFFu}), (QList<quint32>{1, 5, 0}));
    EXPECT_TRUE(oa::bias1QVec({}).isEmpty());
}

TEST(WriteBytes, FlagsTable)
{
    oa::ByteWriter w;
    // Three head words are followed by 16-bit entries. Three entries take 6 bytes, so two zero
    // bytes fill up the last word.
    oa::writeFlagsDataTbl(w, {8, 0x27, 3});
    EXPECT_EQ(spaced(w.take()), spaced(hex("00000000 01000000 02000000 0800 2700 0300 0000")));
}

TEST(WriteBytes, AllocatedRows)
{
    // Allocation goes in powers of two from 8 up to 1024, then in multiples of 1024. 70000 rows
    // get 69 x 1024 = 70656, where doubling would have given 131072.
    const std::pair<quint32, quint32> cases[] = {
        {0, 8}, {5, 8}, {9, 16}, {300, 512}, {512, 512}, {513, 1024}, {600, 1024}, {1025, 2048}, {70000, 70656}};
    for (const auto& [rows, allocated] : cases)
        EXPECT_EQ(oa::allocatedRowsFor(rows), allocated) << rows;
}

TEST(WriteNested, EmptyTable)
{
    const QByteArray t = oa::writeNestedObjTable(0, {});
    // Even an empty table has its four count members: 24 bytes of head, 3 x 32 bytes for ids,
    // offsets and sizes, and four words of data make 136.
    ASSERT_EQ(t.size(), 136);
    const NestedTable n = parseNestedTable(t);
    EXPECT_EQ(u32At(t, 0), 4u);
    EXPECT_EQ(n.dataOffsetAt, 8);
    EXPECT_EQ(n.dataOffset, 120u);
    EXPECT_EQ(n.capacity, 4u);
    EXPECT_EQ(n.ids(), (QList<quint64>{1, 2, 3, 4}));
    EXPECT_EQ(n.allocatedRows(), 8u);
    EXPECT_EQ(n.rows(), 0u);
    EXPECT_EQ(n.members[0].offset, 120u);
    EXPECT_EQ(n.members[3].offset, 132u);
}

TEST(WriteNested, AllocatedRowsAndCapacity)
{
    const std::pair<quint32, quint32> rows[] = {{9, 16}, {8, 8}, {1000, 1024}};
    for (const auto& [count, allocated] : rows)
        EXPECT_EQ(parseNestedTable(oa::writeNestedObjTable(count, {})).allocatedRows(), allocated) << count;
    // A row count given by the caller is taken as it is, without rounding: 77 stays 77.
    EXPECT_EQ(parseNestedTable(oa::writeNestedObjTable(3, {}, 0, 77)).allocatedRows(), 77u);

    QList<oa::PendingCol> six;
    for (quint64 id = 0x300; id < 0x306; ++id)
        six.append(oa::fixedCol(id, words({quint32(id)})));
    const QByteArray t = oa::writeNestedObjTable(1, six, 34);
    const NestedTable n = parseNestedTable(t);
    EXPECT_EQ(n.capacity, 34u);
    EXPECT_EQ(n.members.size(), 10);
    // 24 + 3 x 80 bytes of arrays, then the reserve of 24 x 24 - 4 bytes.
    EXPECT_EQ(n.dataOffset, 24u + 240u + 572u);
}

TEST(WriteNested, AlignmentBase)
{
    // The data offset field goes to the first place, from byte 4 on, where base plus position is a
    // multiple of 8. Base 6 needs 10, since 2 would lie inside the first word.
    const std::pair<quint32, qint64> cases[] = {{0, 8}, {4, 4}, {2, 6}, {6, 10}, {12, 4}};
    for (const auto& [base, at] : cases) {
        const QByteArray t = oa::writeNestedObjTable(0, {}, 0, 0, base);
        const NestedTable n = parseNestedTable(t, base);
        EXPECT_EQ(n.dataOffsetAt, at) << base;
        // With no columns and no free slots, the four count words are the last 16 bytes of the
        // table.
        EXPECT_EQ(n.dataOffset, quint64(t.size() - 16)) << base;
        EXPECT_EQ((base + n.dataOffsetAt) % 8, 0) << base;
    }
}

// With free slots in the contents, the data starts 20 + 24 x capacity bytes
// into the table whether the contents needed padding or not, as in the kit's
// files.
TEST(WriteNested, FreeSlotsEndWhereTheKitEndsThem)
{
    // Five members in six slots leave one free. At base 0 that makes 24 + 120 + 20 = 164 bytes; at
    // base 4 the head has no padding and takes 20, so the reserve is 24 and the sum stays the
    // same.
    for (quint32 base : {0u, 4u}) {
        const NestedTable n = parseNestedTable(oa::writeNestedObjTable(1, {}, 6, 0, base), base);
        EXPECT_EQ(n.dataOffset, 20u + 24u * 6) << base;
    }
}

// The kit's layout: the count words where their offsets point, then a word
// heading the free rows (none), then each column one word after its offset.
TEST(WriteNested, OffsetBias)
{
    const QByteArray t = oa::writeNestedObjTable(3, {oa::fixedCol(0x300, words({7}))}, 0, 0, 0, true);
    const NestedTable n = parseNestedTable(t, 0, true);
    EXPECT_EQ(n.dataOffset, 144u);
    ASSERT_EQ(n.members.size(), 5);
    const quint32 counts[] = {0, 8, 3, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(n.members[i].offset, 144u + 4 * i) << i;
        EXPECT_EQ(u32At(t, qint64(n.members[i].offset)), counts[i]) << i;
    }
    EXPECT_EQ(u32At(t, 160), 0xFFFFFFFFu);
    // The column's offset names the word heading the free rows, while its value 7 stands at 164.
    // Reading at the plain offset would give 0xFFFFFFFF, so the parser has to be told of the bias.
    EXPECT_EQ(n.members[4].offset, 160u);
    EXPECT_EQ(u32At(t, 164), 7u);
}

TEST(WriteNested, ColumnsArePaddedAndSplit)
{
    // Six bytes are padded to 8, and the member's size counts the padding.
    oa::PendingCol six{0x300, [](oa::ByteWriter& w) { w.zeros(6); }};
    oa::PendingCol tailed{0x304, [](oa::ByteWriter& w) { w.append(words({1, 2, 3})); }, 0x100, 4};
    oa::PendingCol split{0x302, [](oa::ByteWriter& w) { w.append(words({1, 2, 3, 4, 5})); }};
    // The sub-members are cut from the end of the column and the main member keeps the rest: 20
    // bytes less 8 and 4 leave 8 for 0x302. The last word, 5, therefore belongs to 0x100.
    split.subMemberIds = {0x304, 0x100};
    split.subMemberSizes = {8, 4};
    split.tailMemberId = 0x999; // ignored when sub-members are given
    const NestedTable n = parseNestedTable(oa::writeNestedObjTable(1, {six, tailed, split}));
    // An id may occur more than once, as 0x304 and 0x100 do here. That is why the checks below go
    // by position and not by id.
    EXPECT_EQ(n.ids(), (QList<quint64>{1, 2, 3, 4, 0x300, 0x304, 0x100, 0x302, 0x304, 0x100}));
    EXPECT_EQ(n.members[4].size, 8u);
    EXPECT_EQ(n.members[5].size, 8u);
    EXPECT_EQ(n.members[6].size, 4u);
    EXPECT_EQ(n.members[6].offset, n.members[5].offset + 8);
    EXPECT_EQ(n.members[7].size, 8u);
    EXPECT_EQ(n.members[8].offset, n.members[7].offset + 8);
    EXPECT_EQ(n.members[8].size, 8u);
    EXPECT_EQ(n.members[9].size, 4u);
    EXPECT_EQ(u32At(n.bytes, qint64(n.members[9].offset)), 5u);
}

} // namespace
