// The sections of the dump's object-table block, one golden text per section
// family, on fixtures whose record lists the tests fill.

#include "dumpfixture.h"
#include "goldentext.h"

#include <gtest/gtest.h>

using namespace oatest;

namespace {

constexpr quint32 kNone = 0xFFFFFFFFu;

QString golden(const char* name)
{
    return QStringLiteral("oadirect/oa/tests/golden/%1").arg(QLatin1String(name));
}

TEST(DumpSections, LayerHeadersAndPcellsGolden)
{
    DumpFixture f(oa::DbType::Design, {24, 25});
    f.db.lppHeaders = {{1, 3, 0, kNone, true}, {2, 7, 252, 0, false}};
    f.db.layerHeaders = {{0, 3, 0}, {1, 7, 2}};
    oa::CiranovaPcellInfo& cn = f.db.ciranovaPcell;
    cn = {};
    cn.pythonClass = QStringLiteral("cni.Mosfet");
    cn.codePkg = QStringLiteral("pkg:cni");
    cn.evaluator = QStringLiteral("cnPcellProxy");
    cn.dataId = 0x205;
    cn.offset = 4096;
    cn.size = 812;
    cn.valid = true;
    oa::SkillPcellInfo& skill = f.db.skillPcell;
    skill = {};
    skill.evaluator = QStringLiteral("cdsSkillPcell");
    skill.procedure = QStringLiteral("pcGenCell");
    skill.genView = QStringLiteral("d");
    skill.params = {QStringLiteral("w"), QStringLiteral("l")};
    // Empty lines are kept, tabs stay, other controls are escaped.
    skill.source = QStringLiteral("a\n\n\tb\r\n");
    skill.sourceLen = 7;
    skill.dataId = 0x100;
    skill.offset = 4928;
    skill.size = 56;
    skill.valid = true;
    EXPECT_TRUE(kvtest::matchesGolden(f.tableBlock(), golden("sections-design.txt")));
}

TEST(DumpSections, EmptyLayerHeaderListsAndPcellsWithoutExtras)
{
    DumpFixture design(oa::DbType::Design, {24});
    oa::SkillPcellInfo& skill = design.db.skillPcell;
    skill = {};
    skill.valid = true;
    skill.dataId = 0x100;
    const QString text = design.tableBlock();
    // The LPPHeader table is reported, the absent LayerHeader table is not.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Object table blocks\nLPPHeader : dataID 0x100, 2 rows, 1 columns\n")
                                + QString(64, '-') + QStringLiteral("\nSkill PcellDef\n  sourceLen  : 0\n"
                                                                     "  toc        : dataID 0x100  offset 0  size 0\n")))
        << text.toStdString();

    DumpFixture tech(oa::DbType::Tech, {24});
    tech.db.lppHeaders = {{1, 3, 0, kNone, false}};
    EXPECT_FALSE(tech.tableBlock().contains(QStringLiteral("LPPHeader")));
}

TEST(DumpSections, UnlistedTablesGolden)
{
    // Per database kind, the tables no section shows: Shape (26) never, ViaHeader
    // (42) in a design; a library lists everything but type 0.
    QString text;
    for (const auto& [dbType, types] : {std::pair<quint16, QList<quint32>>{oa::DbType::Design, {0, 26, 42, 12}},
             {oa::DbType::Tech, {12, 14, 16}}, {oa::DbType::Lib, {0, 12, 13, 18}}, {oa::DbType::DmData, {12, 3}}}) {
        DumpFixture f(dbType, types);
        text += QStringLiteral("== DB type %1\n").arg(dbType) + f.tableBlock();
    }
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("sections-unlisted.txt")));
}

// A property whose texts are kept in `texts`, those of the lists it joins.
oa::PropRecord prop(oa::RecordTexts& texts, quint32 index, const char* name, quint8 subType, const QString& value,
    quint32 ownerType, quint32 ownerIndex)
{
    oa::PropRecord p;
    p.index = index;
    p.name = texts.add(QString::fromUtf8(name));
    p.subType = subType;
    p.value = texts.add(value);
    p.ownerType = ownerType;
    p.ownerIndex = ownerIndex;
    return p;
}

