#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "testimages.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace oatest;

namespace {

TEST(ObjectTables, MapAndDescriptors)
{
    for (bool opposite : {false, true}) {
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(sampleDesign(opposite).build()));
        ASSERT_TRUE(db.hasDataTableMap());
        EXPECT_EQ(db.objectTableTypes().size(), 3);
        EXPECT_EQ(db.objectTableTypes().value(0x102), 26u);
        const QList<oa::ObjTable>& tables = db.objectTables();
        ASSERT_EQ(tables.size(), 3);
        EXPECT_EQ(tables[2].dataId, 0x102u);
        EXPECT_EQ(tables[2].type, 26u);
        EXPECT_TRUE(tables[2].hasMemberToc);
        EXPECT_EQ(tables[2].usedRows, 2u);
        EXPECT_EQ(tables[2].member3Value, 2u);
        EXPECT_EQ(tables[2].memberIds, (QList<quint64>{260, 772}));
    }
}

// The tables' member lists share their words: a list changed, or grown once
// the database is gone, leaves the others as they were.
TEST(ObjectTables, MemberListsChangeApart)
{
    OaImageBuilder b;
    b.addObjectTable(0x100, 26, {b.countColumn(2, 1), {772, b.u4(0)}, {260, b.u4(0)}});
    b.addObjectTable(0x101, 27, {b.countColumn(2, 1), {900, b.u4(0)}});
    b.addObjectTable(0x102, 28, {b.countColumn(2, 1), {6, b.u4(0)}, {5, b.u4(0)}});
    QList<QList<quint64>> lists;
    {
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(b.build()));
        for (const oa::ObjTable& table : db.objectTables())
            lists.append(table.memberIds);
        ASSERT_EQ(lists, (QList<QList<quint64>>{{260, 772}, {900}, {5, 6}}));
        lists[1][0] = 901;
        EXPECT_EQ(db.objectTables()[1].memberIds, (QList<quint64>{900}));
    }
    lists[0].append(1000);
    EXPECT_EQ(lists, (QList<QList<quint64>>{{260, 772, 1000}, {901}, {5, 6}}));
    // The last list left grows past where its words' block ends.
    QList<quint64> last = lists[2];
    lists.clear();
    QList<quint64> expected{5, 6};
    for (quint64 i = 0; i < 1000; ++i) {
        last.append(i);
        expected.append(i);
    }
    EXPECT_EQ(last, expected);
}

// Each entry carries the type its data ID maps to; a second load on the same
// database gives the types of its own map, not the first file's.
TEST(ObjectTables, EntriesCarryTheTypesOfTheirLoad)
{
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(sampleDesign(false).build()));
    QHash<quint64, quint32> typed;
    for (const oa::TocEntry& e : db.toc())
        typed.insert(e.dataId, e.tableType);
    EXPECT_EQ(typed.value(0x102), 26u);
    EXPECT_EQ(typed.value(oa::DataId::Header), oa::kUnmappedTable);

    OaImageBuilder unmapped;
    unmapped.addSection(0x102, unmapped.u4(0));
    ASSERT_TRUE(db.loadData(unmapped.build()));
    ASSERT_FALSE(db.toc().isEmpty());
    for (const oa::TocEntry& e : db.toc())
        EXPECT_EQ(e.tableType, oa::kUnmappedTable) << e.dataId;
}

// A map may give a data ID the very value that stands for no type: its
// table is listed all the same, and a section the map leaves out is not.
TEST(ObjectTables, TableOfTheNoTypeValueIsListed)
{
    OaImageBuilder b;
    b.addObjectTable(0x100, oa::kUnmappedTable, {b.countColumn(2, 1)});
    b.addSection(0x101, b.u4(0));
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    ASSERT_EQ(db.objectTables().size(), 1);
    EXPECT_EQ(db.objectTables()[0].dataId, 0x100u);
    EXPECT_EQ(db.objectTables()[0].type, oa::kUnmappedTable);
    EXPECT_TRUE(db.objectTables()[0].hasMemberToc);
}

TEST(ObjectTables, MemberIdsSortedAndPropertiesExcluded)
{
    OaImageBuilder b;
    b.addStrings({QStringLiteral("x")});
    b.addObjectTable(0x100, 12,
        {{1, b.u4(0)}, b.countColumn(2, 7), b.countColumn(3, 9), {4, b.u4(0)}, {0x101, b.u4(0)}, {0x100, b.u4(0)}});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    ASSERT_EQ(db.objectTables().size(), 1);
    EXPECT_EQ(db.objectTables()[0].memberIds, (QList<quint64>{0x100, 0x101}));
    EXPECT_EQ(db.objectTables()[0].usedRows, 7u);
    EXPECT_EQ(db.objectTables()[0].member3Value, 9u);
}

