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