TEST(DumpSections, PropertiesAndParametersGolden)
{
    QString text;
    {
        DumpFixture f(oa::DbType::Design, {0, 30});
        oa::RecordTexts& texts = f.db.tables.texts;
        f.db.tables.props = {
            prop(texts, 1, "", 255, "", kNone, kNone),         // bare: prop ""
            prop(texts, 2, "lxSticky", 8, "true", kNone, 0),   // owner type all ones: on Database #1
            prop(texts, 3, "width", 2, "0.5", 26, 4),          // a shape's: under the shape, not here
            prop(texts, 4, "note", 4, "\"a\nb\"", 12, 2),      // on Net #3, line end escaped
            prop(texts, 5, "100%1", 0, "%2", kNone, kNone),    // placeholders stay as written
        };
        oa::ParamRecord param;
        static_cast<oa::PropRecord&>(param) = prop(texts, 1, "w", 1, "1.5", 16, 0);
        f.db.tables.params = {param};
        text += f.tableBlock();
    }
    {
        // Only shape properties: the heading counts none; no parameters: the
        // DesignParam table's empty-table line.
        DumpFixture f(oa::DbType::Design, {0, 30});
        f.db.tables.props = {prop(f.db.tables.texts, 1, "width", 2, "0.5", 26, 0)};
        text += f.tableBlock();
    }
    {
        // A technology database: TechParam, owners named by technology types,
        // nothing left out; no DesignParam line when empty.
        DumpFixture f(oa::DbType::Tech, {0});
        f.db.tables.props = {prop(f.db.tables.texts, 1, "width", 2, "0.5", 26, 0)};
        oa::ParamRecord param;
        static_cast<oa::PropRecord&>(param) = prop(f.db.tables.texts, 1, "cutWidth", 0, "40", 30, 1);
        f.db.tables.params = {param};
        text += f.tableBlock();
        f.db.tables.params.clear();
        f.db.tables.props.clear();
        text += f.tableBlock();
    }
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("sections-props.txt")));
}

TEST(DumpSections, HierarchyGolden)
{
    DumpFixture f(oa::DbType::Design, {61, 62, 23});
    oa::ModuleRecord bare;
    bare.index = 1;
    oa::ModuleRecord full;
    full.index = 2;
    full.name = QStringLiteral("adder");
    full.top = full.visibleToBlock = true;
    full.firstOccurrence = 0;
    full.origin3 = QStringLiteral("third"); // origin //third
    full.origName = QStringLiteral("add");
    full.timeStamp = 999999999;       // a counter
    full.origTimeStamp = 1000000000;  // a date
    f.db.tables.modules = {bare, full};
    oa::BlockRecord zero;
    zero.index = 1;
    zero.top = true;
    zero.eeqMaster = QStringLiteral("inv");
    oa::BlockRecord inverted;
    inverted.index = 2;
    inverted.bbox = {1, 0, 0, 5}; // left above right: no bbox
    inverted.visibleToModule = true;
    f.db.tables.blocks = {zero, inverted};
    oa::OccurrenceRecord none;
    none.index = 1;
    oa::OccurrenceRecord linked;
    linked.index = 2;
    linked.moduleName = QStringLiteral("adder");
    linked.top = linked.inTop = linked.inBlock = linked.inModule = true;
    linked.next = 0;
    linked.occInstHeader = 1;
    linked.firstInst = 2;
    linked.firstNet = 3;
    f.db.tables.occurrences = {none, linked};
    QString text = f.tableBlock();
    // Empty lists: the empty-table lines of the design's tables.
    f.db.tables.modules.clear();
    f.db.tables.blocks.clear();
    f.db.tables.occurrences.clear();
    text += f.tableBlock();
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("sections-hierarchy.txt")));
}