TEST(ObjectTables, DamagedTableIsListedWithoutMembers)
{
    OaImageBuilder b;
    b.addObjectTable(0x100, 12, {b.countColumn(2, 1)});
    QByteArray image = b.build();
    oa::OaDatabase probe;
    ASSERT_TRUE(probe.loadData(image));
    const qint64 t = qint64(probe.objectTables()[0].offset);
    qToLittleEndian<quint32>(0x7FFFFFF0u, image.data() + t); // leading word points past the end
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image));
    ASSERT_EQ(db.objectTables().size(), 1);
    EXPECT_FALSE(db.objectTables()[0].hasMemberToc);
    EXPECT_EQ(db.objectTables()[0].dataId, 0x100u);
    EXPECT_EQ(db.objectTables()[0].type, 12u);
    EXPECT_EQ(db.objectTables()[0].offset, quint64(t));
}

TEST(ObjectTables, MapWithFewerEntriesThanFixedIsIgnored)
{
    OaImageBuilder b;
    b.addSection(7, b.u4(3) + b.u4(2) + QByteArray(64, '\0'));
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    EXPECT_FALSE(db.hasDataTableMap());
    EXPECT_TRUE(db.objectTables().isEmpty());
}

TEST(ObjectTables, DynamicSlotsAndAdditionalFixedTables)
{
    OaImageBuilder b;
    // Two fixed entries, three dynamic slots (two unused), then the extra fixed tables.
    QByteArray map = b.u4(2) + b.u4(5) + b.u8(12) + b.u8(257) + b.u4(0) + b.u4(12) + b.u8(0) + b.u8(300)
        + b.u8(~0ull) + b.u4(0) + b.u4(88) + b.u4(0);
    b.addSection(7, map);
    b.addHeaderBodySection(31, b.u8(2) + b.u8(400) + b.u8(401) + b.u4(24) + b.u4(25));
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    ASSERT_TRUE(db.hasDataTableMap());
    const QHash<quint64, quint32> expected{{12, 0}, {257, 12}, {300, 88}, {400, 24}, {401, 25}};
    EXPECT_EQ(db.objectTableTypes(), expected);
}

using IdTypes = QList<std::pair<quint64, quint32>>;

// The pairs as the map stores them: the data IDs, then their types, padded so
// that the next array starts at a multiple of 8.
QByteArray idTypeArrays(const OaImageBuilder& b, const IdTypes& pairs)
{
    QByteArray bytes;
    for (const auto& pair : pairs)
        bytes += b.u8(pair.first);
    for (const auto& pair : pairs)
        bytes += b.u4(pair.second);
    if (pairs.size() % 2)
        bytes += b.u4(0);
    return bytes;
}

// `count` data IDs from `first` down, each with the type `first` - its place
// in the list + `typeBase`.
IdTypes descending(quint64 first, int count, quint32 typeBase)
{
    IdTypes pairs;
    for (int i = 0; i < count; ++i)
        pairs.append({first - quint64(i), typeBase + quint32(first) - quint32(i)});
    return pairs;
}

// The pairs with `base` added to each data ID.
IdTypes shifted(const IdTypes& pairs, quint64 base)
{
    IdTypes out;
    for (const auto& pair : pairs)
        out.append({pair.first + base, pair.second});
    return out;
}

QHash<quint64, quint32> shifted(const QHash<quint64, quint32>& types, quint64 base)
{
    QHash<quint64, quint32> out;
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        out.insert(it.key() + base, it.value());
    return out;
}

