// The smaller design tables and boundaries.

#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "layoutfixture.h"
#include "tableimages.h"

#include <gtest/gtest.h>

using namespace oatest;
using oa::kNoRef;
using Builder = TableImageBuilder;

namespace {

// Each of the five rows meets a different rule, and only rows 0 and 1 come out as guides. The list
// is read through a reference into db, which has to outlive it.
TEST(DesignTables, Guides)
{
    Builder b(0);
    b.setStrings({"_"});
    // Row boxes sit 4 bytes into their 16-byte slot, or else 8: row 1's first
    // box is not valid and its second is.
    const QByteArray boxes = b.words({0, /*row 0*/ 0, 0, 100, 40, /*row 1*/ 50, 0, 10, 10, 60, 0, 0, 0,
        /*row 3*/ 0, 0, 100, 40, /*row 4*/ 5, 5, 5, 5});
    // Members 771 and 774 both hold net references, and the low flag bits choose between them: row
    // 0's are 0, so 771 gives its net, while row 1's are 1, so 774 does. Row 2 has a 774 entry of
    // 2, which must not be used because its bits are 0.
    b.addTable(0x134, 52, 5,
        {{768, Builder::refs({1, 2, kNoRef, kNoRef, kNoRef})}, {769, Builder::refs({kNoRef, 3, kNoRef, kNoRef, kNoRef})},
            {770, boxes}, {771, Builder::refs({3, kNoRef, kNoRef, 5, 1})},
            {774, Builder::refs({kNoRef, 6, 2, kNoRef, kNoRef})}, {259, Builder::flags({0x08, 0x01, 0x00, 0x08, 0})}});
    oa::OaDatabase db;
    const QList<oa::GuideRecord>& guides = decodeTables(db, b.build()).guides;
    // Row 2 has no net (low flag bits 0), row 3 repeats row 0's geometry and
    // row 4 has no length.
    ASSERT_EQ(guides.size(), 2);
    // Flags 0x08 set the direction above the low bits, so the guide runs along the box's other
    // diagonal: from (x2, y1) = (100, 0) to (x1, y2) = (0, 40). Row 1 has direction 0 and runs
    // from (x1, y1) to (x2, y2).
    EXPECT_EQ(guides[0].beginPoint, (oa::ObjPoint{100, 0})); // direction 1
    EXPECT_EQ(guides[0].endPoint, (oa::ObjPoint{0, 40}));
    // Ids count from 1 while references count rows from 0, so reference 3 gives id 4.
    EXPECT_EQ(guides[0].net, 4u); // the net's id
    EXPECT_EQ(guides[0].layerHeader1, 1u);
    EXPECT_EQ(guides[0].layerHeader2, kNoRef);
    EXPECT_EQ(guides[1].index, 2u);
    // Read 4 bytes into its slot, row 1's box is (50, 0, 10, 10), whose x2 lies below x1; 4 bytes
    // further on it is (0, 10, 10, 60).
    EXPECT_EQ(guides[1].beginPoint, (oa::ObjPoint{0, 10}));
    EXPECT_EQ(guides[1].endPoint, (oa::ObjPoint{10, 60}));
    EXPECT_EQ(guides[1].net, 7u); // from member 774
}

TEST(DesignTables, BlockagesFeaturesAndPolicies)
{
    Builder b(0);
    b.setStrings({"_", "named", "display"});
    // A missing sub-type reference reads as sub-type 0, not as kNoRef. Row 1's box has x2 = 1
    // below x1 = 5 and is not valid, yet the row stays in the list.
    b.addTable(0x135, 51, 2, {{260, Builder::refs({2, kNoRef})}, {769, b.boxes({{1, 2, 3, 4}, {5, 5, 1, 1}})}});
    // Row 4 has one name in member 513 and another in 523, to show which is taken. Members 519 and
    // 520 give a single entry for the five rows, and just row 0 is checked for them.
    b.addTable(0x136, 73, 5,
        {{512, Builder::refs({3, 9, 0, kNoRef, 9})}, {513, Builder::refs({kNoRef, kNoRef, kNoRef, kNoRef, b.key("named")})},
            {523, Builder::stored({0, 0, 0, 0, b.key("display")})}, {519, Builder::refs({4})},
            {520, Builder::refs({0})}});
    b.addTable(0x137, 74, 1,
        {{512, Builder::refs({1})}, {513, Builder::refs({3})}, {514, Builder::refs({kNoRef})},
            {515, Builder::refs({5})}, {518, Builder::refs({1})}, {519, Builder::refs({kNoRef})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.blockages.size(), 2);
    EXPECT_EQ(t.blockages[0].subType, 2);
    EXPECT_TRUE(t.blockages[0].bboxValid);
    EXPECT_EQ(t.blockages[0].bbox, (oa::ObjBox{1, 2, 3, 4}));
    EXPECT_EQ(t.blockages[1].subType, 0);
    EXPECT_FALSE(t.blockages[1].bboxValid);

    ASSERT_EQ(t.features.size(), 5);
    // A row's own string wins, with display from member 523 ahead of named from 513. Without one
    // the feature id decides: 3 has a known name, 0 gives an empty one and 9 is written out as
    // feature#9.
    const char* names[] = {"DefaultConstraintGroup", "feature#9", "", "feature#4294967295", "display"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.features[i].name, QString::fromLatin1(names[i])) << i;
    EXPECT_EQ(t.features[3].featureId, kNoRef); // stored 0: taken as it reads
    EXPECT_EQ(t.features[0].dataModelRev, 4u);
    EXPECT_EQ(t.features[0].firstPolicy, 0u);

    ASSERT_EQ(t.featurePolicies.size(), 1);
    // Adjacent members hold different values, so reading the column next to the right one would
    // fail here.
    const oa::FeaturePolicyRecord& p = t.featurePolicies[0];
    EXPECT_EQ(p.feature, 1u);
    EXPECT_EQ(p.operation, 3u);
    EXPECT_EQ(p.kitRev1, kNoRef);
    EXPECT_EQ(p.kitRev2, 5u);
    EXPECT_EQ(p.action, 1u);
    EXPECT_EQ(p.next, kNoRef);
}

TEST(DesignTables, FigureGroupsVectorDefinitionsAndGlobals)
{
    Builder b(0);
    b.setStrings({"_", "fg", "bus"});
    // The vector definition names itself by reference 0 into this table, not by a string key, so
    // without the table it would not resolve to bus.
    b.addNameTable({"bus"});
    // Points are tried behind 12, 8 and 4 bytes of header; boxes sit 4 in.
    b.addTable(0x138, 75, 1,
        {{768, Builder::refs({b.key("fg")})}, {769, b.words({0, 0, 0, 7, -8})}, {770, b.boxes({{0, 0, 9, 9}})},
            {771, Builder::refs({2})}, {259, Builder::flags({0x20})}});
    b.addTable(0x139, 76, 1,
        {{768, Builder::refs({26})}, {769, Builder::refs({4})}, {770, Builder::refs({0})}, {771, Builder::refs({kNoRef})}});
    b.addTable(0x13a, 19, 3,
        {{768, Builder::refs({0, kNoRef, kNoRef})}, {769, Builder::refs({3, kNoRef, 1})}, {770, Builder::refs({kNoRef})}});
    b.addTable(0x13c, 71, 2, {{770, Builder::refs({kNoRef, 0})}, {771, Builder::refs({1, 0})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.figGroups.size(), 1);
    EXPECT_EQ(t.figGroups[0].name, "fg");
    EXPECT_TRUE(t.figGroups[0].hasOrigin);
    // Member 769 is exactly a 12-byte header and one point, so the first start tried gives (7,
    // -8); starting at 8 would give (0, 7).
    EXPECT_EQ(t.figGroups[0].origin, (oa::ObjPoint{7, -8}));
    EXPECT_TRUE(t.figGroups[0].bboxValid);
    EXPECT_EQ(t.figGroups[0].bbox, (oa::ObjBox{0, 0, 9, 9}));
    EXPECT_EQ(t.figGroups[0].firstMem, 2u);
    EXPECT_TRUE(t.figGroups[0].ordered);

    ASSERT_EQ(t.figGroupMems.size(), 1);
    EXPECT_EQ(t.figGroupMems[0].objectType, 26u);
    EXPECT_EQ(t.figGroupMems[0].object, 4u);
    EXPECT_EQ(t.figGroupMems[0].figGroup, 0u);
    EXPECT_EQ(t.figGroupMems[0].next, kNoRef);

    // Row 1 has neither name nor bounds.
    ASSERT_EQ(t.vectorInstDefs.size(), 2);
    EXPECT_EQ(t.vectorInstDefs[0].name, "bus");
    EXPECT_EQ(t.vectorInstDefs[0].rangeStart, 3u);
    // An index names the table row, counted from 1, not the place in the list: row 2 keeps index 3
    // although row 1 was dropped.
    EXPECT_EQ(t.vectorInstDefs[1].index, 3u);
    EXPECT_TRUE(t.vectorInstDefs[1].name.isEmpty());
    // Member 770 has one entry, so row 2 lies past its end and reads as no reference.
    EXPECT_EQ(t.vectorInstDefs[1].rangeEnd, kNoRef);

    ASSERT_EQ(t.globalMems.size(), 2);
    EXPECT_EQ(t.globalMems[0].objectType, kNoRef);
    EXPECT_EQ(t.globalMems[1].object, 0u);
    // The table stores no object type: row 1, whose member 770 gives a reference, reads as type
    // 12, while row 0, whose 770 gives none, reads as kNoRef but is still listed.
    EXPECT_EQ(t.globalMems[1].objectType, 12u);
    EXPECT_EQ(t.globalMems[1].global, 0u);
}

// ---- boundaries ------------------------------------------------------------

TEST(Boundaries, RowsSubTypesAndOutlines)
{
    Builder b(0);
    b.setStrings({"_", "prb"});
    // Member 770's words: 7 is no row of five, 2 is: row 2 is the PR row.
    b.addTable(0x125, 37, 5,
        {{768, Builder::stored({0, 0, b.key("prb"), 0, 0})}, {770, OaImageBuilder::le4(7) + OaImageBuilder::le4(2)},
            {769, b.boxes({{0, 0, 100, 50}, {10, 0, 5, 50}, {0, 0, 20, 20}, {1, 1, 2, 2}, {3, 3, 4, 4}})},
            {259, Builder::flags({0, 2, 0, 3, 1})}});
    oa::OaDatabase db;
    const QList<oa::BoundaryRecord>& boundaries = decodeTables(db, b.build()).boundaries;
    ASSERT_EQ(boundaries.size(), 5);
    EXPECT_EQ(boundaries[0].subType, 0);
    // Without stored points the outline is made from the box: from (x1, y1) up to (x1, y2), across
    // to (x2, y2) and down to (x2, y1). The first point is not repeated at the end.
    EXPECT_EQ(boundaries[0].points, (QList<oa::ObjPoint>{{0, 0}, {0, 50}, {100, 50}, {100, 0}}));
    EXPECT_TRUE(boundaries[0].hasPoints);
    // hasPoints tells that there is an outline, storedPoints that it was read from the table; one
    // made from the box sets just the first.
    EXPECT_FALSE(boundaries[0].storedPoints);
    EXPECT_FALSE(boundaries[1].bboxValid); // x2 < x1
    // The corners are kept as read, neither swapped nor cleared, so bbox means little without
    // bboxValid.
    EXPECT_EQ(boundaries[1].bbox, (oa::ObjBox{10, 0, 5, 50}));
    EXPECT_TRUE(boundaries[1].points.isEmpty());
    EXPECT_TRUE(oa::boundaryPolygon(boundaries[1]).isEmpty());
    EXPECT_EQ(boundaries[1].subType, 2);
    EXPECT_EQ(boundaries[2].subType, 1); // the PR row, whatever its flags
    EXPECT_EQ(boundaries[2].name, "prb");
    EXPECT_EQ(boundaries[3].subType, 3);

    EXPECT_TRUE(db.hasPrBoundary());
    // Row 4 has sub-type 1 in its flags too, but the lookup gives row 2, the one member 770 names.
    EXPECT_EQ(db.prBoundary().index, 3u);
}

TEST(Boundaries, StoredPoints)
{
    // Member 776 holds point arrays in the shape tables' encoding, read by
    // the shape decoder: row 0 an L whose box is the row's box; row 1's box
    // is not valid, so its points are not read.
    const QList<oa::ObjPoint> outline{{0, 0}, {0, 50}, {100, 50}, {100, 20}, {50, 20}, {50, 0}};
    Builder b(0);
    b.setStrings({"_"});
    // There is no member 770, so row 0 is the PR row by its flags alone. The true puts member 776
    // at its stored offset, without the 4-byte word that goes before other columns, because the
    // shape decoder starts reading there.
    b.addTable(0x125, 37, 2,
        {{769, b.boxes({{0, 0, 100, 50}, {10, 0, 5, 50}})}, {259, Builder::flags({1, 0})},
            {776, oatest::pointDataSubTable({outline, outline}), true}});
    oa::OaDatabase db;
    const QList<oa::BoundaryRecord>& boundaries = decodeTables(db, b.build()).boundaries;
    ASSERT_EQ(boundaries.size(), 2);
    EXPECT_TRUE(boundaries[0].storedPoints);
    EXPECT_EQ(boundaries[0].points, outline);
    EXPECT_EQ(oa::boundaryPolygon(db.prBoundary()), outline);
    EXPECT_FALSE(oa::boundaryIsRectangle(boundaries[0]));
    EXPECT_FALSE(boundaries[1].hasPoints);
}

TEST(Boundaries, PrBoundaryFallsBackToAnyOutline)
{
    // A non-PR boundary with a box before a PR boundary without one.
    Builder b(0);
    b.setStrings({"_"});
    b.addTable(0x125, 37, 2, {{769, b.boxes({{0, 0, 10, 10}, {5, 0, 1, 1}})}, {259, Builder::flags({2, 1})}});
    oa::OaDatabase db;
    // Only loadData() is called: the boundary queries have to work without a decode() before them.
    ASSERT_TRUE(db.loadData(b.build()));
    // Row 1 is the PR boundary but has no outline, so the lookup falls back to row 0. A true
    // answer therefore does not mean that the sub-type is pr; here it is 2, snap.
    EXPECT_TRUE(db.hasPrBoundary());
    EXPECT_EQ(db.prBoundary().index, 1u);
    EXPECT_EQ(oa::boundarySubTypeName(db.prBoundary().subType), "snap");

    oa::OaDatabase none;
    Builder empty(0);
    empty.setStrings({"_"});
    ASSERT_TRUE(none.loadData(empty.build()));
    EXPECT_FALSE(none.hasPrBoundary());
    // When there is no boundary the caller gets a default record, whose index 0 can be no row
    // since rows count from 1.
    EXPECT_EQ(none.prBoundary().index, 0u);
}

TEST(Boundaries, RectangleAndPolygon)
{
    auto stored = [](oa::ObjBox box, QList<oa::ObjPoint> points) {
        oa::BoundaryRecord r;
        r.bbox = box;
        // Equal edges still count as valid, so a box without width or height passes.
        r.bboxValid = box.x2 >= box.x1 && box.y2 >= box.y1;
        r.points = points;
        r.hasPoints = !points.isEmpty();
        r.storedPoints = true;
        return r;
    };
    const oa::ObjBox box{0, 0, 100, 50};
    struct Case {
        const char* name;
        oa::BoundaryRecord record;
        bool rectangle;
    };
    // Corners are compared, not the area covered: the four box corners pass from another starting
    // corner, (100, 60) in place of (100, 50) fails, and a fifth point at (50, 50) fails although
    // it lies on the box's edge. A default record has no stored points and counts as a rectangle.
    const Case cases[] = {
        {"corners in another order", stored(box, {{100, 0}, {0, 0}, {0, 50}, {100, 50}}), true},
        {"a corner moved", stored(box, {{0, 0}, {0, 50}, {100, 60}, {100, 0}}), false},
        {"five points", stored(box, {{0, 0}, {0, 50}, {50, 50}, {100, 50}, {100, 0}}), false},
        {"from the box", oa::BoundaryRecord(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oa::boundaryIsRectangle(c.record), c.rectangle) << c.name;
    EXPECT_EQ(oa::boundaryPolygon(cases[1].record), cases[1].record.points); // stored points win over the box
    EXPECT_EQ(oa::boundarySubTypeName(1), "pr");
    // Sub-type 4 has no name, which gives an empty string and not an error.
    EXPECT_EQ(oa::boundarySubTypeName(4), "");
}

} // namespace