TEST(DumpSections, ConnectivityGolden)
{
    DumpFixture f(oa::DbType::Design, {12, 52, 14, 20, 28});
    oa::TableLists& t = f.db.tables;
    oa::NetRecord vdd;
    vdd.index = 1;
    vdd.name = t.texts.add(QStringLiteral("VDD!"));
    vdd.sigType = 1;
    vdd.isGlobal = true;
    vdd.firstTerm = 0;
    oa::NetRecord unnamed;
    unnamed.index = 2;
    unnamed.subType = 1;
    unnamed.inBlock = unnamed.inModule = true;
    t.nets = {vdd, unnamed};
    f.db.layerHeaders = {{0, 3, 0}, {1, 7, 0}};
    oa::GuideRecord bare;
    bare.index = 1;
    bare.beginPoint = {0, 0};
    bare.endPoint = {10, -5};
    oa::GuideRecord half;
    half.index = 2;
    half.beginPoint = {1, 2};
    half.endPoint = {3, 4};
    half.layerHeader1 = 1; // layer 7; second unset: "7/"
    half.net = 1;          // the net numbered 1
    oa::GuideRecord beyond;
    beyond.index = 3;
    beyond.layerHeader1 = 9; // no such header: the reference itself
    beyond.layerHeader2 = 0;
    beyond.net = 2; // an unnamed net: nothing
    t.guides = {bare, half, beyond};
    oa::TermRecord a;
    a.index = 1;
    a.name = t.texts.add(QStringLiteral("A"));
    a.termType = 0;
    oa::TermRecord y;
    y.index = 2;
    y.name = t.texts.add(QStringLiteral("term Y")); // reads like a made-up name
    y.subType = 7;
    y.termType = 1;
    t.terms = {a, y};
    for (qint32 row = 0; row < 3; ++row) {
        oa::InstRecord inst;
        inst.row = row + 4; // instance terminals name Inst-table rows
        if (row == 2)
            inst.name = QStringLiteral("I0");
        f.db.instances.append(inst);
    }
    oa::InstTermRecord named;
    named.index = 1;
    named.inst = 6;
    named.term = 0; // a terminal of the master, which is not at hand: its row
    named.net = 1;
    named.subType = 1;
    named.implicit = true;
    oa::InstTermRecord far;
    far.index = 2;
    far.inst = 7; // no such row: I__7
    far.term = 5;
    far.net = 9;  // no such net: N__9
    oa::InstTermRecord none;
    none.index = 3;
    none.subType = 9;
    none.inBlock = none.inModule = true;
    t.instTerms = {named, far, none};
    oa::PinRecord p1;
    p1.index = 1;
    p1.name = QStringLiteral("A");
    p1.term = 0;
    oa::PinRecord p2;
    p2.index = 2;
    p2.term = 1; // named "term Y": only the number
    oa::PinRecord p3;
    p3.index = 3;
    p3.term = 8; // not found: "term 9" once
    t.pins = {p1, p2, p3};
    QString text = f.tableBlock();
    t = {};
    text += f.tableBlock();
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("sections-connectivity.txt")));
}

TEST(DumpSections, GroupsGolden)
{
    DumpFixture f(oa::DbType::Design, {1, 77, 21, 19, 71});
    oa::TableLists& t = f.db.tables;
    t.groupDefs = {{1, 1, QStringLiteral("hierGroup")}, {2, kNone, QString()}, {3, 7, QStringLiteral("odd")}};
    t.groups = {{1, QStringLiteral("g1"), 0, 4}, {2, QStringLiteral("g2"), 1, kNone}, {3, QStringLiteral("g3"), 2, kNone},
        {4, QStringLiteral("g4"), 9, kNone}};
    oa::NetRecord net;
    net.index = 1;
    net.name = t.texts.add(QStringLiteral("clk"));
    t.nets = {net};
    t.connectDefs = {{1, 0, QStringLiteral("power_vdd"), QStringLiteral("vdd")}, // row 0: the net numbered 1
        {2, 5, QString(), QString()},                                          // only N__6: object #6
        {3, kNone, QString(), QStringLiteral("gnd")}};
    t.vectorInstDefs = {{1, QStringLiteral("I<0:3>"), 0, 3}, {2, QString(), 3, kNone}, {3, QString(), kNone, kNone}};
    t.globalMems = {{1, kNone, kNone, kNone}, {2, 0, 1, 12}};
    QString text = f.tableBlock();
    t = {};
    text += f.tableBlock();
    // GroupDef's empty-table line uses type 27 in a technology database, and
    // both group lines are written whatever the database kind.
    DumpFixture tech(oa::DbType::Tech, {1, 27, 77});
    text += tech.tableBlock();
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("sections-groups.txt")));
}

oa::BoundaryRecord boundary(quint32 index, quint8 subType, const oa::ObjBox& box, bool valid,
    const QList<oa::ObjPoint>& stored = {})
{
    oa::BoundaryRecord b;
    b.index = index;
    b.subType = subType;
    b.bbox = box;
    b.bboxValid = valid;
    b.points = stored;
    b.hasPoints = b.storedPoints = !stored.isEmpty();
    return b;
}

