// Shape column encodings and the sub-tables nested in the shape table: point
// lists, paths, texts, arcs and donuts.

#include "oawriteshapecolumns.h"
#include "oawritesubtables.h"
#include "oawritetemplates.h"
#include "writetestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace writetest;

namespace {

// Each callback gets a fresh writer, so the bytes compared belong to that one call and start at
// position 0. Layouts that depend on their start go through oa::bytesAtPosition instead.
template <typename Write>
QByteArray bytesOf(Write write)
{
    oa::ByteWriter w;
    write(w);
    return w.take();
}

// The index member of a list of values.
void sdkIndex(oa::ByteWriter& w, const QList<quint32>& values)
{
    oa::writeSdkIndexMemTblOf(w, values.size(), [&values](qsizetype i) { return values[i]; });
}

// The leading zero is a whole word in front of the marker: {1, 2, 3} with it begins 00000000
// 000000C8, while {5} without it begins with the marker itself.
void spillIndex(oa::ByteWriter& w, const QList<quint32>& values, bool leadingZero)
{
    oa::writeSpillIndexCol(w, values.constData(), values.size(), leadingZero);
}

// A sub-table of the given bytes, opened in its column.
std::function<void(oa::ByteWriter&)> openWith(const QByteArray& table)
{
    // The table is captured by value because the returned function runs later, when the argument
    // it came from may already be gone.
    return [table](oa::ByteWriter& w) {
        oa::openShapeSubTable(w);
        w.append(table);
    };
}

// Words are little-endian, so the marker 0xC8000000 reads 000000C8. The word after it is the byte
// width shared by the values: {1, 300} needs 2 because 300 does not fit one byte. A single value
// in the sdk form has no width word and follows the marker as a full word. The sdk form pads three
// bytes to four; the spill form stops at its last value and writes the width even for one value.
TEST(WriteShapeColumns, Encodings)
{
    // Four distinct bytes make the place where the table lands visible. From position 6, two
    // padding bytes reach the multiple of 4 at 8 before the zero word; positions 4 and 8 need
    // none.
    const QByteArray table = hex("AABBCCDD");
    const struct {
        const char* name;
        QByteArray actual;
        const char* expected;
    } cases[] = {
        {"sdk index, one value", bytesOf([](auto& w) { sdkIndex(w, {300}); }),
            "FFFFFFFF 000000C8 2C010000"},
        {"sdk index, two values", bytesOf([](auto& w) { sdkIndex(w, {1, 300}); }),
            "FFFFFFFF 000000C8 02000000 01002C01"},
        {"sdk index, three bytes padded", bytesOf([](auto& w) { sdkIndex(w, {1, 2, 3}); }),
            "FFFFFFFF 000000C8 01000000 01020300"},
        {"spill index with leading zero", bytesOf([](auto& w) { spillIndex(w, {1, 2, 3}, true); }),
            "00000000 000000C8 01000000 010203"},
        {"spill index, no padding", bytesOf([](auto& w) { spillIndex(w, {5}, false); }),
            "000000C8 01000000 05"},
        {"sentinel words", bytesOf([](auto& w) { oa::writeSentinelWords(w, 7); }),
            "FFFFFF7F FFFFFF7F 00000080 00000080 FFFFFF7F FFFFFF7F 00000080"},
        // A sub-table sits one word into its column, wherever the column starts.
        {"sub-table at 8", oa::bytesAtPosition(8, openWith(table)), "00000000 AABBCCDD"},
        {"sub-table at 4", oa::bytesAtPosition(4, openWith(table)), "00000000 AABBCCDD"},
        {"sub-table at 6", oa::bytesAtPosition(6, openWith(table)), "0000 00000000 AABBCCDD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spaced(c.actual), spaced(hex(c.expected))) << c.name;
}

// A list is cut into words of 4 / width values, and its last word, full or not, opens the next
// column. So {2, 3} leaves nothing in its own column and the next one starts 02030000. {300, 301,
// 302} at 2 bytes each keeps 300 and 301, and 302 goes on as 0x012E. An empty list keeps width 1
// and carries 0.
TEST(WriteShapeColumns, CarryChains)
{
    // Each column: the previous list's last group, the marker, the width and
    // the values that do not go on into the next column.
    const struct {
        const char* name;
        QList<QList<quint32>> lists;
        // One expected column per list, in the same order; the first opens with a zero word
        // because no list comes before it.
        QList<const char*> columns;
        // The last list has no column after it, so its final group comes back as the return value
        // and the caller has to place it.
        quint32 carry;
    } cases[] = {
        {"short lists fit one word", {{2, 3}, {21, 21}}, {"00000000 000000C8 01000000", "02030000 000000C8 01000000"},
            0x1515},
        {"two 2-byte values", {{300, 2}, {70000}}, {"00000000 000000C8 02000000", "2C010200 000000C8 04000000"},
            70000},
        {"three 2-byte values keep two", {{300, 301, 302}},
            {"00000000 000000C8 02000000 2C012D01"}, 0x012E},
        {"five values keep four", {{1, 2, 3, 4, 5}}, {"00000000 000000C8 01000000 01020304"}, 5},
        {"an empty list", {{}}, {"00000000 000000C8 01000000"}, 0},
    };
    for (const auto& c : cases) {
        QList<QByteArray> columns;
        EXPECT_EQ(oa::writeCarryChain(columns, c.lists), c.carry) << c.name;
        // This has to stop the test, since the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(columns.size(), c.columns.size()) << c.name;
        for (qsizetype i = 0; i < columns.size(); ++i)
            EXPECT_EQ(spaced(columns[i]), spaced(hex(c.columns[i]))) << c.name << ' ' << i;
    }
    // Values above 65535 take 4 bytes, the step after 2, so each fills a word: two are kept and
    // the third is the carry.
    const oa::CarrySplit wide = oa::carrySplit({70000, 70001, 70002});
    EXPECT_EQ(wide.width, 4);
    EXPECT_EQ(wide.kept, 2);
    EXPECT_EQ(wide.carry, 70002u);
}

// The output is four head words, a run of zero bytes and a slice of the template. In these cases
// the first word is the count plus 3 and the second is 16 + 4 * (count / 2), with the division
// rounding down: counts 2 and 3 both give 20, and 9 gives 12 and 32.
TEST(WriteShapeColumns, HeaderFlagArrays)
{
    const QByteArray tpl = oa::writetemplates::kLppHeaderTblTemplate;
    const struct {
        quint32 count;
        // Zero leaves the first head word derived from the count; another value replaces that word
        // alone. Count 2 with 14 still has 20 in its second word and 16 zero bytes.
        quint32 override;
        QByteArray head;
        int zeros;
    } cases[] = {
        {1, 0, words({4, 16, 1, 2}), 12},
        {2, 0, words({5, 20, 1, 2}), 16},
        {3, 0, words({6, 20, 1, 2}), 20},
        {4, 0, words({7, 24, 1, 2}), 24},
        {2, 14, words({14, 20, 1, 2}), 16},
        {9, 0, words({12, 32, 1, 2}), 32},
    };
    for (const auto& c : cases) {
        const QByteArray b =
            bytesOf([&](auto& w) { oa::writeHeaderFlagArrays(w, c.count, tpl, 624, 220, c.override); });
        EXPECT_EQ(b.left(16), c.head) << c.count;
        EXPECT_EQ(b.mid(16, c.zeros), QByteArray(c.zeros, '\0')) << c.count;
        // Comparing everything after the zeros, not just 220 bytes, also proves that nothing is
        // written behind the template slice.
        EXPECT_EQ(b.mid(16 + c.zeros), tpl.mid(624, 220)) << c.count;
    }
    // A negative length copies up to the template's first zero byte.
    const QByteArray upToZero =
        bytesOf([](auto& w) { oa::writeHeaderFlagArrays(w, 1, QByteArray("ab\0cd", 5), 0, -1, 0); });
    // For a count of 1 the copy starts at 28, after 16 bytes of head words and 12 zero bytes. The
    // explicit length 5 keeps the bytes behind the embedded zero in the template, so stopping
    // early is the writer's doing.
    EXPECT_EQ(upToZero.mid(28), QByteArray("ab"));
}

// The expected descriptors equal four times the point count, plus 1 for the general form or 2 for
// the orthogonal one, plus 2 more if the first step is vertical. The rectangle gives 16 + 2 = 18,
// the vertical start with a turn 12 + 2 + 2 = 16, and the vertical start with a diagonal 12 + 1 +
// 2 = 15. Two horizontal steps in a row do not turn, so they are general: 12 + 1 = 13.
TEST(WriteGeometry, PointListForms)
{
    const struct {
        const char* name;
        QList<oa::ObjPoint> points;
        quint32 descriptor;
    } cases[] = {
        {"rectangle, horizontal first", {{0, 0}, {10, 0}, {10, 20}, {0, 20}}, 18},
        {"vertical first", {{0, 0}, {0, 10}, {10, 10}}, 16},
        {"diagonal", {{0, 0}, {10, 10}, {20, 10}}, 13},
        {"vertical, then diagonal", {{0, 0}, {0, 10}, {5, 15}}, 15},
        {"single point", {{3, 4}}, 6},
        {"all points equal", {{3, 4}, {3, 4}}, 10},
        {"two horizontal steps", {{0, 0}, {10, 0}, {20, 0}}, 13},
        // The orthogonal form turns at every point, repeats included: a
        // repeated point that breaks the alternation needs the general form.
        {"repeat breaks the turn", {{0, 0}, {10, 0}, {10, 0}, {10, 20}}, 17},
        {"repeat on the turn", {{0, 0}, {10, 0}, {10, 0}, {20, 0}}, 18},
    };
    for (const auto& c : cases) {
        const QByteArray member =
            bytesOf([&](auto& w) { oa::writePointArrayMemTblPrefixed(w, {c.points}, 0xFFFFFFFFu); });
        // The descriptor sits at byte 20, behind the prefix, the marker, a width, the list's
        // offset and a second width, each one word here because there is a single list.
        EXPECT_EQ(u32At(member, 20), c.descriptor) << c.name;
    }
}

// The same member is checked alone and then inside a sub-table, at two column positions. Its bytes
// must not change with the position; only the table's header shifts to keep the 8-byte fields
// aligned.
TEST(WriteGeometry, TriangleMember)
{
    const QList<oa::ObjPoint> triangle{{0, 0}, {200, 0}, {100, 300}};
    const QByteArray member =
        bytesOf([&](auto& w) { oa::writePointArrayMemTblPrefixed(w, {triangle}, 0xFFFFFFFFu); });
    EXPECT_EQ(spaced(member), spaced(hex("FFFFFFFF 000000C8 01000000 01000000 01000000 0D000000 40000000"
                                         "06000000 00000000 00000000 00000000 010141013161")));
    const QByteArray sub = oa::buildGeomSubTable({triangle}, 0);
    const NestedTable t = parseSubTable(sub);
    EXPECT_EQ(u32At(sub, 0), 0u);
    EXPECT_EQ(t.dataOffsetAt, 4); // laid out to start four bytes past an 8-byte boundary
    EXPECT_EQ(t.capacity, 6u);
    EXPECT_EQ(t.ids(), (QList<quint64>{1, 2, 3, 4, 0x300}));
    // The member is 50 bytes long (44 before the points and 6 of points), so the table stores it
    // with two zero bytes, up to the next multiple of 4.
    EXPECT_EQ(t.member(0x300), member + QByteArray(2, '\0'));
    EXPECT_EQ(t.rows(), 1u);
    // From position 4 the table itself starts at 8, behind the column's leading word. Four more
    // bytes are then needed before the data offset, which moves from byte 4 to byte 8.
    const QByteArray at4 = oa::buildGeomSubTable({triangle}, 4);
    EXPECT_EQ(parseSubTable(at4, 4).dataOffsetAt, 8);
    EXPECT_EQ(parseSubTable(at4, 4).member(0x300), t.member(0x300));
}

// Offsets into the data block are stored plus one: the first list starts at byte 0 and is stored
// as 1, the second at byte 7 and is stored as 8. Both fit one byte and share the word 0x0801. Each
// list has three points in the general form, 4 * 3 + 1 = 13, hence 0x0D0D.
TEST(WriteGeometry, DataBlockHeader)
{
    // Encodings of 7 and 9 bytes: offsets 1 and 8, 16 bytes used.
    const QList<oa::ObjPoint> seven{{0, 0}, {1, 1}, {2, 9}}; // 01 01 | 20 20 | 20 02 01
    const QList<oa::ObjPoint> nine{{0, 0}, {8, 8}, {9, 17}}; // 01 01 | 02 01 02 01 | 20 02 01
    QByteArray member = bytesOf([&](auto& w) { oa::writePointArrayMemTblPrefixed(w, {seven, nine}, 5); });
    EXPECT_EQ(u32At(member, 0), 5u);
    EXPECT_EQ(u32At(member, 12), 0x0801u);
    EXPECT_EQ(u32At(member, 20), 0x0D0Du);
    EXPECT_EQ(member.mid(24, 12), words({64, 16, 0}));
    EXPECT_EQ(member.size(), 24 + 12 + 8 + 16);

    // The first case passes the smallest capacity of 64, so 66 bytes take 128. The second fills a
    // page of 0x20000 bytes exactly, which already needs an entry for the page after it.
    const struct {
        int points;
        quint32 capacity;
        int pages;
    } cases[] = {{33, 128, 1}, {65536, 131072, 2}}; // 66 and 131072 bytes
    for (const auto& c : cases) {
        QList<oa::ObjPoint> list;
        for (int i = 0; i < c.points; ++i)
            list.append({i % 2, i % 2}); // 2 bytes per point: 2 x N in all
        member = bytesOf([&](auto& w) { oa::writePointArrayMemTblPrefixed(w, {list}, 0); });
        EXPECT_EQ(u32At(member, 24), c.capacity) << c.points;
        EXPECT_EQ(u32At(member, 28), quint32(2 * c.points)) << c.points;
        // The block's fixed words end at byte 36. Each page adds a 4-byte word and one byte, and
        // the data starts at the next multiple of 4: one page gives 41, rounded to 44, and two
        // give 46, rounded to 48.
        const qint64 dataAt = (36 + 5 * c.pages + 3) / 4 * 4;
        EXPECT_EQ(member.size(), dataAt + 2 * c.points) << c.points;
    }
}

// Each list of one or two values fits a word and therefore opens the member after the one that
// gives its width. Widths and extensions are stored plus one, styles as they are. Width 10 shows
// up as 0B at the start of 0x301, the extensions open 0x302 and 0x303, and the style opens 0x304.
// Widths 200 and 150 share one word as C9 97.
TEST(WritePath, OneAndTwoPaths)
{
    const QList<oa::ObjPoint> line{{0, 0}, {100, 0}};
    NestedTable t = parseSubTable(oa::buildPathSubTable({{10, 2, 0, 0}}, {line}, 0));
    EXPECT_EQ(t.capacity, 10u);
    EXPECT_EQ(t.ids(), (QList<quint64>{1, 2, 3, 4, 0x300, 0x301, 0x302, 0x303, 0x304}));
    EXPECT_EQ(spaced(t.member(0x300)), spaced(hex("FFFFFFFF 000000C8 01000000")));
    EXPECT_EQ(spaced(t.member(0x301)), spaced(hex("0B000000 000000C8 01000000")));
    EXPECT_EQ(spaced(t.member(0x302)), spaced(hex("01000000 000000C8 01000000")));
    EXPECT_EQ(spaced(t.member(0x303)), spaced(hex("01000000 000000C8")));
    EXPECT_EQ(t.member(0x304).left(8), hex("02000000 000000C8"));

    // With extensions the words after the markers stay width words; each
    // extension opens the next member (stored in their place they read back
    // as widths).
    t = parseSubTable(oa::buildPathSubTable({{300, 1, 5, 9}}, {line}, 0));
    // The width word here belongs to the path width that opens 0x301: 300 is stored as 301, which
    // needs 2 bytes. The extensions 5 and 9 become 6 and 10 and keep a width of 1.
    EXPECT_EQ(spaced(t.member(0x300)), spaced(hex("FFFFFFFF 000000C8 02000000")));
    EXPECT_EQ(spaced(t.member(0x301)), spaced(hex("2D010000 000000C8 01000000")));
    EXPECT_EQ(spaced(t.member(0x302)), spaced(hex("06000000 000000C8 01000000")));
    EXPECT_EQ(spaced(t.member(0x303)), spaced(hex("0A000000 000000C8")));
    EXPECT_EQ(t.member(0x304).left(4), hex("01000000"));

    const QList<oa::ObjPoint> across{{0, 0}, {1, 0}}, up{{0, 0}, {0, 1}};
    t = parseSubTable(oa::buildPathSubTable({{200, 2, 0, 0}, {150, 1, 0, 0}}, {across, up}, 0));
    EXPECT_EQ(spaced(t.member(0x300)), spaced(hex("FFFFFFFF 000000C8 01000000")));
    EXPECT_EQ(spaced(t.member(0x301)), spaced(hex("C9970000 000000C8 01000000")));
    EXPECT_EQ(spaced(t.member(0x302)), spaced(hex("01010000 000000C8 01000000")));
    EXPECT_EQ(spaced(t.member(0x303)), spaced(hex("01010000 000000C8")));
    EXPECT_EQ(t.member(0x304).left(4), hex("02010000"));
}

// Sizes follow from what each list keeps. Seven path widths take 2 bytes each since 50001 is the
// largest, so six stay and 0x300 has 12 + 12 = 24 bytes. The extensions take one byte each and
// keep four: 12 + 4 = 16. Styles have no width word, which makes 0x303 four bytes shorter: 8 + 4 =
// 12.
TEST(WritePath, CarryLayoutOfLongerLists)
{
    const QList<oa::ObjPoint> line{{0, 0}, {5, 0}};
    QList<oa::PathRow> seven;
    for (qint32 width : {0, 2, 10, 100, 1000, 10000, 50000})
        seven.append({width, 0, 0, 0});
    NestedTable t = parseSubTable(oa::buildPathSubTable(seven, QList<QList<oa::ObjPoint>>(seven.size(), line), 0));
    EXPECT_EQ(t.member(0x300).size(), 24);
    EXPECT_EQ(t.member(0x301).size(), 16);
    EXPECT_EQ(t.member(0x302).size(), 16);
    EXPECT_EQ(t.member(0x303).size(), 12);
    EXPECT_EQ(u32At(t.member(0x300), 8), 2u);
    // 0xC351 is 50001, the seventh path width plus one, carried out of 0x300.
    EXPECT_EQ(t.member(0x301).left(4), hex("51C30000"));

    // Of 533 one-byte values, 532 fill whole words and the last is carried, giving 12 + 532 = 544
    // bytes, or 540 without a width word.
    const QList<oa::PathRow> many(533, {10, 0, 0, 0});
    t = parseSubTable(oa::buildPathSubTable(many, QList<QList<oa::ObjPoint>>(533, line), 0));
    for (quint64 id : {0x300, 0x301, 0x302})
        EXPECT_EQ(t.member(id).size(), 544) << id;
    EXPECT_EQ(t.member(0x303).size(), 540);

    // The allocation is the next power of two that holds the rows: 600 takes 1024 and 5 takes 8.
    const std::pair<int, quint32> rows[] = {{600, 1024}, {300, 512}, {5, 8}};
    for (const auto& [n, allocated] : rows) {
        const QList<oa::PathRow> paths(n, {10, 0, 0, 0});
        EXPECT_EQ(parseSubTable(oa::buildPathSubTable(paths, QList<QList<oa::ObjPoint>>(n, line), 0)).allocatedRows(), allocated) << n;
    }
}

// Here the writer is called directly, so values appear as given, without the plus one seen in the
// path table. Its last argument is the word carried in from the list before, and its return value
// is the word carried on to the next member.
TEST(WritePath, ExtensionMembers)
{
    const QByteArray carry = hex("AABBCCDD");
    // Each call of ext overwrites this, so it has to be checked before the next call.
    quint32 nextCarry = 0;
    auto ext = [&](QList<quint32> values) {
        return bytesOf([&](auto& w) { nextCarry = oa::writeSdkPathExtIndexMemTblOf(
                       w, values.size(), [&values](qsizetype i) { return values[i]; }, 0xDDCCBBAAu); });
    };
    const struct {
        const char* name;
        QList<quint32> values;
        int kept; // values written after carry, marker and width
        int width;
        quint32 carried; // the last word of the list, which opens the next member
    } cases[] = {
        {"nine 1-byte values keep eight", QList<quint32>(9, 7), 8, 1, 7},
        {"seven 2-byte values keep six", QList<quint32>(7, 700), 6, 2, 700},
        {"two 4-byte values keep one", QList<quint32>(2, 70000), 1, 4, 70000},
        {"three 1-byte values keep none", QList<quint32>(3, 7), 0, 1, 0x070707},
    };
    for (const auto& c : cases) {
        const QByteArray b = ext(c.values);
        EXPECT_EQ(b.left(4), carry) << c.name;
        EXPECT_EQ(u32At(b, 4), 0xC8000000u) << c.name;
        EXPECT_EQ(u32At(b, 8), quint32(c.width)) << c.name;
        // The three words are carry, marker and width. With three 1-byte values nothing else
        // follows, since the whole list fits the carried word 0x070707.
        EXPECT_EQ(b.size(), 12 + c.kept * c.width) << c.name;
        EXPECT_EQ(nextCarry, c.carried) << c.name;
    }
    // One value: its width word, the value itself opens the next member.
    EXPECT_EQ(ext({9}), carry + words({0xC8000000u, 1}));
    EXPECT_EQ(nextCarry, 9u);
    // No values: the carry alone, and the width word of the empty list opens
    // the next member.
    EXPECT_EQ(ext({}), carry);
    EXPECT_EQ(nextCarry, 1u);
    // A style of 7 is stored as 0.
    const QList<oa::ObjPoint> line{{0, 0}, {5, 0}};
    const NestedTable t = parseSubTable(oa::buildPathSubTable({{1, 7, 0, 0}}, {line}, 0));
    EXPECT_EQ(u32At(t.member(0x304), 0), 0u);
}

// The box grows by the same amount on all four sides. With style 1 that is the larger of half the
// width and the extensions: half of 10 is 5, the end extension is 20, so 20 wins. Styles 0 and 2
// ignore the extensions, even 30 against 5. Half of an odd width rounds down, 11 giving 5, and a
// negative width adds nothing.
TEST(WritePath, OutlineBox)
{
    const QList<oa::ObjPoint> line{{0, 0}, {100, 0}};
    const struct {
        qint32 width;
        quint8 style;
        qint32 begin, end;
        oa::ObjBox box;
    } cases[] = {
        {10, 1, 3, 20, {-20, -20, 120, 20}},
        {10, 0, 3, 20, {-5, -5, 105, 5}},
        {11, 0, 0, 0, {-5, -5, 105, 5}},
        {-4, 0, 0, 0, {0, 0, 100, 0}},
        {40, 3, 3, 5, {-20, -20, 120, 20}},
        {10, 2, 30, 30, {-5, -5, 105, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oa::pathOutlineBbox(oa::boundsOf(line), c.width, c.style, c.begin, c.end), c.box)
            << c.width << ' ' << int(c.style);
    // An outline beyond the coordinate range is clamped to it.
    const oa::ObjBox edge = oa::pathOutlineBbox({INT32_MAX, 0, INT32_MAX, 10}, 100, 0, 0, 0);
    EXPECT_EQ(edge.x2, INT32_MAX);
}

// Values move one member on, as in paths. The string offset 4 is stored as 5 and opens 0x303; the
// 10 is stored as 11 and opens 0x304, where x follows the marker as a plain signed word. The y
// value opens 0x305.
TEST(WriteText, OneText)
{
    const NestedTable t =
        parseSubTable(oa::buildTextSubTable({{{100, -200}, 10, 0, 0, 3, 6}}, {4}, 0));
    EXPECT_EQ(t.capacity, 12u);
    EXPECT_EQ(t.ids(), (QList<quint64>{1, 2, 3, 4, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307, 0x300}));
    EXPECT_EQ(spaced(t.member(0x302)), spaced(hex("FFFFFFFF 000000C8 01000000")));
    EXPECT_EQ(t.member(0x303).left(4), words({5}));
    EXPECT_EQ(spaced(t.member(0x304)), spaced(hex("0B000000 000000C8 64000000")));
    EXPECT_EQ(t.member(0x305).left(4), words({quint32(-200)}));
    EXPECT_EQ(t.member(0x300), oa::general::kSdkTextFlags1);

    // Another text's flags in the stored single-text column.
    const NestedTable overbar = parseSubTable(oa::buildTextSubTable({{{100, -200}, 10, 0, 0, 3, 1}}, {4}, 0));
    EXPECT_EQ(spaced(overbar.member(0x300).left(20)), spaced(hex("03000000 10000000 01000000 01000000 01000000")));

    // Offset 299 is stored as 300, the plus one included, so its width is 2 bytes.
    const NestedTable wide = parseSubTable(oa::buildTextSubTable({{{0, 0}, 10, 0, 0, 3, 6}}, {299}, 0));
    EXPECT_EQ(u32At(wide.member(0x302), 8), 2u);
}

TEST(WriteText, TwoToFourTexts)
{
    // Carries as for longer lists (the layout of OpenAccess's own three- and
    // four-text tables): each member ends four bytes before its list does.
    const QList<oa::TextRow> rows{{{1, 2}, 10, 4, 1, 3, 6}, {{3, 4}, 20, 5, 0, 5, 2}, {{5, 6}, 30, 6, 3, 0, 1}};
    const NestedTable t = parseSubTable(oa::buildTextSubTable(rows, {0, 4, 8}, 0));
    EXPECT_EQ(spaced(t.member(0x302)), spaced(hex("FFFFFFFF 000000C8 01000000")));
    EXPECT_EQ(spaced(t.member(0x303)), spaced(hex("01050900 000000C8 01000000")));
    // The last column of the previous list opens the member: 0B 15 1F are 10, 20 and 30 plus one.
    // Coordinates follow as x, y pairs, but the final y of 6 is left out here and opens 0x305.
    EXPECT_EQ(t.member(0x304), hex("0B151F00") + words({0xC8000000u, 1, 2, 3, 4, 5}));
    EXPECT_EQ(spaced(t.member(0x305)), spaced(hex("06000000 000000C8")));
    EXPECT_EQ(spaced(t.member(0x306)), spaced(hex("04050600 000000C8")));
    EXPECT_EQ(spaced(t.member(0x307)), spaced(hex("01000300 000000C8")));
    // Fonts, then the flags as given.
    EXPECT_EQ(spaced(t.member(0x300).left(28)),
        spaced(hex("03050000 18000000 01000000 01000000 06020100 0000000000000000")));
    EXPECT_EQ(t.member(0x300).mid(28), oa::general::kSdkTextFlagsToc);

    const NestedTable two = parseSubTable(oa::buildTextSubTable({rows[0], rows[0]}, {0, 0}, 0));
    EXPECT_EQ(spaced(two.member(0x300)), spaced(hex("03030000 18000000 01000000 01000000 06060000 0000000000000000")
                                               + oa::general::kSdkTextFlagsToc));
    EXPECT_EQ(two.allocatedRows(), 8u);
}

// Beyond four texts, one-byte lists no longer fit a single word, so the first four values stay and
// the rest are carried. The stored 101 to 106 split into 65666768 in 0x303 and 696A at the start
// of 0x304. The last y, -5, still opens 0x305.
TEST(WriteText, MoreThanFourTexts)
{
    QList<oa::TextRow> six;
    for (int i = 0; i < 6; ++i)
        six.append({{10 * i, -i}, 100 + i, quint8(i), quint8(i % 8), 3, 6});
    NestedTable t = parseSubTable(oa::buildTextSubTable(six, {0, 1, 2, 3, 4, 5}, 0));
    EXPECT_EQ(spaced(t.member(0x303).mid(4)), spaced(hex("000000C8 01000000 65666768")));
    EXPECT_EQ(t.member(0x304).left(4), hex("696A0000"));
    EXPECT_EQ(t.member(0x305).mid(8), hex("00010203"));
    EXPECT_EQ(t.member(0x306).left(4), hex("04050000"));
    EXPECT_EQ(t.member(0x305).left(4), words({quint32(-5)}));
    EXPECT_EQ(t.allocatedRows(), 8u);

    QList<oa::TextRow> nine;
    for (int i = 0; i < 9; ++i)
        nine.append({{0, 0}, 10, quint8(i), 0, 3, 6});
    t = parseSubTable(oa::buildTextSubTable(nine, QList<quint64>(9, 0), 0));
    // Nine one-byte values keep eight: carry and marker take 8 bytes, the values another 8, and
    // the ninth opens 0x306.
    EXPECT_EQ(t.member(0x305).size(), 16);
    EXPECT_EQ(t.member(0x305).mid(8), hex("0001020304050607"));
    EXPECT_EQ(t.member(0x306).left(4), hex("08000000"));
    EXPECT_EQ(t.allocatedRows(), 16u);
}

// Arcs as the kit keeps them: one word into the column, then a table in the
// kit's layout with room for eight members and its data 212 bytes in at
// either alignment, each arc's ellipse box and angles behind the list marker.
TEST(WriteCurves, ArcMembers)
{
    for (quint32 position : {0u, 4u}) {
        const QByteArray column = oa::buildArcSubTable({{-10, -20, 30, 40}}, {0.0}, {M_PI / 2}, position);
        EXPECT_EQ(u32At(column, 0), 0u) << position;
        // The table begins one word after the column, so its alignment is that of position + 4.
        // The last argument makes the parser add four bytes to the offsets of members past the
        // count words.
        const NestedTable t = parseNestedTable(column.mid(4), (position + 4) % 8, true);
        EXPECT_EQ(t.ids(), (QList<quint64>{1, 2, 3, 4, 0x300, 0x301, 0x302})) << position;
        EXPECT_EQ(t.capacity, 8u) << position;
        EXPECT_EQ(t.dataOffset, 212u) << position;
        EXPECT_EQ(u32At(t.bytes, 228), 0xFFFFFFFFu) << position;
        // The box is four signed little-endian words: F6FFFFFF is -10 and ECFFFFFF is -20. The
        // angles below are 8-byte doubles stored unchanged.
        EXPECT_EQ(spaced(t.member(0x300)), spaced(hex("000000C8 F6FFFFFF ECFFFFFF 1E000000 28000000"))) << position;
        EXPECT_EQ(spaced(t.member(0x301)), spaced(hex("000000C8 0000000000000000"))) << position;
        EXPECT_EQ(spaced(t.member(0x302)), spaced(hex("000000C8 182D4454FB21F93F"))) << position;
    }
    QList<double> nine(9, 0.5);
    const QByteArray many = oa::buildArcSubTable(QList<oa::ObjBox>(9), nine, nine, 0);
    EXPECT_EQ(parseNestedTable(many.mid(4), 4, true).allocatedRows(), 16u);
}

// An arc's box is the part of its ellipse it spans, whichever way its angles
// are given; angles that are no numbers give the whole ellipse, never a box
// made of undefined values.
TEST(WriteCurves, ArcExtent)
{
    const double pi = 3.14159265358979323846;
    const oa::ObjBox circle{-100, -100, 100, 100};
    const struct {
        const char* what;
        double start;
        double stop;
        oa::ObjBox box;
    } cases[] = {
        {"first quarter", 0, pi / 2, {0, 0, 100, 100}},
        {"right half, through angle 0", -pi / 2, pi / 2, {0, -100, 100, 100}},
        {"stop below start wraps through angle 0", 3 * pi / 2, pi / 2, {0, -100, 100, 100}},
        {"whole turn", 0, 2 * pi, circle},
        {"short arc inside one quarter", pi / 6, pi / 3, {50, 50, 87, 87}},
        {"start not a number", std::nan(""), 1, circle},
        {"stop infinite", 0, HUGE_VAL, circle},
    };
    // The short arc shows the rounding: its corners lie at 100 * cos(60°) = 50 and 100 * cos(30°)
    // = 86.6, which becomes 87.
    for (const auto& c : cases)
        EXPECT_EQ(oa::arcExtent(circle, c.start, c.stop), c.box) << c.what;
    // Angles stored far beyond one turn (a damaged file) still give a box on
    // the ellipse, and at once: the quarter turns are counted from within a turn.
    for (double start : {-5.32e63, 9.1e17, 1e300}) {
        // The stop is the very next double after the start. At these sizes neighbouring doubles
        // lie many turns apart, so stepping through the quarter turns one by one would not end in
        // useful time.
        const oa::ObjBox box = oa::arcExtent(circle, start, std::nextafter(start, HUGE_VAL));
        EXPECT_TRUE(box.x1 >= -100 && box.y1 >= -100 && box.x2 <= 100 && box.y2 <= 100) << start;
    }
}

// The outer radius 50 is stored as 51, hex 33, and the inner radius 0 as 1. Unlike the arc column,
// these bytes are parsed from the first one, with no leading word to skip.
TEST(WriteCurves, DonutMembers)
{
    // Radii are index columns: a leading word, then the radii plus one.
    NestedTable t = parseNestedTable(oa::buildDonutSubTable({{10, -10}}, {0}, {50}, 0));
    EXPECT_EQ(t.ids(), (QList<quint64>{1, 2, 3, 4, 0x300, 0x301, 0x302}));
    EXPECT_EQ(spaced(t.member(0x300)), spaced(QByteArray(12, '\0') + hex("0A000000 F6FFFFFF")));
    EXPECT_EQ(spaced(t.member(0x301)), spaced(hex("00000000 000000C8 01000000 01000000")));
    EXPECT_EQ(spaced(t.member(0x302)), spaced(hex("00000000 000000C8 01000000 33000000")));
    t = parseNestedTable(oa::buildDonutSubTable({{0, 0}}, {0}, {70000}, 0));
    // 70001 does not fit 2 bytes, so the width goes straight to 4.
    EXPECT_EQ(u32At(t.member(0x302), 8), 4u);
}

} // namespace
