// Connectivity lookups on the reader's record lists (numbers as the reader
// gives them: ids from 1, references to rows from 0), and on real designs.
#include "oareadercommon.h"
#include "oareadercommon_p.h"
#include "oatablelists.h"

#include "shareddata.h"

#include <QDirIterator>

#include <gtest/gtest.h>

using namespace OaReaderCommon;

namespace {

// Records whose names `lists` keeps.
oa::NetRecord net(oa::TableLists& lists, quint32 id, const char* name, quint8 sigType, quint32 firstTerm = oa::kNoRef,
                  bool inBlock = true)
{
    // The record holds what texts.add returned, so the lookups must be given the same
    // `lists.texts`. With firstTerm left at kNoRef, a net can be matched to a terminal by name
    // alone.
    oa::NetRecord n;
    n.index = id;
    n.name = lists.texts.add(QString::fromLatin1(name));
    n.sigType = sigType;
    n.firstTerm = firstTerm;
    n.inBlock = inBlock;
    return n;
}

oa::TermRecord term(oa::TableLists& lists, quint32 id, const char* name, quint8 termType, bool valid = true)
{
    oa::TermRecord t;
    t.index = id;
    t.name = lists.texts.add(QString::fromLatin1(name));
    t.termType = termType;
    t.valid = valid;
    return t;
}

template <class Value>
std::string dump(const QHash<unsigned, Value>& map)
{
    QList<unsigned> keys = map.keys();
    // QHash has no stable order, so the keys are sorted to make the text comparable: {3: y, 1:
    // a<0>} gives "1=a<0> 3=y".
    std::sort(keys.begin(), keys.end());
    QStringList parts;
    for (unsigned key : keys) {
        if constexpr (std::is_same_v<Value, QString>)
            parts << QStringLiteral("%1=%2").arg(key).arg(map.value(key));
        else
            parts << QStringLiteral("%1=%2").arg(key).arg(int(map.value(key)));
    }
    return parts.join(QLatin1Char(' ')).toStdString();
}

enum { Signal = 0, Power = 1, Ground = 2, Clock = 3 };
enum { Input = 0, Output = 1, InputOutput = 2 };

} // namespace

TEST(OaConnectivity, NamesNetsAndTerminals)
{
    oa::TableLists lists;
    // Net 2 lies outside the block and net 3 has no name, so both drop out. The others stay under
    // their own ids, with [3] rewritten as <3>.
    const QList<oa::NetRecord> nets = {net(lists, 1, "d[3]", Signal), net(lists, 2, "outside", Signal, oa::kNoRef, false),
                                       net(lists, 3, "", Signal), net(lists, 4, "vdd!", Power)};
    EXPECT_EQ(dump(buildNetNames(nets, lists.texts)), "1=d<3> 4=vdd!");
    const QList<oa::TermRecord> terms = {term(lists, 1, "a[0]", Input), term(lists, 2, "gone", Output, false),
                                         term(lists, 3, "y", Output)};
    EXPECT_EQ(dump(buildTermNames(terms, lists.texts)), "1=a<0> 3=y");
    EXPECT_EQ(dump(buildTermNamesRaw(terms, lists.texts)), "1=a[0] 3=y");
    // Types are keyed from 0, unlike the names above: ids 1 and 3 come out as keys 0 and 2.
    // Terminal 2 is not valid and leaves a gap.
    EXPECT_EQ(dump(buildTermTermTypes(terms)), "0=0 2=1");
}