TEST(DumpSections, BoundariesAndFeaturesGolden)
{
    QString text;
    DumpFixture f(oa::DbType::Design, {37, 51, 73, 74, 75, 76});
    oa::TableLists& t = f.db.tables;
    // A snap boundary's box is shown when no place-and-route boundary has one.
    t.boundaries = {boundary(1, 1, {0, 0, 0, 0}, false), boundary(2, 2, {0, 0, 200, 100}, true)};
    text += f.tableBlock();
    // An L-shaped place-and-route boundary.
    t.boundaries = {boundary(1, 1, {0, 0, 20, 20}, true, {{0, 0}, {0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 0}})};
    text += f.tableBlock();
    // No valid box anywhere: the list.
    oa::BoundaryRecord named = boundary(2, 0, {5, 5, 0, 0}, false);
    named.name = QStringLiteral("area1");
    t.boundaries = {boundary(1, 1, {}, false, {{0, 0}, {0, 10}, {10, 10}}), named, boundary(3, 9, {}, false)};
    oa::BlockageRecord blockage;
    blockage.index = 1;
    blockage.subType = 2;
    blockage.bbox = {-5, -5, 5, 5};
    blockage.bboxValid = true;
    oa::BlockageRecord bareBlockage;
    bareBlockage.index = 2;
    t.blockages = {blockage, bareBlockage};
    t.features = {{1, 0, QStringLiteral("lxFeature"), kNone, 0}, {2, 17, QString(), 3, kNone}, {3, 0, QString(), kNone, kNone}};
    t.featurePolicies = {{1, 0, 0, kNone, 5, 1, 1}, {2, 7, 3, kNone, kNone, 0, kNone}, {3, 1, 9, 4, kNone, kNone, kNone},
        {4, 2, kNone, kNone, kNone, kNone, kNone}};
    oa::FigGroupRecord group;
    group.index = 1;
    group.name = QStringLiteral("fg");
    group.hasOrigin = true; // at (0,0): no origin part
    group.bboxValid = true;
    group.bbox = {0, 0, 8, 8};
    group.firstMem = 0;
    group.ordered = true;
    oa::FigGroupRecord moved;
    moved.index = 2;
    moved.hasOrigin = true;
    moved.origin = {3, -4};
    t.figGroups = {group, moved};
    t.figGroupMems = {{1, 26, 4, 0, 1}, {2, 26, kNone, 1, kNone}, {3, kNone, 6, 5, kNone}, {4, kNone, kNone, kNone, kNone}};
    text += f.tableBlock();
    t = {};
    text += f.tableBlock();
    // A technology database writes none of these, not even empty-table lines.
    DumpFixture tech(oa::DbType::Tech, {37, 51});
    text += tech.tableBlock();
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("sections-boundaries.txt")));
}

TEST(DumpSections, TechnologyGolden)
{
    DumpFixture f(oa::DbType::Tech, {12, 13, 3});
    oa::TableLists& t = f.db.tables;
    t.techLayers = {{1, 5, QStringLiteral("M1")}, {2, 6, QStringLiteral("M2")}};
    t.techPurposes = {{1, 252, QStringLiteral("drawing")}, {2, 7, QStringLiteral("Drawing")}};
    t.groupMems = {{1, 0, 1, 12}, {2, kNone, kNone, kNone}};
    t.techValues = {{1, 1, QStringLiteral("100")}, {2, 40, QString()}};
    oa::AppObjectTableRecord big{QStringLiteral("cdsNotes"), 100, {}};
    for (quint32 i = 1; i <= 16; ++i)
        big.rows.append({i, i == 3 ? QStringLiteral("third") : QString()});
    oa::AppObjectTableRecord whole{QStringLiteral("small"), 2, {{1, QString()}, {2, QStringLiteral("x")}}};
    t.appObjectTables = {big, whole};
    oa::AppDefRecord plain;
    plain.name = QStringLiteral("lxParams");
    plain.dbType = 1;
    plain.dataType = 12;
    plain.type = 4;
    oa::AppDefRecord flagged = plain;
    flagged.name = QStringLiteral("objDef");
    flagged.domain = 2;
    flagged.appObject = true;
    t.appDefs = {plain, flagged};
    t.techNamesByType[15] = {{1, 0, QStringLiteral("M1_M2")}};
    t.techNamesByType[7] = {{1, 0, QStringLiteral("minWidth")}};
    t.techNamesByType[14] = {{1, 2, QStringLiteral("core")}}; // other lists: their first number
    t.techNamesByType[16] = {{1, 0, QStringLiteral("typical")}};
    t.techNamesByType[9] = {};
    t.techConstraints = {{1, QStringLiteral("M1"), 0, 0}, {2, QString(), kNone, kNone}};
    t.techMemLinks = {{1, 0, 1, 8}};
    t.techFeatures = {{1, 4, QStringLiteral("feature#4")}, {2, 0, QString()}};
    t.techFeaturePolicies = {{1, 0, 1}, {2, 1, kNone}, {3, 7, kNone}};
    t.techViaSpecs = {{1, 5, 6, 1}, {2, 9, kNone, kNone}, {3, kNone, kNone, kNone}};
    QString text = f.tableBlock();
    // Empty lists: only Layer and Purpose report their tables.
    t = {};
    text += f.tableBlock();
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("sections-tech.txt")));
}

