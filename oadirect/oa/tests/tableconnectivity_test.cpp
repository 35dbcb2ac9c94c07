// Nets, terminals, instance terminals, pins, groups, connect definitions and
// the hierarchy tables.

#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oatabledecoder.h"
#include "shareddata.h"
#include "tableimages.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace oatest;
using oa::kNoRef;
using Builder = TableImageBuilder;

namespace {

TEST(Nets, NamesFlagsAndDuplicates)
{
    Builder b(0);
    b.setStrings({"_", "a", "b"});
    b.addNameTable({"a", "b"});
    // Rows: a; unnamed; a again (dropped); b with flags 4 (bundle, in block).
    b.addTable(0x101, 12, 4, {{777, Builder::refs({0, kNoRef, 0, 2})}, {770, Builder::refs({3, kNoRef, 0, 1})},
                                 {259, Builder::flags({0, 0, 0, 4})}});
    // A second net table may repeat the first's names.
    b.addTable(0x102, 12, 1, {{777, Builder::refs({0})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    const QList<oa::NetRecord>& nets = t.nets;
    ASSERT_EQ(nets.size(), 4);
    EXPECT_EQ(t.text(nets[0].name), "a");
    EXPECT_EQ(nets[0].subType, 3); // no flags: scalar
    EXPECT_EQ(nets[0].firstTerm, 3u);
    EXPECT_EQ(t.text(nets[1].name), "N__2");
    EXPECT_EQ(nets[1].firstTerm, kNoRef);
    EXPECT_EQ(t.text(nets[2].name), "b");
    EXPECT_EQ(nets[2].index, 4u);
    EXPECT_EQ(nets[2].firstTerm, 1u);
    EXPECT_EQ(nets[2].subType, 0);
    EXPECT_TRUE(nets[2].inBlock);
    EXPECT_FALSE(nets[2].inModule);
    EXPECT_EQ(t.text(nets[3].name), "a");
}

// Repeated names behind nets that have moved up: each is found among the
// nets kept where they now are, whichever slot its first holder came from.
TEST(Nets, RepeatedNamesBehindMovedNets)
{
    Builder b(0);
    b.setStrings({"_", "a", "b", "c"});
    b.addNameTable({"a", "b", "c"});
    // Rows: a, a, b, b, c, b, a: the nets a, b and c, in that order.
    b.addTable(0x101, 12, 7, {{777, Builder::refs({0, 0, 2, 2, 4, 2, 0})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.nets.size(), 3);
    const char* const names[] = {"a", "b", "c"};
    const quint32 indexes[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.text(t.nets[i].name), names[i]);
        EXPECT_EQ(t.nets[i].index, indexes[i]);
    }
}

TEST(Nets, SignalTypes)
{
    // The scalar sub-type table (member 772) holds a byte table of signal
    // types; the net table's member 260 moves rows within it.
    Builder b(0);
    b.setStrings({"_", "vdd_core", "gnd", "x", "y", "POWER_", "vdd", "ground_b", "other"});
    b.addNameTable({"vdd_core", "gnd", "x", "y"});
    const QByteArray bytes = OaImageBuilder::le4(0) + OaImageBuilder::le4(0) + OaImageBuilder::le4(0xC0000000u)
        + OaImageBuilder::le4(1) + QByteArray::fromHex("00000a0205");
    b.addTable(0x101, 12, 4,
        {{777, Builder::refs({0, 2, 4, 6})}, {260, Builder::refs({0, 1, 4, 2})}, {772, b.pool({{768, bytes}})}});
    // Connect definitions: a default name that begins a net's name gives the
    // type of the first such definition whose lookup name has a known prefix.
    b.addTable(0x10a, 21, 3,
        {{768, Builder::refs({kNoRef, kNoRef, kNoRef})},
            {769, Builder::stored({b.key("other"), b.key("POWER_"), b.key("ground_b")})},
            {770, Builder::stored({b.key("vdd"), b.key("vdd"), b.key("gnd")})}});
    oa::OaDatabase db;
    const QList<oa::NetRecord>& nets = decodeTables(db, b.build()).nets;
    ASSERT_EQ(nets.size(), 4);
    EXPECT_EQ(nets[0].sigType, 1); // byte 0; "vdd" begins vdd_core: POWER_ after "other"
    EXPECT_EQ(nets[1].sigType, 2); // byte 0; "gnd" equals the default name: ground_b
    EXPECT_EQ(oa::sigTypeName(nets[2].sigType), "tieHi"); // moved to byte 4
    // Moved to byte 2, 10, which no byte table may hold: the index-table
    // reading of the column gives 10 - 1.
    EXPECT_EQ(oa::sigTypeName(nets[3].sigType), "reset");
}

// A pool and its byte table, each the last column of its table, run to
// their table's end: every row of a large table keeps its type.
TEST(Nets, SignalTypesOfManyNetsInAPool)
{
    constexpr quint32 kNets = 600;
    QStringList names;
    QList<quint32> refs;
    QByteArray types;
    for (quint32 k = 0; k < kNets; ++k) {
        names << QStringLiteral("n%1").arg(k);
        refs << 2 * k;
        types.append(char(k % 4));
    }
    Builder b(0);
    b.setStrings(QStringList{"_"} + names);
    b.addNameTable(names);
    const QByteArray bytes = OaImageBuilder::le4(0) + OaImageBuilder::le4(0) + OaImageBuilder::le4(0xC0000000u)
        + OaImageBuilder::le4(1) + types;
    b.addTable(0x101, 12, kNets, {{777, Builder::refs(refs)}, {772, b.pool({{768, bytes}})}});
    oa::OaDatabase db;
    const QList<oa::NetRecord>& nets = decodeTables(db, b.build()).nets;
    ASSERT_EQ(nets.size(), qsizetype(kNets));
    for (quint32 k = 0; k < kNets; ++k)
        EXPECT_EQ(nets[k].sigType, k % 4) << "net " << k;
}

// Enough connect definitions that their filter of default names spans many
// words: every net that a default name begins gets its definition's type,
// and a net that none begins keeps none.
TEST(Nets, SignalTypesFromManyConnectDefinitions)
{
    constexpr quint32 kDefs = 300;
    QStringList defaults, names;
    for (quint32 i = 0; i < kDefs; ++i) {
        defaults << QStringLiteral("d%1_").arg(i);
        names << QStringLiteral("d%1_net").arg(i) << QStringLiteral("e%1").arg(i);
    }
    Builder b(0);
    b.setStrings(QStringList{"_", "power_a", "ground_a"} + defaults + names);
    b.addNameTable(names);
    QList<quint32> nameRefs, lookups, defaultKeys;
    for (quint32 i = 0; i < quint32(names.size()); ++i)
        nameRefs << 2 * i;
    for (quint32 i = 0; i < kDefs; ++i) {
        lookups << b.key(i % 2 ? QStringLiteral("ground_a") : QStringLiteral("power_a"));
        defaultKeys << b.key(defaults[i]);
    }
    b.addTable(0x101, 12, quint32(names.size()), {{777, Builder::refs(nameRefs)}});
    b.addTable(0x10a, 21, kDefs,
        {{768, Builder::refs(QList<quint32>(kDefs, kNoRef))}, {769, Builder::stored(lookups)},
            {770, Builder::stored(defaultKeys)}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    const QList<oa::NetRecord>& nets = t.nets;
    ASSERT_EQ(nets.size(), names.size());
    for (quint32 i = 0; i < kDefs; ++i) {
        EXPECT_EQ(t.text(nets[2 * i].name), names[2 * i]);
        EXPECT_EQ(nets[2 * i].sigType, i % 2 ? 2 : 1) << qPrintable(names[2 * i]);
        EXPECT_EQ(nets[2 * i + 1].sigType, 0) << qPrintable(names[2 * i + 1]);
    }
}

// Default names of many lengths, within a word of four units and at its end,
// some ending in units that share their low bits: each net takes the type of
// the first definition in list order whose default name begins its name,
// whatever the lengths of the others.
TEST(Nets, SignalTypeOfTheFirstDefinitionWhoseDefaultBeginsTheName)
{
    const QString accented = QString::fromUtf8("v\xc3\xa9"); // é: 0xe9, low seven bits those of 'i'
    const QList<std::pair<QString, QString>> defs{// default name, lookup name
        {"net_12", "clock_a"}, {"net_1", "power_a"}, {"gnd", "ground_a"}, {accented, "power_a"},
        {"abcdefgh", "ground_a"}, {"x", "clock_a"}, {"net_9", "other"}, {"net_", "Ground_x"}};
    const struct {
        QString net;
        quint8 sigType;
    } cases[] = {
        {"net_123", 3}, // net_12 comes before net_1 in the list
        {"net_1", 1},   // equal to a default name; net_12 is longer than it
        {"net_9", 2},   // net_9's lookup name has no type: net_, later, gives it
        {"net", 0},     // shorter than every default that begins with it
        {accented, 1},
        {accented + "_core", 1},
        {"vi", 0},      // the last unit's low bits those of a default name's
        {"abcdefgh", 2},
        {"abcdefghi", 2},
        {"abcdefg", 0},
        {"x", 3},
        {"xy", 3},
        {"yx", 0},
        {"gnd!", 2},
        {"GND", 0},     // default names match case for case
    };
    QStringList names;
    for (const auto& c : cases)
        names << c.net;
    QStringList texts{"_"};
    for (const auto& [defaultName, lookupName] : defs)
        texts << defaultName << lookupName;
    texts += names;
    texts.removeDuplicates();
    Builder b(0);
    b.setStrings(texts);
    b.addNameTable(names);
    QList<quint32> nameRefs, lookups, defaults;
    for (quint32 i = 0; i < quint32(names.size()); ++i)
        nameRefs << 2 * i;
    for (const auto& [defaultName, lookupName] : defs) {
        defaults << b.key(defaultName);
        lookups << b.key(lookupName);
    }
    const quint32 defCount = quint32(defs.size());
    b.addTable(0x101, 12, quint32(names.size()), {{777, Builder::refs(nameRefs)}});
    b.addTable(0x10a, 21, defCount,
        {{768, Builder::refs(QList<quint32>(defCount, kNoRef))}, {769, Builder::stored(lookups)},
            {770, Builder::stored(defaults)}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    const QList<oa::NetRecord>& nets = t.nets;
    ASSERT_EQ(nets.size(), names.size());
    for (qsizetype i = 0; i < nets.size(); ++i) {
        EXPECT_EQ(t.text(nets[i].name), cases[i].net);
        EXPECT_EQ(nets[i].sigType, cases[i].sigType) << qPrintable(cases[i].net);
    }
}

// Files our writer wrote before it kept the kit's plain list of signal types
// hold the scalar nets' types in a pool nested in member 772.
TEST(Nets, OlderFilesOfOursKeepSignalTypesInAPool)
{
    oa::OaDatabase db;
    ASSERT_TRUE(db.load(kvtest::sourceDir() + "/oadirect/oa/tests/data/nets-signal-types-in-a-pool.oa"))
        << qPrintable(db.error());
    QStringList nets;
    for (const oa::NetRecord& net : db.nets())
        nets << db.text(net.name) + ' ' + oa::sigTypeName(net.sigType);
    EXPECT_EQ(nets, (QStringList{"vdd power", "a signal", "gnd ground", "clk clock"}));
}

TEST(Nets, VocabularyNames)
{
    EXPECT_EQ(oa::netSubTypeName(2), "busBit");
    EXPECT_EQ(oa::netSubTypeName(4), "net");
    EXPECT_EQ(oa::termSubTypeName(4), "term");
    EXPECT_EQ(oa::sigTypeName(9), "reset");
    EXPECT_EQ(oa::sigTypeName(10), "sigType");
    EXPECT_EQ(oa::termTypeName(6), "tristate");
    EXPECT_EQ(oa::termTypeName(7), "termType");
    EXPECT_EQ(oa::instTermSubTypeName(3), "multiBitPos");
    EXPECT_EQ(oa::instTermSubTypeName(4), "instTerm");
}

TEST(Terminals, TermsInstTermsAndPins)
{
    Builder b(0);
    b.setStrings({"_", "IN", "OUT", "pin1"});
    b.addNameTable({"IN", "OUT"});
    b.addTable(0x103, 14, 3, {{768, Builder::refs({0, 2, kNoRef})}, {259, Builder::flags({0x13, 0, 0x70})}});
    b.addTable(0x109, 20, 2, {{768, Builder::refs({4, kNoRef})}, {771, Builder::refs({1, 0})},
                                 {773, Builder::refs({0, 1})}, {259, Builder::flags({0x64 | 2, 0})}});
    // Pin names as real files store them: 2 x key + 1, the string at key 0
    // included; an unnamed pin an even number (twice its row + 1), which
    // names no string (read as a key it would give "IN").
    b.addTable(0x111, 28, 3, {{768, Builder::stored({2 * b.key("pin1") + 1, 4, 1})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.terms.size(), 3);
    EXPECT_EQ(t.text(t.terms[0].name), "IN");
    EXPECT_EQ(t.terms[0].subType, 3);
    EXPECT_EQ(t.terms[0].termType, 1);
    EXPECT_EQ(t.terms[1].subType, 3); // no flags: scalar
    EXPECT_EQ(t.text(t.terms[2].name), "T__3");
    EXPECT_EQ(t.terms[2].termType, 7);
    EXPECT_TRUE(t.terms[2].valid);

    ASSERT_EQ(t.instTerms.size(), 2);
    EXPECT_EQ(t.instTerms[0].net, 5u); // stored: the sixth net's id
    EXPECT_EQ(t.instTerms[0].inst, 1u);
    EXPECT_EQ(t.instTerms[0].term, 0u);
    EXPECT_EQ(t.instTerms[0].subType, 2);
    EXPECT_TRUE(t.instTerms[0].implicit);
    EXPECT_TRUE(t.instTerms[0].inBlock);
    EXPECT_TRUE(t.instTerms[0].inModule);
    EXPECT_EQ(t.instTerms[1].net, kNoRef);

    ASSERT_EQ(t.pins.size(), 3);
    EXPECT_EQ(t.pins[0].name, "pin1");
    EXPECT_EQ(t.pins[0].term, kNoRef); // no terminal column
    EXPECT_TRUE(t.pins[1].name.isEmpty());
    EXPECT_EQ(t.pins[2].name, "_");
}

// Links between rows of one table count from the row: low bits 01 forward,
// 11 back, by the rest; anything else ends the list.
TEST(InstanceTerminals, RelativeLinks)
{
    struct Case {
        const char* what;
        quint32 stored;
        quint32 row;
        quint32 target;
    };
    const Case cases[] = {
        {"forward", (3 << 2) | 1, 4, 7},
        {"back", (4 << 2) | 3, 4, 0},
        {"back past the first row", (5 << 2) | 3, 4, kNoRef},
        {"forward past the last row", (2 << 2) | 1, 0xFFFFFFFEu, kNoRef},
        {"end of the list", 2, 4, kNoRef},
        {"nothing stored", 0, 4, kNoRef},
        {"a free slot's plain number", 4, 4, kNoRef},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oa::relativeLinkTarget(c.stored, c.row), c.target) << c.what;
}

TEST(InstanceTerminals, EachRowBelongsToTheFirstInstanceWhoseListReachesIt)
{
    const quint32 end = 2, back1 = (1 << 2) | 3, forward1 = (1 << 2) | 1, forward3 = (3 << 2) | 1;
    struct Case {
        const char* what;
        QList<quint32> first;         // per instance
        QList<quint32> next;          // per instance terminal, as stored
        QList<quint32> expected;      // per instance terminal
    };
    const Case cases[] = {
        {"runs back from each instance's first", {1, 3}, {end, back1, end, back1}, {0, 0, 1, 1}},
        {"lists that interleave", {2, 0}, {forward3, end, back1, end}, {1, 0, 0, 1}},
        {"a row no list reaches", {0}, {end, end}, {0, kNoRef}},
        {"a list that loops", {0}, {forward1, back1}, {0, 0}},
        {"a list running into another's", {0, 1}, {forward1, end}, {0, 0}},
        {"a first row past the table", {7, kNoRef}, {end}, {kNoRef}},
        {"a link past the table", {0}, {forward3}, {0}},
        {"a next column shorter than the table", {1}, {end}, {kNoRef, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oa::instancesOfInstTerms(c.first, c.next, quint32(c.expected.size())), c.expected) << c.what;
}

// Files of the kit keep the instance's first instance terminal in the Inst
// table and each instance terminal's next one of the same instance.
TEST(InstanceTerminals, InstanceFromTheInstanceList)
{
    Builder b(0);
    b.setStrings({"_"});
    const quint32 end = 2, back1 = (1 << 2) | 3, forward3 = (3 << 2) | 1;
    b.addTable(0x107, 18, 3, {{1025, Builder::refs({2, kNoRef, 0})}});
    b.addTable(0x109, 20, 4, {{772, Builder::stored({forward3, end, back1, end}, 1)},
                                 {773, Builder::refs({0, 1, 0, 1})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.instTerms.size(), 4);
    const quint32 expected[] = {2, 0, 0, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.instTerms[i].inst, expected[i]) << "row " << i;
}

// Files our writer wrote before it kept the kit's lists name each instance
// terminal's instance in a column of their own (771) and hold no lists. They
// also keep the Inst and InstHeader index tables a word before where the kit
// keeps them.
TEST(InstanceTerminals, OlderFilesOfOursNameTheInstanceInEachRow)
{
    oa::OaDatabase db;
    ASSERT_TRUE(db.load(kvtest::sourceDir() + "/oadirect/oa/tests/data/instterms-instance-per-row.oa"))
        << qPrintable(db.error());
    QStringList instances;
    for (const oa::InstanceView inst : db.instances())
        instances << inst.name() + ' ' + inst.libName() + '/' + inst.cellName() + '/' + inst.viewName();
    EXPECT_EQ(instances, (QStringList{"M0 analogLib/nmos/symbol", "M1 analogLib/pmos/symbol"}));
    QHash<quint32, QString> instName, netName;
    for (const oa::InstanceView inst : db.instances())
        instName.insert(quint32(inst.row()), inst.name());
    for (const oa::NetRecord& net : db.nets())
        netName.insert(net.index, db.text(net.name));
    const QStringList expected[] = {{"M0", "G", "A"}, {"M0", "D", "B"}, {"M1", "G", "B"}, {"M1", "D", "C"},
        {"M1", "S", ""}};
    ASSERT_EQ(db.instTerms().size(), std::size(expected));
    for (qsizetype i = 0; i < db.instTerms().size(); ++i) {
        const oa::InstTermRecord& it = db.instTerms()[i];
        EXPECT_EQ((QStringList{instName.value(it.inst), db.text(it.termName), netName.value(it.net)}), expected[i]) << "row " << i;
    }
}

// An instance header may keep the names of its instances' terminals (a count
// per header, then per header a kind array and a name array, each behind a
// width word); an instance terminal's terminal counts in those.
TEST(InstanceTerminals, TerminalNamedByItsInstanceHeader)
{
    const quint32 end = 2, forward1 = (1 << 2) | 1;
    struct Case {
        const char* what;
        quint32 firstCount;    // names of the first header
        quint32 count;         // names of the second header
        QList<qint32> pool;    // words of the names' column
        QStringList expected;  // per instance terminal
    };
    // Name values are stored references + 1: 3 names slot 1 ("D"), 1 slot 0 ("G").
    const Case cases[] = {
        {"names of the header", 0, 2, {1, 0x0202, 1, 0x0103}, {"G", "D"}},
        {"two-byte names", 0, 2, {1, 0x0202, 2, 0x00010003}, {"G", "D"}},
        {"a width the files never hold", 0, 2, {3, 0x0202, 1, 0x0103}, {"", ""}},
        {"more names than the column holds", 0, 9, {1, 0x0202, 1, 0x0103}, {"", ""}},
        // The first header's names (G, G, D) come first and are none of the second's.
        {"names of both headers", 3, 2, {1, 0x020202, 1, 0x030101, 1, 0x0202, 1, 0x0103}, {"G", "D"}},
    };
    for (const Case& c : cases) {
        Builder b(0);
        b.setStrings({"G", "D"});
        b.addNameTable({"G", "D"});
        b.addTable(0x105, 16, 2, {{3840, Builder::refs({c.firstCount, c.count})}, {1287, b.words(c.pool)}});
        b.addTable(0x107, 18, 2, {{768, Builder::refs({0, 1})}, {1025, Builder::refs({kNoRef, 0})}});
        b.addTable(0x109, 20, 2, {{772, Builder::stored({forward1, end}, 1)}, {773, Builder::refs({1, 0})}});
        oa::OaDatabase db;
        const oa::TableLists& t = decodeTables(db, b.build());
        ASSERT_EQ(t.instTerms.size(), 2) << c.what;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(t.instTerms[i].inst, 1u) << c.what;
            EXPECT_EQ(t.text(t.instTerms[i].termName), c.expected[i]) << c.what << ", row " << i;
        }
    }
}

TEST(Terminals, ColumnsEndWhereTheNextBegins)
{
    // A degenerate column (a bare marker word, as real files leave unused
    // columns) is not read on into the next column's entries.
    Builder b(0);
    b.setStrings({"_"});
    b.addTable(0x109, 20, 3, {{260, OaImageBuilder::le4(0xC8000000u)}, {773, Builder::refs({0, 1, 2})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.instTerms.size(), 3);
    for (const oa::InstTermRecord& it : t.instTerms) {
        EXPECT_EQ(it.inst, kNoRef);
        EXPECT_EQ(it.term, it.index - 1);
    }
}

TEST(Groups, GroupsMembersDefinitionsAndConnectDefs)
{
    Builder b(0);
    b.setStrings({"_", "g1", "def", "look", "dflt"});
    // Group 2's key has no text, nor its neighbours: not listed. Group 3's
    // key is one past a text: the flexible lookup finds it.
    b.addTable(0x0d, 1, 3, {{768, Builder::refs({b.key("g1"), 40, b.key("def") + 1})}, {772, Builder::refs({0, 0, 5})},
                               {769, Builder::refs({1, kNoRef, kNoRef})}});
    b.addTable(0x0e, 2, 2, {{772, Builder::refs({0})}, {770, Builder::refs({7})}, {771, Builder::refs({26})}});
    b.addTable(0x26, 77, 3, {{512, Builder::stored({b.key("def"), 0, 0})}, {515, Builder::refs({1, 6, 3})}});
    b.addTable(0x10a, 21, 1, {{768, Builder::refs({2})}, {769, Builder::stored({b.key("look")})}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    ASSERT_EQ(t.groups.size(), 2);
    EXPECT_EQ(t.groups[0].name, "g1");
    EXPECT_EQ(t.groups[0].firstMem, 1u);
    EXPECT_EQ(t.groups[1].name, "def");
    EXPECT_EQ(t.groups[1].groupDef, 5u);

    ASSERT_EQ(t.groupMems.size(), 2);
    EXPECT_EQ(t.groupMems[0].object, 7u);
    EXPECT_EQ(t.groupMems[0].objectType, 26u);
    EXPECT_EQ(t.groupMems[1].group, kNoRef);
    EXPECT_EQ(t.groupMems[1].object, kNoRef);

    ASSERT_EQ(t.groupDefs.size(), 3); // kinds from 515 when 514 is absent
    EXPECT_EQ(t.groupDefs[0].name, "def");
    EXPECT_EQ(t.groupDefs[0].kind, 1u);
    EXPECT_EQ(t.groupDefs[1].kind, 2u); // 6 & 3
    EXPECT_EQ(t.groupDefs[2].kind, 3u);
    EXPECT_EQ(oa::groupDefKindName(3), "3");
    EXPECT_EQ(oa::groupDefKindName(1), "hier");
    EXPECT_EQ(oa::groupDefKindName(kNoRef), "");

    ASSERT_EQ(t.connectDefs.size(), 1);
    EXPECT_EQ(t.connectDefs[0].lookupName, "look");
    EXPECT_TRUE(t.connectDefs[0].defaultName.isEmpty()); // no member 770
    EXPECT_EQ(t.connectDefs[0].net, 2u);
}

TEST(Groups, RunsOfOneNameAndChangesBetweenThem)
{
    // Groups mostly repeat their neighbour's name key: each row still gets
    // the name of its own key, a run without a text drops its rows, and a
    // name found by the flexible lookup is kept for its run as well.
    Builder b(0);
    b.setStrings({"_", "g1", "def"});
    const quint32 g1 = b.key("g1");
    const quint32 pastDef = b.key("def") + 1;
    const QList<quint32> keys{g1, g1, 40, 40, g1, kNoRef, pastDef, pastDef, g1};
    b.addTable(0x0d, 1, quint32(keys.size()), {{768, Builder::refs(keys)}});
    oa::OaDatabase db;
    const oa::TableLists& t = decodeTables(db, b.build());
    const QList<std::pair<quint32, QString>> expected{
        {1, "g1"}, {2, "g1"}, {5, "g1"}, {7, "def"}, {8, "def"}, {9, "g1"}};
    ASSERT_EQ(t.groups.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(t.groups[i].index, expected[i].first) << i;
        EXPECT_EQ(t.groups[i].name, expected[i].second) << i;
    }
}

TEST(Groups, MembersWithAndWithoutDeletedSlots)
{
    // Three members whose columns hold two, three and one entries, or all
    // three each: a deleted slot (flags exactly 0x8000) is left out wherever
    // it stands, flags that end early leave the rows behind them live, and a
    // short column leaves its defaults behind its end.
    struct Case {
        const char* name;
        QList<quint16> flags; // empty: no flags column
        bool fullColumns;
        QList<quint32> indexes;
    };
    const Case cases[] = {
        {"no flags", {}, false, {1, 2, 3}},
        {"none deleted", {0, 1, 0x8001}, false, {1, 2, 3}},
        {"first deleted", {0x8000, 0, 0}, false, {2, 3}},
        {"middle deleted", {0, 0x8000, 0}, false, {1, 3}},
        {"last deleted", {0, 0, 0x8000}, false, {1, 2}},
        {"flags end early", {0x8000}, false, {2, 3}},
        {"full columns, no flags", {}, true, {1, 2, 3}},
        {"full columns, middle deleted", {0, 0x8000, 0}, true, {1, 3}},
    };
    for (const Case& c : cases) {
        Builder b(0);
        b.setStrings({"_"});
        const quint32 groupsHeld = c.fullColumns ? 3 : 2;
        const quint32 typesHeld = c.fullColumns ? 3 : 1;
        QList<Builder::Column> columns{{772, Builder::refs(QList<quint32>{4, 5, 6}.mid(0, groupsHeld))},
            {770, Builder::refs({7, 8, 9})}, {771, Builder::refs(QList<quint32>{26, 27, 28}.mid(0, typesHeld))}};
        if (!c.flags.isEmpty())
            columns.append({259, Builder::flags(c.flags)});
        b.addTable(0x0e, 2, 3, columns);
        oa::OaDatabase db;
        const oa::TableLists& t = decodeTables(db, b.build());
        ASSERT_EQ(t.groupMems.size(), c.indexes.size()) << c.name;
        for (qsizetype k = 0; k < c.indexes.size(); ++k) {
            const oa::GroupMemRecord& mem = t.groupMems[k];
            const quint32 row = c.indexes[k] - 1;
            EXPECT_EQ(mem.index, c.indexes[k]) << c.name;
            EXPECT_EQ(mem.group, row < groupsHeld ? 4 + row : kNoRef) << c.name;
            EXPECT_EQ(mem.object, 7 + row) << c.name;
            EXPECT_EQ(mem.objectType, row < typesHeld ? 26 + row : kNoRef) << c.name;
        }
    }
}

TEST(Hierarchy, ModulesBlocksAndOccurrences)
{
    Builder b(0);
    b.setStrings({"_", "top", "o1", "o3", "orig", "eeq"});
    // Modules: "top" (the stored top row is all ones, so row 0 is top) and
    // an unnamed one. A time stamp stored as 0 reads as all ones.
    b.addTable(0x133, 62, 2,
        {{769, Builder::refs({b.key("top"), kNoRef})}, {768, Builder::refs({0})}, {771, Builder::refs({b.key("o1")})},
            {773, Builder::refs({b.key("o3")})}, {770, Builder::refs({b.key("orig")})},
            {774, Builder::refs({kNoRef})}, {777, OaImageBuilder::le4(kNoRef)}, {259, Builder::flags({1, 0})}});
    b.addTable(0x132, 61, 2, {{768, Builder::refs({b.key("eeq")})}, {770, b.boxes({{0, 0, 100, 50}})}});
    // Occurrences: module 0 and module 4 (none such: "M__5"); flags from
    // the flags column, or from member 260 where the flags are 0.
    b.addTable(0x10c, 23, 3,
        {{768, Builder::refs({0, 4, kNoRef})}, {769, Builder::refs({1, kNoRef, kNoRef})},
            {780, OaImageBuilder::le4(2)}, {259, Builder::flags({6, 0, 0})}, {260, Builder::refs({kNoRef, 14, kNoRef})}});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    const QList<oa::ModuleRecord>& modules = db.modules();
    ASSERT_EQ(modules.size(), 2);
    EXPECT_EQ(modules[0].name, "top");
    EXPECT_TRUE(modules[0].top);
    EXPECT_TRUE(modules[0].visibleToBlock);
    EXPECT_EQ(modules[0].firstOccurrence, 0u);
    EXPECT_EQ(modules[0].origin1, "o1");
    EXPECT_EQ(modules[0].origin2, "");
    EXPECT_EQ(modules[0].origin3, "o3");
    EXPECT_EQ(modules[0].origName, "orig");
    EXPECT_EQ(modules[0].timeStamp, kNoRef);
    EXPECT_EQ(modules[1].name, "M__2");
    EXPECT_FALSE(modules[1].top);

    const QList<oa::BlockRecord>& blocks = db.blocks();
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(blocks[0].top);
    EXPECT_TRUE(blocks[0].visibleToModule);
    EXPECT_EQ(blocks[0].bbox, (oa::ObjBox{0, 0, 100, 50}));
    EXPECT_EQ(blocks[0].eeqMaster, "eeq");
    EXPECT_FALSE(blocks[1].top);

    const QList<oa::OccurrenceRecord>& occurrences = db.occurrences();
    ASSERT_EQ(occurrences.size(), 3);
    EXPECT_EQ(occurrences[0].moduleName, "top");
    EXPECT_EQ(occurrences[0].next, 1u);
    EXPECT_TRUE(occurrences[0].inTop && occurrences[0].inBlock && !occurrences[0].inModule);
    EXPECT_EQ(occurrences[1].moduleName, "M__5");
    EXPECT_TRUE(occurrences[1].inTop && occurrences[1].inBlock && occurrences[1].inModule); // 14
    EXPECT_TRUE(occurrences[2].moduleName.isEmpty());
    EXPECT_FALSE(occurrences[2].inTop || occurrences[2].inBlock || occurrences[2].inModule); // none: no flags
    EXPECT_TRUE(occurrences[2].top);
}

} // namespace