TEST(OaConnectivity, GivesTerminalsTheSignalTypeOfTheirNet)
{
    oa::TableLists lists;
    const QList<oa::TermRecord> terms = {term(lists, 1, "clk", Input), term(lists, 2, "vdd", InputOutput),
                                         term(lists, 3, "x", Output)};
    // Keys are terminal rows from 0, values are signal types. In the first case firstTerm 2 gives
    // Clock to row 2 (x), and the net's name gives it to row 0 (clk). The last two cases set
    // firstTerm 0 as well, so a net outside the block or without a name is ruled out even when it
    // refers to a terminal.
    const struct {
        const char* what;
        QList<oa::NetRecord> nets;
        const char* types;
    } cases[] = {
        {"by first terminal and by name", {net(lists, 1, "clk", Clock, 2)}, "0=3 2=3"},
        {"by name only", {net(lists, 1, "vdd", Power)}, "1=1"},
        {"the later of two nets with one name wins", {net(lists, 1, "vdd", Power), net(lists, 2, "vdd", Ground)}, "1=2"},
        {"nets outside the block give nothing", {net(lists, 1, "vdd", Power, 0, false)}, ""},
        {"unnamed nets give nothing", {net(lists, 1, "", Power, 0)}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump(buildTermSigTypes(c.nets, terms, lists.texts)), c.types) << c.what;
}

TEST(OaConnectivity, FindsPinsTerminalsAndTerminalNets)
{
    oa::PinRecord p2;
    p2.index = 2;
    p2.name = QStringLiteral("P2");
    oa::PinRecord p5;
    p5.index = 5;
    p5.name = QStringLiteral("P5");
    const QList<oa::PinRecord> pins = {p2, p5};
    // Positions count from 1 here: no pin has id 1, so 1 means the first pin. 3 is neither an id
    // nor a position in a list of two.
    EXPECT_EQ(pinAt(pins, 5), &pins[1]) << "by id";
    EXPECT_EQ(pinAt(pins, 1), &pins[0]) << "by position when no id matches";
    EXPECT_EQ(pinAt(pins, 0), nullptr);
    EXPECT_EQ(pinAt(pins, 3), nullptr);
    EXPECT_EQ(pinAt(pins, oa::kNoRef), nullptr);

    oa::TableLists lists;
    const QList<oa::TermRecord> terms = {term(lists, 1, "a<0>", Input), term(lists, 3, "b[1]", Output)};
    // The reference is a row from 0, so it stands for id reference + 1: 2 finds id 3. Reference 1
    // would be id 2, which is absent, and falls back to list position 1.
    EXPECT_EQ(termNameFromRef(terms, lists.texts, 0).toStdString(), "a<0>");
    EXPECT_EQ(termNameFromRef(terms, lists.texts, 2).toStdString(), "b[1]") << "by id";
    EXPECT_EQ(termNameFromRef(terms, lists.texts, 1).toStdString(), "b[1]") << "by position when no id matches";
    EXPECT_EQ(termNameFromRef(terms, lists.texts, 7).toStdString(), "");
    EXPECT_EQ(termNameFromRef(terms, lists.texts, oa::kNoRef).toStdString(), "");

    // Row 4 is beyond both terminals and none is called zzz, yet the answer is true: a set
    // firstTerm is enough. Without one, the name has to match.
    EXPECT_TRUE(netHasTerm(terms, net(lists, 1, "zzz", Signal, 4), lists.texts));
    EXPECT_TRUE(netHasTerm(terms, net(lists, 1, "b[1]", Signal), lists.texts));
    EXPECT_FALSE(netHasTerm(terms, net(lists, 1, "a[0]", Signal), lists.texts)) << "names compare as stored";

    oa::InstTermRecord inBlock;
    inBlock.inst = 4;
    inBlock.inBlock = true;
    oa::InstTermRecord outside = inBlock;
    outside.inBlock = false;
    oa::InstTermRecord noInst = inBlock;
    noInst.inst = oa::kNoRef;
    // Counts per instance, under the reference as stored: two in the block on instance 4 give 4=2.
    // The one outside and the one without an instance add nothing.
    EXPECT_EQ(dump(buildInstTermByInst({inBlock, inBlock, outside, noInst})), "4=2");
}

// Every net name of a real design comes out in Korvane's notation, and the
// lookups agree with each other.
TEST(OaConnectivity, AnswersOnRealSchematics)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    int designs = 0, nets = 0;
    QDirIterator it(corpus, {QStringLiteral("sch.oa"), QStringLiteral("symbol.oa")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        oa::OaDatabase db;
        QString error;
        // Files that do not load are passed over, which is why the counts after the loop must
        // reach a minimum: otherwise a corpus where nothing loads would pass.
        if (!loadDesignDb(file, db, error))
            continue;
        ++designs;
        const QHash<unsigned, QString> netNames = buildNetNames(db);
        nets += netNames.size();
        for (const QString& name : netNames)
            EXPECT_FALSE(name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'))) << file.toStdString();
        const QHash<unsigned, QString> termNames = buildTermNames(db);
        for (const oa::PinRecord& pin : db.pins()) {
            if (pin.term != oa::kNoRef) {
                // pin.term counts rows from 0 and termNames is keyed by ids from 1, hence the + 1.
                // Where termNames has no entry, formatPortName must give an empty string too.
                EXPECT_EQ(formatPortName(db, pin.term), termNames.value(pin.term + 1)) << file.toStdString();
            }
        }
        for (const oa::NetRecord& n : db.nets()) {
            if (n.firstTerm != oa::kNoRef) {
                EXPECT_TRUE(netHasTerm(db, n)) << file.toStdString();
            }
        }
    }
    EXPECT_GT(designs, 100);
    EXPECT_GT(nets, 1000);
}