TEST(DumpSections, InstanceAndShapeReferencesGolden)
{
    QString text;
    DumpFixture f(oa::DbType::Design, {});
    oa::TableLists& t = f.db.tables;
    // Vector definitions: numbered 5 (at position 0) and 2 (at position 1).
    t.vectorInstDefs = {{5, QStringLiteral("BUS"), 0, 3}, {2, QStringLiteral("second"), kNone, kNone},
        {3, QString(), kNone, kNone}};
    auto vectorInst = [](const char* name, quint8 subType, qint32 def) {
        oa::InstRecord inst;
        inst.name = QString::fromLatin1(name);
        inst.subType = subType;
        inst.vectorDefIndex = def;
        return inst;
    };
    oa::InstRecord byNumber = vectorInst("V0", 2, 4); // numbered 5 = 4 + 1: BUS
    byNumber.vectorStart = 0;
    oa::InstRecord byPosition = vectorInst("V1", 2, 1); // numbered 2 = 1 + 1: second
    oa::InstRecord unnamed = vectorInst("V2", 2, 3);    // numbered 3, no name; no range
    oa::InstRecord missing = vectorInst("V3", 2, 9);    // nothing: the index
    missing.vectorStop = 7;
    oa::InstRecord bit = vectorInst("B0", 3, 0);        // no number 0 or 1, no position -1: the index
    bit.vectorBit = 3;
    oa::InstRecord bitOnly = vectorInst("B1", 3, -1);
    bitOnly.vectorBit = 2;
    for (const oa::InstRecord& inst : {byNumber, byPosition, unnamed, missing, bit, bitOnly})
        f.db.instances.append(inst);

    oa::NetRecord net;
    net.index = 1;
    net.name = t.texts.add(QStringLiteral("VDD!"));
    t.nets = {net};
    oa::TermRecord term;
    term.index = 1;
    term.name = t.texts.add(QStringLiteral("A"));
    t.terms = {term};
    oa::PinRecord named;
    named.index = 1;
    named.name = QStringLiteral("A1");
    named.term = 0;
    oa::PinRecord unnamedPin;
    unnamedPin.index = 2;
    unnamedPin.term = 0;
    t.pins = {named, unnamedPin};
    auto shape = [](qint32 index, quint8 subType) {
        oa::ShapeRecord s;
        s.index = index;
        s.subType = subType;
        s.bbox = {0, 0, 10, 10};
        return s;
    };
    oa::ShapeRecord onPin = shape(0, 8);
    onPin.pin = 1;
    onPin.net = 1;
    onPin.route = 4; // a net is set: no route part
    oa::ShapeRecord onUnnamedPin = shape(1, 8);
    onUnnamedPin.pin = 2; // numbered form, then the terminal
    oa::ShapeRecord noSuchPin = shape(2, 8);
    noSuchPin.pin = 9;
    noSuchPin.net = 5; // no net numbered 5, none at position 4: N__5
    oa::ShapeRecord onRoute = shape(3, 8);
    onRoute.route = 4;
    for (const oa::ShapeRecord& s : {onPin, onUnnamedPin, noSuchPin, onRoute})
        f.db.shapes.append(s);
    // Properties of the shapes of rows 0 and 3, and of rows 9, 7 and 5, which
    // no decoded shape has (written after the last shape, by ascending row).
    t.props = {prop(t.texts, 1, "w", 2, "0.5", 26, 0), prop(t.texts, 2, "late", 4, "\"x\"", 26, 9),
        prop(t.texts, 3, "n", 0, "1", 26, 3), prop(t.texts, 4, "seven", 0, "7", 26, 7),
        prop(t.texts, 5, "w2", 2, "1.5", 26, 0), prop(t.texts, 6, "five", 0, "5", 26, 5),
        prop(t.texts, 7, "design", 0, "1", kNone, kNone)};
    text += f.geometrySections();

    // A technology database: no connectivity parts, no properties.
    DumpFixture tech(oa::DbType::Tech, {});
    tech.db.shapes = f.db.shapes;
    tech.db.tables.texts = t.texts; // the texts the properties hold
    tech.db.tables.props = t.props;
    text += QStringLiteral("\n==\n") + tech.geometrySections();
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("sections-geometry.txt")));
}

} // namespace
