#include "oanestedtable.h"
#include "testimages.h"

#include <QtEndian>

#include <map>

#include <gtest/gtest.h>

using namespace oatest;
using oa::NestedToc;
using oa::OaNestedTableReader;

namespace {

// A raw object table at offset 0 of its own buffer: leading word 8, nested TOC
// at 8, columns after it (positions as stored).
QByteArray tableBytes(const OaImageBuilder& b, const QList<OaImageBuilder::Column>& columns)
{
    OaImageBuilder copy = b;
    copy.addObjectTable(0x100, 12, columns);
    const QByteArray image = copy.build();
    // The table is the last section of the image.
    const qint64 n = columns.size();
    const qint64 size = 24 + 24 * n + [&] {
        qint64 s = 0;
        for (const auto& c : columns)
            s += (c.bytes.size() + 7) & ~7;
        return s;
    }();
    return image.right(size);
}

TEST(NestedTable, ParsesMembersAndColumnStarts)
{
    for (bool opposite : {false, true}) {
        OaImageBuilder b(opposite);
        const QByteArray t = tableBytes(b, {b.countColumn(3, 5), {260, indexColumn({1, 2, 0})}, {3, b.u4(6)}});
        const OaNestedTableReader reader(t, opposite);
        NestedToc toc;
        ASSERT_TRUE(reader.parseNestedToc(0, t.size(), toc));
        EXPECT_EQ(toc.memberIds, (QList<quint64>{3, 260, 3}));
        EXPECT_EQ(toc.memberCount, 3u);
        // The later entry of a repeated member wins; starts are stored + 4.
        EXPECT_EQ(OaNestedTableReader::tocColumnOffset(toc, 3), 128 + 4);
        EXPECT_EQ(OaNestedTableReader::tocColumnOffset(toc, 99), -1);
        EXPECT_EQ(OaNestedTableReader::tocColumnSize(toc, 260, 7), 24u);
        EXPECT_EQ(OaNestedTableReader::tocColumnSize(toc, 3, 7), 7u); // last column: the default

        QList<quint32> refs;
        ASSERT_TRUE(reader.readStringRefColumn(0, t.size(), toc, 260, refs));
        ASSERT_GE(refs.size(), 3);
        EXPECT_EQ(refs.mid(0, 3), (QList<quint32>{1, 2, 0}));
        ASSERT_TRUE(reader.readOaIndexTbl(OaNestedTableReader::tocColumnOffset(toc, 260), t.size(), refs));
        EXPECT_EQ(refs.mid(0, 3), (QList<quint32>{0, 1, 0xFFFFFFFFu}));

        // A later all-ones offset takes the column away again.
        QByteArray noColumn = t;
        noColumn.replace(8 + 16 + 3 * 8 + 2 * 8, 8, QByteArray(8, char(0xFF)));
        NestedToc without;
        ASSERT_TRUE(OaNestedTableReader(noColumn, opposite).parseNestedToc(0, noColumn.size(), without));
        EXPECT_EQ(without.memberIds, (QList<quint64>{3, 260, 3}));
        EXPECT_EQ(OaNestedTableReader::tocColumnOffset(without, 3), -1);
        EXPECT_FALSE(without.columnSizes.contains(3));
        EXPECT_EQ(OaNestedTableReader::tocColumnSize(without, 260, 7), 7u);

        NestedToc moved = std::move(toc);
        EXPECT_TRUE(toc.memberIds.isEmpty());
        EXPECT_EQ(toc.memberCount, 0u);
        EXPECT_EQ(moved.memberCount, 3u);
    }
}

// However the file orders its members, the maps hold each member's last
// entry, in member order; a last entry without a column leaves the member
// out. Compared with a plain map filled entry by entry.
TEST(NestedTable, MemberOrderAndRepeatedMembers)
{
    constexpr quint64 kNoColumn = ~quint64(0);
    struct Entry {
        quint64 member;
        quint64 offset;
    };
    const auto ascending = [](quint64 from, int count, int step) {
        QList<Entry> entries;
        for (int i = 0; i < count; ++i)
            entries.append({from + quint64(step * i), quint64(8 * i)});
        return entries;
    };
    // Longer contents than the members the reader moves one by one, in
    // reverse, with every third member listed again further on.
    QList<Entry> longReversed = ascending(1000, 70, -1);
    for (int i = 0; i < 70; i += 3)
        longReversed.append({quint64(1000 - i), quint64(1000 + i)});
    struct Case {
        const char* name;
        QList<Entry> entries;
    };
    const Case cases[] = {
        {"ascending", ascending(3, 5, 1)},
        {"ascending runs, as writers list them",
            {{1, 0}, {2, 8}, {3, 16}, {4, 24}, {260, 32}, {768, 40}, {769, 48}, {256, 56}, {259, 64}, {780, 72},
                {772, 80}}},
        {"descending", ascending(40, 6, -7)},
        {"a member listed again", {{5, 0}, {3, 8}, {5, 16}, {7, 24}, {3, 32}, {5, 40}}},
        {"a repeat without a column", {{3, 0}, {9, 8}, {3, kNoColumn}, {1, 16}}},
        {"a repeat giving the column back", {{3, kNoColumn}, {9, 8}, {3, 16}}},
        {"the first listing moved past by all", {{900, 0}, {1, 8}, {2, 16}, {900, 24}, {3, 32}}},
        {"64 members in reverse", ascending(500, 64, -3)},
        {"long contents in reverse, members listed again", longReversed},
    };
    for (const Case& c : cases) {
        const OaImageBuilder b;
        QByteArray ids, offsets, sizes;
        std::map<quint64, std::pair<qint64, quint64>> expected; // member -> (offset, size) of its last entry
        QList<quint64> fileOrder;
        for (qsizetype i = 0; i < c.entries.size(); ++i) {
            const Entry& e = c.entries[i];
            ids += b.u8(e.member);
            offsets += b.u8(e.offset);
            sizes += b.u8(quint64(100 + i));
            fileOrder.append(e.member);
            if (e.offset == kNoColumn)
                expected.erase(e.member);
            else
                expected[e.member] = {qint64(e.offset) + 4, quint64(100 + i)};
        }
        const quint32 n = quint32(c.entries.size());
        const QByteArray t = b.u4(8) + b.u4(0) + b.u8(0) + b.u4(n) + b.u4(n) + ids + offsets + sizes;
        NestedToc toc;
        ASSERT_TRUE(OaNestedTableReader(t, false).parseNestedToc(0, t.size(), toc)) << c.name;
        EXPECT_EQ(toc.memberIds, fileOrder) << c.name;
        EXPECT_EQ(toc.memberCount, n) << c.name;
        ASSERT_EQ(toc.columnOffsets.size(), qsizetype(expected.size())) << c.name;
        ASSERT_EQ(toc.columnSizes.size(), qsizetype(expected.size())) << c.name;
        const qint64* offset = toc.columnOffsets.cbegin();
        const quint64* size = toc.columnSizes.cbegin();
        for (const auto& [member, column] : expected) {
            EXPECT_EQ(*offset++, column.first) << c.name << ", member " << member;
            EXPECT_EQ(*size++, column.second) << c.name << ", member " << member;
            EXPECT_EQ(toc.columnOffsets.value(member, -1), column.first) << c.name << ", member " << member;
        }
    }
}

// The member scan answers false only where a parse could not give the
// member a column.
TEST(NestedTable, MemberScanRulesOutOnlyWhatAParseLacks)
{
    for (bool opposite : {false, true}) {
        OaImageBuilder b(opposite);
        const QByteArray t = tableBytes(b, {b.countColumn(3, 5), {260, indexColumn({1, 2, 0})}});
        const auto withWord = [&](qint64 at, quint32 value) {
            QByteArray changed = t;
            return changed.replace(at, 4, b.u4(value));
        };
        struct Case {
            const char* name;
            QByteArray bytes;
            qint64 end;
            quint64 member;
            bool mayList;
        };
        const Case cases[] = {
            {"a listed member", t, t.size(), 260, true},
            {"the first listed member", t, t.size(), 3, true},
            {"an unlisted member", t, t.size(), 99, false},
            {"contents past the table's end", t, 20, 260, false},
            {"a lead word past the buffer", withWord(0, 0x7FFFFFF0u), t.size(), 260, false},
            {"more members than the buffer holds", withWord(8 + 12, 1000), t.size(), 260, false},
            {"no room for the lead word", t, 3, 260, false},
        };
        for (const Case& c : cases) {
            const OaNestedTableReader reader(c.bytes, opposite);
            EXPECT_EQ(reader.mayListMember(0, c.end, c.member), c.mayList) << c.name << (opposite ? " swapped" : "");
            NestedToc toc;
            if (!c.mayList && reader.parseNestedToc(0, c.end, toc)) {
                EXPECT_EQ(OaNestedTableReader::tocColumnOffset(toc, c.member), -1) << c.name;
            }
        }
    }
}

// One member's column read without a parse is the column a parse gives it,
// on good tables and damaged ones alike.
TEST(NestedTable, OneMemberFoundAsAParseFindsIt)
{
    for (bool opposite : {false, true}) {
        OaImageBuilder b(opposite);
        const QByteArray t = tableBytes(b, {b.countColumn(3, 5), {260, indexColumn({1, 2, 0})}, {3, b.u4(6)}});
        const auto withWord = [&](qint64 at, const QByteArray& value) {
            QByteArray changed = t;
            return changed.replace(at, value.size(), value);
        };
        // Contents at 8: capacity at 16, count at 20, then 3 member IDs,
        // their offsets and their sizes.
        const QByteArray allOnes(8, char(0xFF));
        struct Case {
            const char* name;
            QByteArray bytes;
            qint64 end;
        };
        const Case cases[] = {
            {"a good table", t, t.size()},
            {"a repeat's last entry without a column", withWord(24 + 3 * 8 + 2 * 8, allOnes), t.size()},
            {"a repeat's first entry without a column", withWord(24 + 3 * 8, allOnes), t.size()},
            {"a column offset beyond the clamp", withWord(24 + 3 * 8 + 8, b.u8(quint64(1) << 60)), t.size()},
            {"capacity 0", withWord(16, b.u4(0)), t.size()},
            {"more members than slots", withWord(20, b.u4(4)), t.size()},
            {"member arrays past the buffer", withWord(16, b.u4(1000)) .replace(20, 4, b.u4(1000)), t.size()},
            {"contents past the table's end", t, 20},
            {"a lead word past the buffer", withWord(0, OaImageBuilder::le4(0x7FFFFFF0u)), t.size()},
            {"no room for the lead word", t, 3},
        };
        for (const Case& c : cases) {
            const OaNestedTableReader reader(c.bytes, opposite);
            NestedToc toc;
            const bool parsed = reader.parseNestedToc(0, c.end, toc);
            for (quint64 member : {3, 260, 99}) {
                qint64 offset = -1;
                quint64 size = 0;
                const bool found = reader.findMemberColumn(0, c.end, member, offset, size);
                const bool listed = parsed && toc.columnOffsets.contains(member);
                ASSERT_EQ(found, listed) << c.name << ", member " << member << (opposite ? ", swapped" : "");
                if (listed) {
                    EXPECT_EQ(offset, toc.columnOffsets.value(member)) << c.name << ", member " << member;
                    EXPECT_EQ(size, toc.columnSizes.value(member)) << c.name << ", member " << member;
                }
            }
        }
    }
}

// The offsets and sizes of one table of contents share their words: the
// offsets of a copy changed in place (as the boundary reader moves its
// columns) leave the copy's sizes and member list and the original as they were.
TEST(NestedTable, OffsetsChangedInACopyLeaveTheRestAlone)
{
    OaImageBuilder b(false);
    const QByteArray t = tableBytes(b, {b.countColumn(3, 5), {260, indexColumn({1, 2, 0})}, {261, b.u4(6)}});
    NestedToc toc;
    ASSERT_TRUE(OaNestedTableReader(t, false).parseNestedToc(0, t.size(), toc));
    const QList<qint64> offsets(toc.columnOffsets.cbegin(), toc.columnOffsets.cend());
    const QList<quint64> sizes(toc.columnSizes.cbegin(), toc.columnSizes.cend());
    NestedToc copy = toc;
    for (qint64& offset : copy.columnOffsets)
        offset += 1000;
    for (qsizetype i = 0; i < offsets.size(); ++i)
        EXPECT_EQ((copy.columnOffsets.cbegin())[i], offsets[i] + 1000) << i;
    EXPECT_EQ(QList<quint64>(copy.columnSizes.cbegin(), copy.columnSizes.cend()), sizes);
    EXPECT_EQ(copy.memberIds, (QList<quint64>{3, 260, 261}));
    EXPECT_EQ(QList<qint64>(toc.columnOffsets.cbegin(), toc.columnOffsets.cend()), offsets);
    EXPECT_EQ(QList<quint64>(toc.columnSizes.cbegin(), toc.columnSizes.cend()), sizes);
    EXPECT_EQ(OaNestedTableReader::tocColumnOffset(copy, 260), OaNestedTableReader::tocColumnOffset(toc, 260) + 1000);
}

// Members added, replaced and removed in any order: the map answers as a
// plain ordered map, its values walked in member order.
TEST(NestedTable, MemberMapAnswersAsAnOrderedMap)
{
    oa::MemberMap<qint64> map{{7, -1}, {3, 30}};
    std::map<quint64, qint64> expected{{7, -1}, {3, 30}};
    for (quint64 step = 0; step < 200; ++step) {
        const quint64 member = (step * 37) % 23;
        if (step % 3 == 2) {
            map.remove(member);
            expected.erase(member);
        } else {
            map.insert(member, qint64(step) - 100);
            expected[member] = qint64(step) - 100;
        }
        ASSERT_EQ(map.size(), qsizetype(expected.size())) << step;
        auto value = map.cbegin();
        for (const auto& [m, v] : expected) {
            EXPECT_EQ(*value++, v) << step << " member " << m;
            EXPECT_EQ(map.value(m, 12345), v) << step << " member " << m;
        }
        EXPECT_EQ(map.contains(member), expected.count(member) == 1) << step;
        EXPECT_EQ(map.constFind(99), map.cend());
    }
}

TEST(NestedTable, RejectsBadTablesOfContents)
{
    OaImageBuilder b;
    const QByteArray good = tableBytes(b, {b.countColumn(3, 5)});
    struct Case {
        const char* name;
        qint64 at;
        quint32 value;
    };
    const Case cases[] = {
        {"capacity 0", 16, 0},
        {"capacity 100,001", 16, 100001},
        {"member count 0", 20, 0},
        {"member count above capacity", 20, 2},
        {"leading word too far", 0, 100},
    };
    const OaNestedTableReader goodReader(good, false);
    NestedToc toc;
    ASSERT_TRUE(goodReader.parseNestedToc(0, good.size(), toc));
    for (const Case& c : cases) {
        QByteArray t = good;
        qToLittleEndian<quint32>(c.value, t.data() + c.at);
        const OaNestedTableReader reader(t, false);
        EXPECT_FALSE(reader.parseNestedToc(0, t.size(), toc)) << c.name;
        EXPECT_TRUE(toc.memberIds.isEmpty()) << c.name;
    }
    // Member arrays may run past the table end as long as they stay in the buffer.
    EXPECT_TRUE(goodReader.parseNestedToc(0, 24, toc));
    EXPECT_FALSE(goodReader.parseNestedToc(0, 23, toc));
}

// One parser, three searches: where each looks for the contents, which it
// believes, and what its offsets count from.
TEST(NestedTable, SearchesOfTheThreeDecoders)
{
    using oa::ColumnBase;
    using oa::NestedTocSearch;
    const OaImageBuilder b;
    const auto le4 = [&](quint32 v) { return b.u4(v); };
    const auto le8 = [&](quint64 v) { return b.u8(v); };
    // Contents of `slotCount` slots and `ids.size()` members, column i at
    // offset 16 * i with size 16.
    const auto contents = [&](quint32 slotCount, const QList<quint64>& ids) {
        QByteArray c = le8(0) + le4(slotCount) + le4(quint32(ids.size()));
        for (quint64 id : ids)
            c += le8(id);
        for (qsizetype i = 0; i < ids.size(); ++i)
            c += le8(quint64(16 * i));
        for (qsizetype i = 0; i < ids.size(); ++i)
            c += le8(16);
        return c;
    };
    const QList<quint64> four{3, 4, 5, 6};
    struct Case {
        const char* name;
        QByteArray table;
        bool object, shape, design; // found by each search
    };
    const Case cases[] = {
        {"at the length word", le4(8) + le4(0) + contents(4, four) + QByteArray(64, '\0'), true, true, true},
        {"past a zero length word", le4(0) + le4(0) + contents(4, four) + QByteArray(64, '\0'), false, true, true},
        {"two words past where the length word points", le4(8) + le4(0) + le8(0) + le8(0) + contents(4, four)
                + QByteArray(64, '\0'),
            false, false, true},
        {"more members than slots", le4(8) + le4(0) + contents(2, four) + QByteArray(64, '\0'), false, true, false},
        {"one member", le4(8) + le4(0) + contents(1, {3}) + QByteArray(64, '\0'), true, true, false},
        {"no member", le4(8) + le4(0) + contents(1, {}) + QByteArray(64, '\0'), false, false, false},
    };
    const std::pair<NestedTocSearch, const char*> searches[] = {{NestedTocSearch::objectTables(), "object"},
        {NestedTocSearch::shapeTables(), "shape"}, {NestedTocSearch::designTables(), "design"}};
    for (const Case& c : cases) {
        const bool expected[] = {c.object, c.shape, c.design};
        const oa::ByteReader reader(c.table, false);
        for (int i = 0; i < 3; ++i) {
            const NestedTocSearch& search = searches[i].first;
            NestedToc toc;
            ASSERT_EQ(OaNestedTableReader::findNestedToc(reader, 0, c.table.size(), search, toc), expected[i])
                << c.name << ", " << searches[i].second;
            if (!expected[i])
                continue;
            // Member 3's column is stored at offset 0: the table decoder's
            // column starts 4 bytes on; only searches that keep sizes have them.
            EXPECT_EQ(toc.base, search.base) << c.name;
            EXPECT_EQ(toc.columnOffsets.value(3), search.base == ColumnBase::StoredPlus4 ? 4 : 0) << c.name;
            EXPECT_EQ(toc.columnSizes.value(3), search.sizes ? 16u : 0u) << c.name;
        }
    }
}

TEST(NestedTable, IndexTableSearch)
{
    // Header 8 bytes into a column: both readers find it.
    QByteArray column = QByteArray(8, '\0') + OaImageBuilder::le4(0xC0000001u) + OaImageBuilder::le4(2)
        + QByteArray::fromHex("05000600");
    const OaNestedTableReader reader(column, false);
    QList<quint32> out;
    ASSERT_TRUE(reader.readOaUInt16Tbl(0, column.size(), out));
    EXPECT_EQ(out, (QList<quint32>{5, 6}));
    ASSERT_TRUE(reader.readOaIndexTbl(0, column.size(), out));
    EXPECT_EQ(out, (QList<quint32>{4, 5}));

    // Header at byte 0 of a 12-byte column: only readOaIndexTbl accepts it.
    const QByteArray shortColumn = OaImageBuilder::le4(0xC0000000u) + OaImageBuilder::le4(4) + OaImageBuilder::le4(1);
    const OaNestedTableReader shortReader(shortColumn, false);
    EXPECT_TRUE(shortReader.readOaIndexTbl(0, 12, out));
    EXPECT_EQ(out, (QList<quint32>{0}));
    EXPECT_FALSE(shortReader.readOaUInt16Tbl(0, 12, out));
    EXPECT_TRUE(out.isEmpty());

    struct Case {
        quint32 width;
        QByteArray entries;
        QList<quint32> asStored;
    };
    const Case widths[] = {
        {1, QByteArray::fromHex("0102"), {1, 2}},
        {8, QByteArray::fromHex("0300000001000000"), {3}},
        // Enough entries for the reader's steps of several and a rest; a
        // wide entry's high half is passed over.
        {4, QByteArray::fromHex("010000000200000003000000040000000500000006000000070000000800000000000080"),
            {1, 2, 3, 4, 5, 6, 7, 8, 0x80000000u}},
        {8, QByteArray::fromHex("05000000ffffffff0600000000000000"), {5, 6}},
        {3, QByteArray::fromHex("0300000004000000"), {0, 0}},
        {5, QByteArray::fromHex("01020304050607080910"), {0, 0}},
    };
    for (const Case& c : widths) {
        const QByteArray bytes = OaImageBuilder::le4(0xC0000000u) + OaImageBuilder::le4(c.width) + c.entries;
        const OaNestedTableReader r(bytes, false);
        ASSERT_TRUE(r.readOaIndexTbl(0, bytes.size(), out)) << c.width;
        QList<quint32> asReferences;
        for (quint32 v : c.asStored)
            asReferences.append(v - 1);
        EXPECT_EQ(out, asReferences) << c.width;
    }

    // A width-1 table spanning more than 2,000,000 entries is not one.
    const QByteArray huge = OaImageBuilder::le4(0xC0000000u) + OaImageBuilder::le4(1) + QByteArray(2000001, '\0');
    const OaNestedTableReader hugeReader(huge, false);
    EXPECT_FALSE(hugeReader.readOaIndexTbl(0, huge.size(), out));
}

TEST(NestedTable, NumUsedFallsBack)
{
    OaImageBuilder b;
    struct Case {
        const char* name;
        quint32 member3;
        quint32 member2;
        quint32 expected;
        qsizetype rowBytes = 0; // bytes after the table, where its rows would lie
    };
    const Case cases[] = {
        {"member 3", 7, 9, 7},
        {"member 3 zero", 0, 9, 9},
        {"member 3 too large", 2000001, 9, 9},
        {"member 3 too large for its bytes", 3000000, 9, 9, 5000000},
        {"member 3 above two million, its rows in the buffer", 3000000, 9, 3000000, 6000000},
        {"member 2 above two million, its rows in the buffer", 0, 3000000, 3000000, 6000000},
        {"neither", 0, 0, 2},
    };
    for (const Case& c : cases) {
        // Count words sit at their stored offset; the word after each
        // belongs to the next member and must not be taken for the count.
        const QByteArray t = tableBytes(b, {{3, OaImageBuilder::le4(c.member3) + OaImageBuilder::le4(5)},
                                              {2, OaImageBuilder::le4(c.member2) + OaImageBuilder::le4(5)}})
            + QByteArray(c.rowBytes, '\0');
        const OaNestedTableReader reader(t, false);
        NestedToc toc;
        ASSERT_TRUE(reader.parseNestedToc(0, t.size(), toc));
        EXPECT_EQ(reader.readTableNumUsed(0, toc), c.expected) << c.name;
    }
}

TEST(NestedTable, VarMemAndFlagsColumns)
{
    OaImageBuilder b;
    // Point rows are tried behind headers of 12, 8 and 4 bytes: here the
    // 12-byte reading meets a coordinate of 100,000,000 and the 8-byte one fits.
    const QByteArray points = QByteArray(12, '\0') + b.u4(5) + b.u4(quint32(-6)) + b.u4(100000000) + b.u4(0);
    const QByteArray boxes = QByteArray(8, '\0') + b.u4(1) + b.u4(2) + b.u4(3) + b.u4(4);
    const QByteArray flags = QByteArray(4, '\0') + OaImageBuilder::le4(0) + OaImageBuilder::le4(1)
        + OaImageBuilder::le4(2) + QByteArray::fromHex("3412cdab");
    const QByteArray t = tableBytes(b, {{768, points}, {772, boxes}, {259, flags}});
    const OaNestedTableReader reader(t, false);
    NestedToc toc;
    ASSERT_TRUE(reader.parseNestedToc(0, t.size(), toc));

    oa::ObjPoint p;
    ASSERT_TRUE(reader.readVarMemPoint(0, t.size(), toc, 768, 0, p));
    EXPECT_EQ(p, (oa::ObjPoint{5, -6}));
    oa::ObjBox box;
    ASSERT_TRUE(reader.readVarMemBox(0, t.size(), toc, 772, 0, box));
    EXPECT_EQ(box, (oa::ObjBox{1, 2, 3, 4}));
    EXPECT_FALSE(reader.readVarMemBox(0, t.size(), toc, 772, 1000, box));

    // The table ends after the column's padding to 8 bytes: two more entries
    // of 0, and no further rows are read.
    EXPECT_EQ(reader.readFlagsColumn(0, t.size(), toc, 1000), (QList<quint16>{0x1234, 0xabcd, 0, 0}));
    EXPECT_EQ(reader.readFlagsColumn(0, t.size(), toc, 1), (QList<quint16>{0x1234}));
}

} // namespace
