// Technology databases: layers, purposes, units, values, constraints, via
// definitions and specifications, features; application objects and
// definitions of any database.

#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oatabledecoder.h"
#include "tableimages.h"

#include <gtest/gtest.h>

#include <memory>

using namespace oatest;
using oa::kNoRef;
using Builder = TableImageBuilder;

namespace {

// A Layer table: metal1 (8), poly (number none), via1 (9, not live) and
// metal1b (8 again), with mask, material and routing direction in the
// attribute sub-table of member 775.
void addLayers(Builder& b)
{
    const QByteArray pad(8, '\0');
    const QByteArray attributes = b.pool({{770, Builder::refs({2, kNoRef, 3, 4})},
        {774, pad + QByteArray::fromHex("09000000")}, {768, pad + QByteArray::fromHex("0a030000")}});
    b.addTable(0x101, 12, 4,
        {{768, Builder::refs({8, kNoRef, 9, 8})},
            {769, Builder::refs({b.key("metal1"), b.key("poly"), b.key("via1"), b.key("metal1b")})},
            {259, Builder::flags({0, 0, 1, 0})}, {775, attributes}});
}

TEST(TechLayers, LayerListAndPhysicalLayers)
{
    Builder b(1);
    b.setStrings({"_", "metal1", "poly", "via1", "metal1b", "drawing", "pin"});
    addLayers(b);
    b.addTable(0x105, 13, 2, {{768, Builder::refs({19, 5})}, {769, Builder::refs({b.key("drawing"), b.key("pin")})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.techLayers.size(), 4);
    EXPECT_EQ(t.techLayers[0].name, "metal1");
    EXPECT_EQ(t.techLayers[0].number, 8);
    EXPECT_EQ(t.techLayers[1].number, 0);
    ASSERT_EQ(t.techPurposes.size(), 2);
    EXPECT_EQ(t.techPurposes[1].name, "pin");
    EXPECT_EQ(t.techPurposes[1].number, 5);

    const QList<oa::TechPhysicalLayerRecord>& physical = db.techPhysicalLayers();
    ASSERT_EQ(physical.size(), 3); // via1 is not live
    // Two layers numbered 8: the later name wins.
    EXPECT_EQ(physical[0].name, "metal1b");
    EXPECT_EQ(physical[0].layerNumber, 8u);
    EXPECT_EQ(physical[0].mask, 2);
    EXPECT_EQ(physical[0].material, 9);
    EXPECT_EQ(physical[0].prefRoutingDir, 2); // 0x0a & 7
    EXPECT_EQ(physical[0].minWidth, 100);
    // No number: row + 1, named by the layer-list record of that row.
    EXPECT_EQ(physical[1].name, "poly");
    EXPECT_EQ(physical[1].layerNumber, 2u);
    EXPECT_EQ(physical[1].mask, -1);
    EXPECT_EQ(physical[1].prefRoutingDir, 3);
    EXPECT_EQ(physical[2].mask, 4);
    EXPECT_EQ(physical[2].material, 0);
}

// The mask column, last of the attribute sub-table, which is last of the
// table, runs to the table's end: every layer of a large technology keeps
// its mask.
TEST(TechLayers, MasksOfManyLayers)
{
    constexpr quint32 kLayers = 100;
    QStringList names;
    QList<quint32> numbers, nameKeys, masks;
    for (quint32 k = 0; k < kLayers; ++k)
        names << QStringLiteral("m%1").arg(k);
    Builder b(1);
    b.setStrings(QStringList{"_"} + names);
    for (quint32 k = 0; k < kLayers; ++k) {
        numbers << k + 1;
        nameKeys << b.key(names[k]);
        masks << k % 7;
    }
    b.addTable(0x101, 12, kLayers,
        {{768, Builder::refs(numbers)}, {769, Builder::refs(nameKeys)},
            {259, Builder::flags(QList<quint16>(kLayers, 0))}, {775, b.pool({{770, Builder::refs(masks)}})}});
    oa::OaDatabase db;
    decodeTables(db, b.build());
    const QList<oa::TechPhysicalLayerRecord>& physical = db.techPhysicalLayers();
    ASSERT_EQ(physical.size(), qsizetype(kLayers));
    for (quint32 k = 0; k < kLayers; ++k) {
        EXPECT_EQ(physical[k].name, names[k]);
        EXPECT_EQ(physical[k].mask, qint32(k % 7)) << "layer " << k;
    }
}

TEST(TechLayers, UnitsFromTheHeaderBody)
{
    // maskLayout ends at a multiple of 4 and is followed by 2000 and 0. The
    // first schematic ends at an odd offset; the second has 1,000,001.
    QByteArray body = "xx" + QByteArray("maskLayout") + OaImageBuilder::le4(2000) + OaImageBuilder::le4(0);
    body += "a" + QByteArray("schematic") + OaImageBuilder::le4(160) + OaImageBuilder::le4(5);
    body += QByteArray("zzzzz") + "schematic" + OaImageBuilder::le4(1000001) + OaImageBuilder::le4(0);
    // Every view type, each name ending at a multiple of 4 after texts that
    // hold its letters, its start cut short, or the name itself unaligned.
    QByteArray every;
    auto place = [&every](const QByteArray& before, const QByteArray& name, quint32 dbu) {
        every += before;
        while ((every.size() + name.size()) % 4 != 0)
            every += 'H';
        every += name + OaImageBuilder::le4(dbu) + OaImageBuilder::le4(0);
    };
    place("skLayout HoaHier kmaskLayou", "maskLayout", 100);
    place("schematiC hh schematicx", "schematic", 200);
    place("schematicSymbo bb", "schematicSymbol", 300);
    place("netlis ss", "netlist", 400);
    place("oaHierDesig oaHierDesign", "oaHierDesign", 500); // the first stands aligned, before a word too large
    every += OaImageBuilder::le4(0); // a name needs 12 bytes behind it
    struct Case {
        const char* name;
        QByteArray headerSection;
        QList<std::pair<QString, quint32>> units;
    };
    const QByteArray nothing(40, 'n');
    const QList<std::pair<QString, quint32>> defaults = {{"maskLayout", 1000}, {"oaHierDesign", 1000},
        {"schematic", 160}, {"schematicSymbol", 160}, {"netlist", 160}};
    const Case cases[] = {
        {"found", body, {{"maskLayout", 2000}}},
        {"every view type, in their order", every,
            {{"maskLayout", 100}, {"schematic", 200}, {"schematicSymbol", 300}, {"netlist", 400},
                {"oaHierDesign", 500}}},
        {"nothing found: the defaults", nothing, defaults},
        {"names cut off at the body's end", nothing + "maskLayout" + "oaHierDes", defaults},
        {"a header body of 32 bytes or less", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        Builder b(1);
        b.setStrings({"_"});
        if (!c.headerSection.isEmpty())
            b.image().addHeaderBodySection(44, c.headerSection);
        b.addTable(0x105, 13, 1, {{769, Builder::refs({kNoRef})}});
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(b.build()));
        QList<std::pair<QString, quint32>> units;
        for (const oa::TechViewUnitsRecord& u : db.techViewUnits())
            units.append({u.viewType, u.dbu});
        EXPECT_EQ(units, c.units) << c.name;
    }
}

TEST(TechLayers, DbuForViewType)
{
    // A list no file gives (the header body yields one entry per view type),
    // to show which entry answers.
    oa::OaDatabase db;
    oa::OaDatabasePrivate& state = const_cast<oa::OaDatabasePrivate&>(db.state());
    state.tablesDecoded = true;
    state.tables.techViewUnits = {{"maskLayout", 0, 0}, {"maskLayout", 2000, 1}, {"schematic", 160, 5}};
    unsigned int dbu = 7;
    unsigned char unit = 7;
    EXPECT_FALSE(db.techDbuForViewType("maskLayout", nullptr, &unit));
    EXPECT_TRUE(db.techDbuForViewType(" MaskLayout ", &dbu, &unit)); // trimmed, any case; units 0 passed over
    EXPECT_EQ(dbu, 2000u);
    EXPECT_EQ(unit, 1);
    EXPECT_FALSE(db.techDbuForViewType("netlist", &dbu, &unit));
    EXPECT_EQ(dbu, 2000u); // untouched
}

TEST(TechLayers, NameRowsPerTableType)
{
    Builder b(1);
    b.setStrings({"_", "minWidth", "cg"});
    b.addTable(0x110, 7, 2, {{512, Builder::stored({b.key("minWidth"), 0})}});
    b.addTable(0x111, 9, 1, {{512, Builder::stored({0})}}); // no name: no entry for type 9
    b.addTable(0x112, 28, 1, {{512, Builder::stored({b.key("cg")})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    EXPECT_EQ(t.techNamesByType.keys(), (QList<quint32>{7, 28}));
    ASSERT_EQ(t.techNamesByType[7].size(), 1);
    EXPECT_EQ(t.techNamesByType[7][0].name, "minWidth");
    EXPECT_EQ(t.techNamesByType[7][0].index, 1u);
}

// ---- values and constraints ------------------------------------------------

TEST(TechValues, PayloadsAndLayerRules)
{
    Builder b(1);
    b.setStrings({"_", "metal1", "poly", "via1", "metal1b", "Metal1", "Metal2", "minWidth", "minSpace", "other"});
    addLayers(b);
    b.addTable(0x102, 12, 2, {{768, Builder::refs({20, 21})}, {769, Builder::refs({b.key("Metal1"), b.key("Metal2")})},
                                 {259, Builder::flags({0, 0})}});
    const QByteArray marker = OaImageBuilder::le4(0xC0000000u);
    // Value rows: int, int, float, layer, int with a slot past its pool, and
    // a layer and a purpose whose slots name none.
    // Each type's column: the slot of every value row (width 1, stored + 1),
    // then the type's pool.
    const QByteArray intColumn = marker + OaImageBuilder::le4(1) + QByteArray::fromHex("0102000009000000")
        + marker + OaImageBuilder::le4(4) + b.words({120, 200});
    float half = 0.5f;
    qint32 halfBits;
    std::memcpy(&halfBits, &half, 4);
    const QByteArray floatColumn = marker + OaImageBuilder::le4(1) + QByteArray::fromHex("0000010000000000")
        + marker + OaImageBuilder::le4(4) + b.words({halfBits});
    const QByteArray layerColumn = marker + OaImageBuilder::le4(1) + QByteArray::fromHex("0000000800640000");
    const QByteArray purposeColumn = marker + OaImageBuilder::le4(1) + QByteArray::fromHex("0000000000006400");
    b.addTable(0x104, 4, 7,
        {{260, Builder::stored({2, 2, 3, 16, 2, 16, 24})}, {514, intColumn}, {515, floatColumn}, {517, layerColumn},
            {525, purposeColumn}});
    b.addTable(0x110, 7, 3, {{512, Builder::stored({b.key("minWidth"), b.key("minSpace"), b.key("other")})}});
    // Constraints: Metal1 minWidth 120, Metal1 minSpace 200; a lower-case
    // layer name, a value reference of 0 and another rule change nothing.
    b.addTable(0x108, 8, 5,
        {{512, Builder::stored({b.key("Metal1"), b.key("Metal1"), b.key("metal1"), b.key("Metal2"), b.key("Metal2")})},
            {513, Builder::refs({1, 2, 1, 1, 3})}, {514, Builder::refs({1, 2, 1, 0, 1})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());

    ASSERT_EQ(t.techValues.size(), 7);
    EXPECT_EQ(oa::valueSubTypeName(t.techValues[0].subType), "int");
    EXPECT_EQ(t.techValues[0].text, "120");
    EXPECT_EQ(t.techValues[1].text, "200");
    EXPECT_EQ(t.techValues[2].text, "0.5");
    EXPECT_EQ(t.techValues[3].text, "\"metal1\""); // slot 7: the first layer numbered 8
    // Row 4's slot is 8, past the pool: its own row (4) is past too.
    EXPECT_EQ(t.techValues[4].text, "#5");
    EXPECT_EQ(t.techValues[5].text, "layer#100");
    EXPECT_EQ(t.techValues[6].text, "purpose#100");

    ASSERT_EQ(t.techConstraints.size(), 5);
    EXPECT_EQ(t.techConstraints[0].name, "Metal1");
    EXPECT_EQ(t.techConstraints[0].defRef, 1u);
    const QList<oa::TechPhysicalLayerRecord>& physical = db.techPhysicalLayers();
    const auto metal1 = std::find_if(physical.cbegin(), physical.cend(), [](auto& l) { return l.name == "Metal1"; });
    const auto metal2 = std::find_if(physical.cbegin(), physical.cend(), [](auto& l) { return l.name == "Metal2"; });
    ASSERT_NE(metal1, physical.cend());
    ASSERT_NE(metal2, physical.cend());
    EXPECT_EQ(metal1->minWidth, 120);
    EXPECT_EQ(metal1->minSpacing, 200);
    EXPECT_EQ(metal2->minWidth, 100);
    EXPECT_EQ(metal2->minSpacing, 100);
}

// A definition's name makes its rule wherever the word stands and in any
// case; a width word wins over a spacing word before it, and a name outside
// ASCII is matched as Qt folds it.
TEST(TechValues, LayerRuleOfDefinitionNames)
{
    using oa::LayerRule;
    struct Case {
        QString name;
        LayerRule rule;
    };
    const Case cases[] = {
        {QStringLiteral("minWidth"), LayerRule::Width},
        {QStringLiteral("METAL1_MINWIDTH"), LayerRule::Width},
        {QStringLiteral("minSpacing"), LayerRule::Spacing},
        {QStringLiteral("xMINSPACEy"), LayerRule::Spacing},
        {QStringLiteral("minSpace_minWidth"), LayerRule::Width},
        {QStringLiteral("mminspacing"), LayerRule::Spacing},
        {QStringLiteral("minminwidth"), LayerRule::Width},
        {QStringLiteral("minWidt"), LayerRule::None},
        {QStringLiteral("minSpac"), LayerRule::None},
        {QStringLiteral("min_Space"), LayerRule::None},
        {QStringLiteral("mi"), LayerRule::None},
        {QString(), LayerRule::None},
        {QString::fromUtf8("min\u017Fpacing"), LayerRule::Spacing},
        {QString::fromUtf8("\u212Aminwidth"), LayerRule::Width},
        {QString::fromUtf8("\u00E9minspac"), LayerRule::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oa::layerRuleOfName(c.name), c.rule) << qPrintable(c.name);
}

// The pool scanners over raw bytes.
std::unique_ptr<oa::OaTableDecoder> decoderOver(const QByteArray& bytes)
{
    auto decoder = std::make_unique<oa::OaTableDecoder>();
    decoder->decode(bytes, false, 1, {}, {});
    return decoder;
}

TEST(TechValues, IndexColumnScanKeepsTheMostPlausibleAndWholeList)
{
    const QByteArray marker = OaImageBuilder::le4(0xC0000000u);
    // A first header of width 1 with 10 slots in range, then 502 out of
    // range; a second header of width 4 with `second` slots in range.
    auto region = [&](int second) {
        QByteArray bytes = marker + OaImageBuilder::le4(1) + QByteArray(10, 5) + QByteArray(502, '\0');
        bytes += marker + OaImageBuilder::le4(4);
        for (int i = 0; i < second; ++i)
            bytes += OaImageBuilder::le4(7);
        return bytes;
    };
    QList<quint32> slotList;
    EXPECT_TRUE(decoderOver(region(12))->scanPiIndexColumn(0, region(12).size(), slotList));
    EXPECT_EQ(slotList.size(), 12);
    EXPECT_EQ(slotList[0], 6u);
    EXPECT_TRUE(decoderOver(region(10))->scanPiIndexColumn(0, region(10).size(), slotList));
    EXPECT_EQ(slotList[0], 4u); // equal scores: the first stays
    EXPECT_EQ(slotList.size(), region(10).size() - 8);

    // Lists are not cut at 512 slots or 4,096 pool entries.
    QByteArray many = marker + OaImageBuilder::le4(2);
    for (int i = 0; i < 600; ++i)
        many += char(i % 200 + 1) + QByteArray(1, '\0');
    EXPECT_TRUE(decoderOver(many)->scanPiIndexColumn(0, many.size(), slotList));
    EXPECT_EQ(slotList.size(), 600);
    QByteArray pool = marker + OaImageBuilder::le4(4);
    for (int i = 0; i < 5000; ++i)
        pool += OaImageBuilder::le4(quint32(i));
    QList<qint32> ints;
    EXPECT_TRUE(decoderOver(pool)->scanPiI4Pool(0, pool.size(), ints));
    ASSERT_EQ(ints.size(), 5000);
    EXPECT_EQ(ints[4999], 4999);
}

TEST(TechValues, BytePoolPrefersZerosAndOnes)
{
    const QByteArray marker = OaImageBuilder::le4(0xC0000000u);
    const QByteArray bytes = marker + OaImageBuilder::le4(1) + QByteArray(300, 7) + marker + OaImageBuilder::le4(1)
        + QByteArray::fromHex("0100010100");
    QList<quint8> pool;
    EXPECT_TRUE(decoderOver(bytes)->scanPiU8Pool(0, bytes.size(), pool));
    EXPECT_EQ(pool, (QList<quint8>{1, 0, 1, 1, 0}));
    QList<double> doubles;
    EXPECT_FALSE(decoderOver(bytes)->scanPiF8Pool(0, bytes.size(), doubles));
    EXPECT_FALSE(decoderOver(bytes)->scanPiU8Pool(0, 12, pool)); // too short a region
}

TEST(TechValues, ValueTypeNames)
{
    EXPECT_EQ(oa::valueSubTypeName(0), "boolean");
    EXPECT_EQ(oa::valueSubTypeName(29), "intRangeArray2D");
    EXPECT_EQ(oa::valueSubTypeName(30), "valueSubType#30");
}

// ---- vias ------------------------------------------------------------------

TEST(TechVias, DefinitionsAndSpecifications)
{
    Builder b(1);
    b.setStrings({"_", "metal1", "poly", "via1", "metal1b", "VIA12", "CUSTOM", "VIA23", "OLD"});
    addLayers(b);
    // An earlier ViaDef table is replaced by the later one.
    b.addTable(0x10e, 15, 1, {{768, Builder::stored({b.key("OLD")})}});
    // Layer references: layer rows (0: metal1, 2: via1), a number that is no
    // row (9: via1's), one below 512 and one above; member 775 is absent, so
    // 769 holds the first layers. The parameter sub-table holds one record:
    // VIA12's, the first standard via; VIA23 has none and keeps the defaults.
    QList<qint32> words(22, 0);
    words[16] = 40; // cut width
    words[17] = 50; // cut height
    words[18] = 10; // cut layer
    words[19] = 2;  // columns
    words[20] = 3;  // rows
    words[21] = 0x1F;
    b.addTable(0x10f, 15, 4,
        {{768, Builder::stored({b.key("VIA12"), b.key("CUSTOM"), b.key("VIA23"), 0})},
            {769, Builder::refs({0, 300, 9, 3})}, {770, Builder::refs({700, 8, 2, 3})},
            {259, Builder::flags({0, 1, 0, 0})},
            {773, b.pool({{514, OaImageBuilder::le4(0xC8000000u) + b.words(words)}})}});
    b.addTable(0x110, 18, 3, {{768, Builder::stored({5, 0, 0})}, {769, Builder::stored({0, 0, 9})},
                                 {770, Builder::stored({0, 0, 1})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.techStdViaDefs.size(), 2); // CUSTOM is no standard via; row 3 has no name
    const oa::TechStdViaDefRecord& via12 = t.techStdViaDefs[0];
    EXPECT_EQ(via12.name, "VIA12");
    EXPECT_EQ(via12.layer1, 8u);
    EXPECT_EQ(via12.layer2, 0u);
    EXPECT_EQ(via12.params.cutWidth, 40u);
    EXPECT_EQ(via12.params.cutHeight, 50u);
    EXPECT_EQ(via12.params.cutLayer, 10u);
    EXPECT_EQ(via12.params.cutColumns, 2u);
    EXPECT_EQ(via12.params.cutRows, 3u);
    EXPECT_EQ(via12.params.setMask, 0x1Fu);
    const oa::TechStdViaDefRecord& via23 = t.techStdViaDefs[1];
    EXPECT_EQ(via23.layer1, 9u);
    EXPECT_EQ(via23.layer2, 9u);
    EXPECT_EQ(via23.params.cutColumns, 1u); // the defaults
    EXPECT_EQ(via23.params.setMask, kNoRef);
    EXPECT_EQ(t.techNamesByType.value(15).size(), 3);

    const oa::TechStdViaDefRecord* found = db.findStdViaDef(" via12 ");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &db.techStdViaDefs()[0]);
    EXPECT_EQ(db.findStdViaDef("CUSTOM"), nullptr);
    EXPECT_EQ(db.findStdViaDef("OLD"), nullptr);

    ASSERT_EQ(t.techViaSpecs.size(), 2); // row 1 is all zeros
    EXPECT_EQ(t.techViaSpecs[0].layer1, 5u);
    EXPECT_EQ(t.techViaSpecs[0].layer2, kNoRef);
    EXPECT_EQ(t.techViaSpecs[0].valueRef, kNoRef);
    EXPECT_EQ(t.techViaSpecs[1].index, 3u);
    EXPECT_EQ(t.techViaSpecs[1].valueRef, 1u);
}

// A technology without layers of its own names the technologies it takes
// them from: their library names, through the name table, in stored order;
// a deleted row names nothing.
TEST(TechReferences, LibraryNamesOfLiveRows)
{
    Builder b(1);
    b.setStrings({"_", "cdsDefTechLib", "gpdk045", "basic", "old"});
    b.addNameTable({"cdsDefTechLib", "gpdk045", "basic", "old"});
    b.addTable(0x10b, 21, 4,
        {{768, Builder::refs({0xFFFFFFFFu, 2 * 3, 2 * 1, 2 * 2})}, {259, Builder::flags({0, 0x8000, 0, 0})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    EXPECT_EQ(t.techReferences, (QStringList{"gpdk045", "basic"}));
}

TEST(TechVias, LayerReferences)
{
    // Rows: metal1 (8), poly (no number), via1 (9), metal1b (8).
    Builder b(1);
    b.setStrings({"_", "metal1", "poly", "via1", "metal1b"});
    addLayers(b);
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    oa::OaTableDecoder decoder;
    const oa::OaDatabasePrivate& s = db.state();
    decoder.decode(s.fileData, false, 1, s.toc, s.strings);
    struct Case {
        quint32 ref;
        quint32 layer;
    };
    const Case cases[] = {
        {kNoRef, 0}, {0, 8}, {2, 9}, {1, 0}, // rows
        {9, 9},                              // no such row: the layer numbered 9
        {300, 300}, {700, 0},                // unknown: itself below 512
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoder.resolveTechLayerNum(c.ref), c.layer) << c.ref;
}

TEST(TechFeatures, FeaturesAndPolicies)
{
    Builder b(1);
    b.setStrings({"_", "incr"});
    b.addTable(0x11a, 19, 3, {{512, Builder::refs({16, 5, 0})}, {513, Builder::stored({b.key("incr"), 0, 0})}});
    b.addTable(0x11b, 20, 1, {{512, Builder::refs({0})}, {513, Builder::refs({4})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.techFeatures.size(), 3);
    EXPECT_EQ(t.techFeatures[0].name, "incr");
    EXPECT_EQ(t.techFeatures[1].name, "feature#5");
    EXPECT_TRUE(t.techFeatures[2].name.isEmpty());
    ASSERT_EQ(t.techFeaturePolicies.size(), 1);
    EXPECT_EQ(t.techFeaturePolicies[0].operation, 4u);
}

// ---- application objects and definitions ------------------------------------

TEST(AppObjects, TablesRowsAndTexts)
{
    constexpr quint64 kBit63 = quint64(1) << 63;
    Builder b(1);
    b.setStrings({"_", "metal1", "poly", "via1", "metal1b", "myLPPs"});
    addLayers(b);
    // An LPP table named by its data ID's low half; member IDs 520 and 513
    // give f1 and f0 (ascending order); IDs below 512 are not read.
    QList<quint32> layers(100, kNoRef);
    QList<quint32> purposes(100, kNoRef);
    layers[0] = 8;
    purposes[0] = 1;
    purposes[20] = 2;
    b.addTable(kBit63 | b.key("myLPPs"), 0xFFFFFFFEu, 100,
        {{258, b.pool({{520, Builder::refs(purposes)}, {513, Builder::refs(layers)}, {300, Builder::refs({1})}})}});
    b.addTable(kBit63 | 4660, 0xFFFFFFFEu, 64, {});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.appObjectTables.size(), 2);
    const oa::AppObjectTableRecord& lpp = t.appObjectTables[0];
    EXPECT_EQ(lpp.name, "myLPPs");
    EXPECT_EQ(lpp.rowCount, 100u);
    ASSERT_EQ(lpp.rows.size(), 17); // the first 16 and row 21, the only later one with a text
    EXPECT_EQ(lpp.rows[0].text, "layer metal1 purpose 1"); // the first layer numbered 8
    EXPECT_TRUE(lpp.rows[1].text.isEmpty());
    EXPECT_EQ(lpp.rows[16].index, 21u);
    EXPECT_EQ(lpp.rows[16].text, "purpose 2");
    EXPECT_EQ(t.appObjectTables[1].name, "appObject_4660");
    EXPECT_EQ(t.appObjectTables[1].rows.size(), 64);
}

TEST(AppObjects, Definitions)
{
    Builder b(0);
    b.setStrings({"_", "lengthDef", "wideDef", "noName"});
    // Heads of 20 bytes: name, database type, data type, flags, a word; then
    // the default value: 5 bytes behind a length word (12 in all), none for
    // type 3, 8 bytes at the next multiple of 8 for type 8; type 12 ends.
    auto head = [&](quint32 name, quint32 flags) {
        return b.words({qint32(name), 2, 3, qint32(flags), 0});
    };
    QByteArray column = b.image().u4(4);
    column += head(b.key("lengthDef"), 0x45) + OaImageBuilder::le4(5) + QByteArray("abcde", 5) + QByteArray(3, '\0');
    column += head(0, 3); // a definition without a name is passed over
    column += head(b.key("wideDef"), 0x18);
    column += QByteArray(8, '\0'); // the column starts 4 past a multiple of 8: this value is aligned
    column += head(b.key("noName") + 1000, 12);
    b.addTable(0x120, 0xFFFFFFFDu, 1, {{512, column}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.appDefs.size(), 2);
    EXPECT_EQ(t.appDefs[0].name, "lengthDef");
    EXPECT_EQ(t.appDefs[0].type, 5);
    EXPECT_EQ(t.appDefs[0].domain, 0);
    EXPECT_TRUE(t.appDefs[0].appObject);
    EXPECT_EQ(t.appDefs[0].dbType, 2u);
    EXPECT_EQ(t.appDefs[0].dataType, 3u);
    EXPECT_EQ(t.appDefs[1].name, "wideDef");
    EXPECT_EQ(t.appDefs[1].domain, 1);
}

} // namespace
