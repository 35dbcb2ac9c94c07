// Properties and parameters: which rows are kept, values, owners and the
// order of parameter chains.

#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "tableimages.h"

#include <gtest/gtest.h>

using namespace oatest;
using oa::kNoRef;
using Builder = TableImageBuilder;

namespace {

QStringList namesOf(const oa::OaDatabase& db)
{
    QStringList names;
    for (const oa::PropRecord& r : db.props())
        names << db.text(r.name);
    return names;
}

TEST(Properties, KeptRowsFollowTheirOwningProperties)
{
    // Rows: a, b (owned by a), c (no name), d (owned by c), e and f (own each
    // other), g (owner type 0, no owner), h (deleted), i (an intRange with a
    // pool row), j (an intRange without one).
    Builder b(0);
    b.setStrings({"_", "a", "b", "d", "e", "f", "g", "h", "i", "j"});
    auto k = [&](const char* s) { return b.key(s); };
    const QList<quint32> names{k("a"), k("b"), kNoRef, k("d"), k("e"), k("f"), k("g"), k("h"), k("i"), k("j")};
    const QList<quint32> owners{kNoRef, 0, kNoRef, 2, 5, 4, kNoRef, kNoRef, kNoRef, kNoRef};
    const QList<quint32> ownerTypes{26, 0, 26, 0, 0, 0, 0, 26, 26, 26};
    const QList<quint16> flags{4, 4, 4, 4, 4, 4, 4, 0x8004, 1, 1};
    const QList<quint32> poolRows{kNoRef, kNoRef, kNoRef, kNoRef, kNoRef, kNoRef, kNoRef, kNoRef, 0, kNoRef};
    b.addTable(0x100, 0, 10, {{768, Builder::refs(names)}, {769, Builder::refs(owners)},
                                 {770, Builder::refs(ownerTypes)}, {260, Builder::refs(poolRows)},
                                 {259, Builder::flags(flags)}, {775, b.pool({{768, QByteArray(16, '\0')}})}});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    const QList<oa::PropRecord>& props = db.props();
    EXPECT_EQ(namesOf(db), (QStringList{"a", "b", "g", "j"}));
    ASSERT_EQ(props.size(), 4);
    EXPECT_EQ(props[0].ownerType, 26u);
    EXPECT_EQ(props[1].ownerIndex, 0u); // owned by a, row 0
    EXPECT_EQ(props[1].ownerType, 0u);
    EXPECT_EQ(props[3].subType, 1);
    EXPECT_EQ(oa::propSubTypeName(props[3].subType), "intRange");
    EXPECT_TRUE(db.text(props[3].value).isEmpty());
    EXPECT_EQ(db.unlistedPropRows(), 5u) << "c, d, e, f and i; the deleted h is no property";
}

TEST(Properties, OwnerChainsThatMeetACycleOrLeaveTheTableAreNotKept)
{
    // Rows: a owned by b owned by c, which no property owns; d owned by e,
    // where e and f own each other; g owned by a row past the table; h owned
    // by d and i by a, chains met before.
    Builder b(0);
    b.setStrings({"_", "a", "b", "c", "d", "e", "f", "g", "h", "i"});
    QList<quint32> names;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
        names.append(b.key(name));
    const QList<quint32> owners{1, 2, kNoRef, 4, 5, 4, 99, 3, 0};
    b.addTable(0x100, 0, 9, {{768, Builder::refs(names)}, {769, Builder::refs(owners)},
                                {770, Builder::refs(QList<quint32>(9, 0))}});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    EXPECT_EQ(namesOf(db), (QStringList{"a", "b", "c", "i"}));
    EXPECT_EQ(db.unlistedPropRows(), 5u);
}

TEST(Properties, LongOwnerChainsCostNoStack)
{
    // Each property owned by the one before it, 200,000 deep.
    constexpr quint32 kRows = 200000;
    Builder b(0);
    b.setStrings({"_", "p"});
    QList<quint32> owners{kNoRef};
    for (quint32 i = 1; i < kRows; ++i)
        owners.append(i - 1);
    b.addTable(0x100, 0, kRows, {{768, Builder::refs(QList<quint32>(kRows, b.key("p")))},
                                    {769, Builder::refs(owners)}, {770, Builder::refs(QList<quint32>(kRows, 0))}});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    EXPECT_EQ(db.props().size(), qsizetype(kRows));
}

// A table of double values as an extracted view holds them: many distinct
// ones, a few that recur far apart and rows that give a pool row again. Each
// reads as Qt writes its value, whatever the values read before it.
TEST(Properties, EveryDoubleValueReadsAsItsOwn)
{
    constexpr quint32 kRows = 3000;
    const double recurring[] = {1e-15, 2.5e-6, -3.75, 4.4999999999999998e-07};
    QList<double> values;
    for (quint32 i = 0; i < kRows; ++i)
        values << (i % 4 == 0 ? recurring[(i / 4) % 4] : (i + 1) * 1.0000001e-18);
    QByteArray stored(4, '\0');
    for (double v : values)
        stored.append(reinterpret_cast<const char*>(&v), sizeof v);
    // The last rows give pool rows of the first ones again, out of order.
    QList<quint32> poolRows;
    for (quint32 i = 0; i < kRows; ++i)
        poolRows << (i < kRows - 10 ? i : kRows - 1 - i);

    Builder b(0);
    b.setStrings({"_", "c"});
    b.addTable(0x100, 0, kRows,
        {{768, Builder::refs(QList<quint32>(kRows, b.key("c")))}, {769, Builder::refs(QList<quint32>(kRows, 0))},
            {770, Builder::refs(QList<quint32>(kRows, 26))}, {260, Builder::refs(poolRows)},
            {259, Builder::flags(QList<quint16>(kRows, 6))}, {778, b.pool({{768, stored}})}});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    const QList<oa::PropRecord>& props = db.props();
    ASSERT_EQ(props.size(), qsizetype(kRows));
    for (quint32 i = 0; i < kRows; ++i)
        ASSERT_EQ(db.text(props[i].value).toStdString(), QString::number(values[poolRows[i]], 'g', 12).toStdString())
            << "row " << i;
}

TEST(Properties, SubTypeNames)
{
    EXPECT_EQ(oa::propSubTypeName(12), "enum");
    EXPECT_EQ(oa::propSdkTypeName(0), "IntProp");
    EXPECT_EQ(oa::propSubTypeName(13), "");
    EXPECT_EQ(oa::paramSubTypeName(6), "time");
    EXPECT_EQ(oa::paramSubTypeName(7), "");
}

TEST(Parameters, ChainOrderThenTheRest)
{
    // Head 2, next links 2 -> 0 -> 2 (a cycle): rows 2 and 0, then 1, 3, 4.
    Builder b(0);
    b.setStrings({"_", "p0", "p1", "p2", "p3", "p4"});
    QList<quint32> names;
    for (const char* n : {"p0", "p1", "p2", "p3", "p4"})
        names.append(b.key(n));
    b.addTable(0x11e, 30, 5, {{768, Builder::refs(names)}, {770, Builder::refs({2, kNoRef, 0, kNoRef, kNoRef})},
                                 {771, OaImageBuilder::le4(2)}});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    QStringList order;
    for (const oa::ParamRecord& p : db.params())
        order << db.text(p.name);
    EXPECT_EQ(order, (QStringList{"p2", "p0", "p1", "p3", "p4"}));
}

TEST(Parameters, OwnerTypesAndValues)
{
    struct Case {
        const char* name;
        quint16 dbType;
        quint32 type;
        quint16 flags;
        quint32 ownerType;
    };
    const Case cases[] = {
        {"technology, kind 0", 1, 29, 0x00, 30},
        {"technology, kind 2", 1, 29, 0x20, kNoRef},
        {"design, kind 0", 0, 30, 0x00, 47},
        {"design, kind 1", 0, 30, 0x10, 16},
        {"design, kind 2", 0, 30, 0x20, 42},
        {"design, kind 3", 0, 30, 0x30, kNoRef},
    };
    for (const Case& c : cases) {
        Builder b(c.dbType);
        b.setStrings({"_", "w", "empty"});
        // Row 0: an int of value 3 at pool row 1; row 1: a string without
        // pool (kept with an empty value); row 2: no name.
        b.addTable(0x11e, c.type, 3,
            {{768, Builder::refs({b.key("w"), b.key("empty"), kNoRef})}, {769, Builder::refs({4, kNoRef, kNoRef})},
                {260, Builder::refs({1, kNoRef, kNoRef})},
                {259, Builder::flags({quint16(c.flags), quint16(c.flags | 2), 0})},
                {772, b.pool({{768, QByteArray(4, '\0') + b.words({9, 3})}})}});
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(b.build()));
        const QList<oa::ParamRecord>& params = db.params();
        ASSERT_EQ(params.size(), 2) << c.name;
        EXPECT_EQ(db.text(params[0].value), "3") << c.name;
        EXPECT_EQ(params[0].ownerIndex, 4u) << c.name;
        EXPECT_EQ(params[0].ownerType, c.ownerType) << c.name;
        EXPECT_EQ(db.text(params[1].name), "empty") << c.name;
        EXPECT_EQ(oa::paramSubTypeName(params[1].subType), "string") << c.name;
        EXPECT_TRUE(db.text(params[1].value).isEmpty()) << c.name;
    }
}

} // namespace