// Fixed, dynamic and further fixed tables in any order, data IDs listed more
// than once (the later type counts, wherever each listing is) and a damaged
// list of further fixed tables (the map keeps the rest, and is no usable map).
// Each case runs as listed and again with its data IDs moved past those the
// map holds by ID, where it sorts them.
TEST(ObjectTables, MapKeepsTheLastListedTypeOfEachDataId)
{
    QHash<quint64, quint32> longList;
    for (quint64 id = 101; id <= 200; ++id)
        longList.insert(id, id <= 150 ? quint32(id) + 1000 : quint32(id));
    QHash<quint64, quint32> placedThenSorted{{12, 5}, {13, 1}};
    for (quint64 id = 261; id <= 300; ++id)
        placedThenSorted.insert(id, quint32(id));
    struct Case {
        const char* name;
        IdTypes fixed;
        IdTypes dynamic;
        IdTypes extra;
        quint64 extraClaimed; // the count the further list gives; 0 for its size
        QHash<quint64, quint32> expected;
        bool mapped;
    };
    const Case cases[] = {
        {"ascending", {{12, 0}, {13, 1}}, {{300, 88}}, {{400, 24}}, 0,
            {{12, 0}, {13, 1}, {300, 88}, {400, 24}}, true},
        {"further fixed below the dynamic", {{12, 0}, {26, 12}}, {{0x2400000000, 7}}, {{27, 13}, {38, 14}}, 0,
            {{12, 0}, {26, 12}, {0x2400000000, 7}, {27, 13}, {38, 14}}, true},
        {"listed again later", {{12, 0}, {13, 1}}, {{12, 5}}, {{13, 9}}, 0, {{12, 5}, {13, 9}}, true},
        {"listed again next", {{12, 0}, {12, 4}}, {}, {}, 0, {{12, 4}}, true},
        {"listed again below the one before", {{12, 0}, {13, 1}}, {{12, 5}}, {}, 0, {{12, 5}, {13, 1}}, true},
        {"listed again out of order", {{40, 1}, {12, 0}}, {{40, 2}}, {{12, 3}, {40, 4}}, 0, {{12, 3}, {40, 4}},
            true},
        {"long list descending with repeats", descending(200, 100, 0), descending(150, 50, 1000), {}, 0, longList,
            true},
        {"placed repeats, then too far out of order", IdTypes{{12, 0}, {13, 1}, {12, 5}} + descending(300, 40, 0),
            {}, {}, 0, placedThenSorted, true},
        {"further list cut short", {{12, 0}}, {{300, 88}}, {{400, 24}}, 100000, {{12, 0}, {300, 88}}, false},
        {"listed again on both sides of the last ID held by ID", {{1023, 1}, {1024, 2}, {12, 3}}, {{1024, 4}},
            {{1023, 5}, {5000, 6}}, 0, {{12, 3}, {1023, 5}, {1024, 4}, {5000, 6}}, true},
    };
    for (const quint64 base : {quint64(0), oa::TableTypeMap::kDirectIds}) {
        for (const Case& c : cases) {
            OaImageBuilder b;
            b.addSection(7, b.u4(quint32(c.fixed.size())) + b.u4(quint32(c.fixed.size() + c.dynamic.size()))
                    + idTypeArrays(b, shifted(c.fixed, base)) + idTypeArrays(b, shifted(c.dynamic, base)));
            if (!c.extra.isEmpty())
                b.addHeaderBodySection(31,
                    b.u8(c.extraClaimed ? c.extraClaimed : quint64(c.extra.size()))
                        + idTypeArrays(b, shifted(c.extra, base)));
            oa::OaDatabase db;
            ASSERT_TRUE(db.loadData(b.build())) << c.name << " +" << base;
            EXPECT_EQ(db.hasDataTableMap(), c.mapped) << c.name << " +" << base;
            EXPECT_EQ(db.objectTableTypes(), shifted(c.expected, base)) << c.name << " +" << base;
            EXPECT_EQ(db.state().objectTableTypes.size(), c.expected.size()) << c.name << " +" << base;
        }
    }
}

// Every mapped data ID is found and no other, in maps of every size up to a
// few halvings, at both ends and between mapped IDs: all held by ID, some on
// each side of the last ID held so, and all in the sorted pairs.
TEST(ObjectTables, MapFindsEachMappedDataIdOnly)
{
    constexpr quint64 direct = oa::TableTypeMap::kDirectIds;
    for (const quint64 base : {quint64(0), direct - 45, direct}) {
        for (quint64 count = 0; count <= 9; ++count) {
            std::vector<oa::TableTypeMap::Pair> pairs;
            for (quint64 i = 0; i < count; ++i)
                pairs.push_back({base + 10 * (i + 1), quint32(100 + i)});
            const oa::TableTypeMap map(pairs);
            EXPECT_EQ(map.size(), qsizetype(count)) << base << " " << count;
            for (quint64 offset = 0; offset <= 10 * (count + 1); ++offset) {
                const quint32* type = map.find(base + offset);
                if (offset % 10 == 0 && offset >= 10 && offset <= 10 * count) {
                    ASSERT_NE(type, nullptr) << base << " " << count << " " << offset;
                    EXPECT_EQ(*type, quint32(100 + offset / 10 - 1)) << base << " " << count << " " << offset;
                } else {
                    EXPECT_EQ(type, nullptr) << base << " " << count << " " << offset;
                }
            }
        }
    }
}

TEST(ObjectTables, SynthesisedMapForCompressedDesignsOfRevision100)
{
    OaImageBuilder b;
    b.schemaRevision = 100;
    b.addStrings({QStringLiteral("x")});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build(Compression::WholeDatabase)));
    EXPECT_EQ(db.objectTableTypes().size(), 146);
    EXPECT_EQ(db.objectTableTypes().value(23), 11u);
    EXPECT_EQ(db.objectTableTypes().value(24), 12u);
    EXPECT_EQ(db.objectTableTypes().value(329), 84u);

    b.dbType = 1;
    oa::OaDatabase tech;
    ASSERT_TRUE(tech.loadData(b.build(Compression::WholeDatabase)));
    EXPECT_FALSE(tech.hasDataTableMap()); // reads its own map, and this file has none
}

} // namespace
