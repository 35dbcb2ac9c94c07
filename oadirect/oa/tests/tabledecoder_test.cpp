// The table decoder's frame: name and string lookups, the name table, the
// order of tables, row counts, deleted rows and pooled values.

#include "connectivitycompare.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oapoolvalues.h"
#include "oatabledecoder.h"
#include "tableimages.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <memory>

using namespace oatest;
using oa::kNoRef;
using Builder = TableImageBuilder;

namespace {

// A decoder over a string table alone, for the lookups.
std::unique_ptr<oa::OaTableDecoder> decoderWithStrings(const oa::StringList& strings)
{
    auto decoder = std::make_unique<oa::OaTableDecoder>();
    decoder->decode(QByteArray(), false, 0, {}, strings);
    return decoder;
}

TEST(TableDecoder, FlexibleStringLookupTriesNeighbouringKeys)
{
    struct Case {
        const char* name;
        oa::StringEntries strings;
        quint32 key;
        const char* expected;
    };
    const Case cases[] = {
        {"the key itself", {{5, "five"}, {4, "four"}}, 5, "five"},
        {"key - 1", {{2, "two"}, {4, "four"}}, 5, "four"},
        {"key / 2", {{2, "two"}}, 5, "two"},
        {"(key - 1) / 2", {{3, "three"}}, 7, "three"},
        {"nothing near", {{100, "far"}}, 5, ""},
        {"0 is none", {{0, "zero"}}, 0, ""},
        {"all ones is none", {{0, "zero"}}, kNoRef, ""},
    };
    for (const Case& c : cases) {
        oa::StringEntries sorted = c.strings;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(decoderWithStrings(oa::StringList(sorted))->lookupStringFlexible(c.key), QString::fromLatin1(c.expected)) << c.name;
    }
    const std::unique_ptr<oa::OaTableDecoder> decoder = decoderWithStrings({{0, "a"}, {2, ""}});
    EXPECT_EQ(decoder->lookupNameRef(0), "a");
    EXPECT_EQ(decoder->lookupNameRef(1), "");
    EXPECT_EQ(decoder->lookupNameRef(kNoRef), "");
}

// Every key, against the four keys tried in turn, over string tables read
// from bytes (texts across the 64-byte blocks of their start masks, odd and
// even keys at block edges) and made of texts (some of them empty, which the
// lookup passes over).
TEST(TableDecoder, FlexibleStringLookupOfEveryKey)
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += QByteArray(i % 3, '\0') + QByteArray(1 + i % 5, char('a' + i % 26)) + '\0';
    const oa::StringList read(bytes, 0, bytes.size());
    const oa::StringList made(read.entries());
    const oa::StringList withEmpty{{0, "a"}, {2, ""}, {3, "b"}, {9, ""}, {10, "c"}, {64, ""}, {65, "d"}, {128, "e"}};
    const std::pair<const char*, const oa::StringList*> tables[] = {
        {"read", &read}, {"made", &made}, {"made with empty texts", &withEmpty}};
    for (const auto& [name, strings] : tables) {
        const oa::StringEntries entries = strings->entries();
        const auto fourKeysInTurn = [&](quint32 key) {
            if (key == 0 || key == kNoRef)
                return QString();
            for (quint32 candidate : {key, key - 1, key / 2, key >= 2 ? (key - 1) / 2 : kNoRef})
                for (const auto& [k, text] : entries)
                    if (k == candidate && !text.isEmpty())
                        return text;
            return QString();
        };
        const std::unique_ptr<oa::OaTableDecoder> decoder = decoderWithStrings(*strings);
        QList<quint32> keys{kNoRef, kNoRef - 1};
        for (quint32 key = 0; key <= quint32(2 * bytes.size() + 4); ++key)
            keys.append(key);
        for (quint32 key : keys)
            ASSERT_EQ(decoder->lookupStringFlexible(key), fourKeysInTurn(key)) << name << " key " << key;
    }
}

// Terminal names come through the name table: reference r names slot r / 2.
// Every reference is looked up twice, the second time after all the others:
// a slot names the same the second time.
TEST(TableDecoder, NameTableReferences)
{
    Builder b(0);
    b.setStrings({"IN", "OUT", "junk"});
    // Slot 2 is a bus name (kind 3) whose entry happens to point at a string.
    b.addNameTable({"IN", "OUT", "junk", ""}, QByteArray::fromHex("01010301"));
    struct Row {
        quint32 ref;
        const char* name; // null: unnamed, "T__<index>"
    };
    const Row rows[] = {
        {0, "IN"},         // slot 0 is a name like any other
        {2, "OUT"},        // slot 1
        {3, nullptr},      // odd references name nothing
        {4, nullptr},      // a bus slot names no string of its own
        {6, nullptr},      // an empty slot
        {8, nullptr},      // the first slot past the name table
        {40, nullptr},     // far past it
        {kNoRef, nullptr},
    };
    QList<quint32> refs;
    for (int round = 0; round < 2; ++round)
        for (const Row& r : rows)
            refs.append(r.ref);
    b.addTable(0x103, 14, quint32(refs.size()), {{768, Builder::refs(refs)}});
    oa::OaDatabase db;
    const oa::TableLists& tables = decodeTables(db, b.build());
    ASSERT_EQ(tables.terms.size(), refs.size());
    for (qsizetype i = 0; i < tables.terms.size(); ++i) {
        const Row& row = rows[i % qsizetype(std::size(rows))];
        const QString name = row.name ? QString::fromLatin1(row.name) : QStringLiteral("T__%1").arg(i + 1);
        EXPECT_EQ(tables.text(tables.terms[i].name), name) << "reference " << row.ref << " at row " << i;
    }
}

// Bus (kind 3) and bus-bit (kind 2) slots: their entry is the 1-based offset
// of a record in the packed names of member 258; the records are numbers, each
// led by a byte whose low bits count the bytes that follow (0x01 is zero).
// A base name is kept as it is, percent signs and what follows them included,
// and read as UTF-8 when it is not ASCII; a key inside a text names nothing.
TEST(TableDecoder, BusNamesAreComposedFromTheirPackedRecords)
{
    Builder b(0);
    b.setStrings({"D", "Q", "d%1", "x%2", "q%L1", "100%", "%", "\xc3\x84rger"});
    const quint32 d = 4 * b.key("D") + 2; // a base name: 4 x its key + 2
    const auto base = [&](const char* name) { return 4 * b.key(name) + 2; };
    const auto number = [](quint32 v) {
        if (v == 0)
            return QByteArray(1, '\x01');
        QByteArray bytes(1, char((v & 0xF) << 4 | (v < 16 ? 0 : v < 4096 ? 2 : 4)));
        for (v >>= 4; v != 0; v >>= 8)
            bytes += char(v & 0xFF);
        return bytes;
    };
    struct Slot {
        quint8 kind;
        QByteArray record;
        const char* name;
    };
    const Slot cases[] = {
        {3, number(19) + number(0) + number(1) + number(d), "D<19:0>"},
        {3, number(0) + number(19) + number(1) + number(d), "D<0:19>"},
        {2, number(0) + number(d), "D<0>"},
        {2, number(16) + number(d), "D<16>"},
        {2, number(300) + number(4 * b.key("Q") + 2), "Q<300>"},
        {3, number(5) + number(7) + number(1) + number(base("d%1")), "d%1<5:7>"},
        {2, number(3) + number(base("d%1")), "d%1<3>"},
        {3, number(5) + number(7) + number(1) + number(base("x%2")), "x%2<5:7>"},
        {2, number(3) + number(base("x%2")), "x%2<3>"},
        {3, number(5) + number(7) + number(1) + number(base("q%L1")), "q%L1<5:7>"},
        {2, number(3) + number(base("q%L1")), "q%L1<3>"},
        {3, number(31) + number(0) + number(1) + number(base("100%")), "100%<31:0>"},
        {2, number(4095) + number(base("%")), "%<4095>"},
        {3, number(7) + number(0) + number(2) + number(d), "T__14"},      // a step never seen
        {2, number(1) + number(4 * b.key("D") + 1), "T__15"},             // no string key
        {2, number(1) + QByteArray(1, '\x08'), "T__16"},                  // an unknown length
        {2, QByteArray::fromHex("11") + number(d), "T__17"},              // zero mark on a non-zero
        {2, number(1) + QByteArray::fromHex("a2"), "T__18"},              // cut short
        {3, number(2) + number(9) + number(1) + number(base("\xc3\x84rger")), "\xc3\x84rger<2:9>"},
        {2, number(1) + number(4 * (b.key("100%") + 1) + 2), "T__20"}, // inside a text
    };
    QByteArray packed;
    QByteArray kinds;
    QList<quint32> entries;
    for (const Slot& s : cases) {
        kinds += char(s.kind);
        entries.append(quint32(packed.size()) + 1);
        packed += s.record;
    }
    // The last record is cut by the used byte count, not by the column.
    const QByteArray column = OaImageBuilder::le4(0x400) + OaImageBuilder::le4(quint32(packed.size() - 1))
        + QByteArray(12, '\0') + packed + QByteArray(4, '\0');
    b.addTable(11, 0xFFFFFFF0u, quint32(entries.size()),
        {{256, OaImageBuilder::le4(0xC8000000u) + kinds}, {257, Builder::stored(entries, 4)}, {258, column}});
    QList<quint32> refs;
    for (quint32 i = 0; i < quint32(entries.size()); ++i)
        refs.append(2 * i);
    b.addTable(0x103, 14, quint32(refs.size()), {{768, Builder::refs(refs)}});
    oa::OaDatabase db;
    const oa::TableLists& tables = decodeTables(db, b.build());
    ASSERT_EQ(tables.terms.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < tables.terms.size(); ++i)
        EXPECT_EQ(tables.text(tables.terms[i].name), QString::fromUtf8(cases[i].name)) << "slot " << i;
}

TEST(TableDecoder, OddNameTableEntriesNameNothing)
{
    Builder b(0);
    b.setStrings({"A", "property"});
    // Without kinds, an odd entry is still no plain name: (entry - 1) / 2
    // would be the unrelated text at key 2.
    b.addTable(11, 0xFFFFFFF0u, 2, {{257, Builder::stored({2 * b.key("A") + 2, 2 * b.key("property") + 1})}});
    b.addTable(0x103, 14, 2, {{768, Builder::refs({0, 2})}});
    oa::OaDatabase db;
    const oa::TableLists& tables = decodeTables(db, b.build());
    ASSERT_EQ(tables.terms.size(), 2);
    EXPECT_EQ(tables.text(tables.terms[0].name), "A");
    EXPECT_EQ(tables.text(tables.terms[1].name), "T__2");
}

TEST(TableDecoder, LaterTablesSeeWhatTheFirstPassDecoded)
{
    // The net table comes first in the file, yet its nets take signal types
    // from the connect definitions and global flags from the global members.
    Builder b(0);
    b.setStrings({"_", "VDD", "power_x", "GND", "a"});
    b.addNameTable({"VDD", "GND", "a"});
    b.addTable(0x101, 12, 3, {{777, Builder::refs({0, 2, 4})}});
    b.addTable(0x10a, 21, 1, {{768, Builder::refs({kNoRef})}, {769, Builder::stored({b.key("power_x")})},
                                {770, Builder::stored({b.key("VDD")})}});
    b.addTable(0x13c, 71, 1, {{770, Builder::refs({2})}, {771, Builder::refs({0})}});
    // Tables marked as occurrence data (bit 62) are not decoded.
    b.addTable(0x4000000000000102ull, 12, 1, {{777, Builder::refs({0})}});
    oa::OaDatabase db;
    const oa::TableLists& tables = decodeTables(db, b.build());
    ASSERT_EQ(tables.nets.size(), 3);
    EXPECT_EQ(tables.nets[0].sigType, 1);
    EXPECT_EQ(tables.nets[1].sigType, 0);
    EXPECT_FALSE(tables.nets[1].isGlobal);
    EXPECT_TRUE(tables.nets[2].isGlobal);
}

TEST(TableDecoder, DatabaseTypeChoosesTheTables)
{
    // A library database decodes its properties and groups, not its own
    // group definitions (type 18 there) nor design tables of its type codes.
    Builder b(2);
    b.setStrings({"name", "group"});
    b.addTable(0x100, 0, 1, {{768, Builder::refs({b.key("name")})}, {259, Builder::flags({4})}});
    b.addTable(0x101, 1, 1, {{768, Builder::refs({b.key("group")})}});
    b.addTable(0x102, 18, 1, {{512, Builder::stored({b.key("group")})}});
    b.addTable(0x103, 12, 1, {{777, Builder::refs({0})}});
    oa::OaDatabase db;
    const oa::TableLists& tables = decodeTables(db, b.build());
    EXPECT_EQ(tables.props.size(), 1);
    EXPECT_EQ(tables.groups.size(), 1);
    EXPECT_TRUE(tables.groupDefs.isEmpty());
    EXPECT_TRUE(tables.nets.isEmpty());
}

TEST(TableDecoder, RowCountsAreCheckedAgainstTheTableBytes)
{
    // More than 100,000 rows decode whole; a count larger than the table's
    // bytes can hold is a damaged count and gives nothing.
    constexpr quint32 kRows = 100001;
    QList<quint32> terms(kRows, 0);
    Builder big(0);
    big.setStrings({"x"});
    big.addTable(0x111, 28, kRows, {{769, Builder::refs(terms, 1)}});
    oa::OaDatabase db;
    EXPECT_EQ(decodeTables(db, big.build()).pins.size(), qsizetype(kRows));

    Builder damaged(0);
    damaged.setStrings({"x"});
    damaged.addTable(0x111, 28, 1000000, {{769, Builder::refs({0, 0})}});
    oa::OaDatabase db2;
    EXPECT_TRUE(decodeTables(db2, damaged.build()).pins.isEmpty());
}

TEST(TableDecoder, DeletedSlotsAreNotListed)
{
    // A deleted object's slot keeps its old name and links; its flags are
    // exactly 0x8000.
    Builder b(0);
    b.setStrings({"A", "B"});
    b.addNameTable({"A", "B"});
    b.addTable(0x101, 12, 3, {{777, Builder::refs({0, 0, 2})}, {259, Builder::flags({0x8000, 0x406f, 0x406f})}});
    b.addTable(0x13c, 71, 2, {{770, Builder::refs({1, 2})}, {259, Builder::flags({0x8000, 1})}});
    oa::OaDatabase db;
    const oa::TableLists& tables = decodeTables(db, b.build());
    ASSERT_EQ(tables.nets.size(), 2);
    EXPECT_EQ(tables.nets[0].index, 2u); // the live "A", not the deleted one before it
    EXPECT_EQ(tables.text(tables.nets[0].name), "A");
    EXPECT_FALSE(tables.nets[0].isGlobal); // only the deleted member pointed at it
    EXPECT_TRUE(tables.nets[1].isGlobal);
    ASSERT_EQ(tables.globalMems.size(), 1);
    EXPECT_EQ(tables.globalMems[0].index, 2u);
}

// The image of `b`, whose last table holds member 2 alone, with that
// member's column pointed far past the end of the file: its offset follows
// its member ID in the table of contents. Empty if the ID is not found.
QByteArray withLastCountPastTheEnd(Builder& b)
{
    QByteArray image = b.build();
    const QByteArray idOfMember2 = b.image().u4(1) + b.image().u4(1) + b.image().u8(2);
    const qint64 at = image.lastIndexOf(idOfMember2);
    if (at <= 0)
        return {};
    return image.replace(at + idOfMember2.size(), 8, b.image().u8(1u << 30));
}

TEST(TableDecoder, AFormatErrorLeavesDecodeAndKeepsTheGroupUndecoded)
{
    // A terminal table's count word is read unguarded: beyond the data it is
    // a damaged file, reported to the caller.
    Builder b(0);
    b.setStrings({"x"});
    b.image().addObjectTable(0x103, 14, {{2, b.image().u4(1)}});
    const QByteArray image = withLastCountPastTheEnd(b);
    ASSERT_FALSE(image.isEmpty());
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image));
    EXPECT_THROW(db.terms(), oa::OaError);
    EXPECT_FALSE(db.isDecoded(oa::TableKind::Term));
    EXPECT_THROW(db.decode(oa::TableKind::Net), oa::OaError); // and again on the next request
}

// A decode that leaves the nets and instance terminals for later gives, when
// they are asked for, the records a decode of every table at once gives, and
// a text read before them stays where it was. Only such a decode leaves them.
TEST(TableDecoder, NetsAndInstanceTerminalsLeftForLaterAreThoseOfOneDecode)
{
    for (bool opposite : {false, true}) {
        SCOPED_TRACE(opposite ? "opposite byte order" : "native byte order");
        const QByteArray image = sampleTableDesign(opposite).build();
        oa::OaDatabase whole, later;
        ASSERT_TRUE(whole.loadData(image) && later.loadData(image));
        whole.decode(oa::TableKinds(oa::TableKind::Term) | oa::TableKind::Net);
        later.decode(oa::TableKind::Term);
        EXPECT_TRUE(later.isDecoded(oa::TableKind::Term));
        EXPECT_FALSE(later.isDecoded(oa::TableKind::Net));
        EXPECT_FALSE(later.isDecoded(oa::TableKind::InstTerm));
        EXPECT_TRUE(later.state().tables.nets.isEmpty());
        ASSERT_FALSE(later.terms().isEmpty());
        const QString& termName = later.text(later.terms()[0].name);
        const QString heldText = termName;
        ASSERT_FALSE(whole.nets().isEmpty());
        ASSERT_FALSE(whole.instTerms().isEmpty());
        EXPECT_EQ(connectivityDifferences(whole, later), QStringList());
        EXPECT_TRUE(later.isDecoded(oa::TableKind::Net));
        EXPECT_TRUE(later.isDecoded(oa::TableKind::InstTerm));
        EXPECT_EQ(&later.text(later.terms()[0].name), &termName);
        EXPECT_EQ(termName, heldText);
        EXPECT_EQ(later.terms().size(), whole.terms().size());
        // A record list asked for before any decode brings every table in at once.
        oa::OaDatabase asked;
        ASSERT_TRUE(asked.loadData(image));
        asked.terms();
        EXPECT_TRUE(asked.isDecoded(oa::TableKind::Net));
    }
}

// A format error in the nets and instance terminals decoded after the other
// tables leaves those as they were and none of its records; the next request
// tries again rather than adding to what the failed one left.
TEST(TableDecoder, AFormatErrorInTheConnectivityDecodedLaterKeepsTheOtherTables)
{
    Builder b(0);
    b.setStrings({"x", "A", "B"});
    b.addNameTable({"A", "B"});
    b.addTable(0x103, 14, 2, {{768, Builder::refs({0, 2})}});
    b.addTable(0x101, 12, 2, {{777, Builder::refs({0, 2})}});
    // Decoded after the nets: its count word far past the end of the file.
    b.image().addObjectTable(0x109, 20, {{2, b.image().u4(1)}});
    const QByteArray image = withLastCountPastTheEnd(b);
    ASSERT_FALSE(image.isEmpty());

    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image));
    EXPECT_NO_THROW(db.decode(oa::TableKind::Term));
    ASSERT_EQ(db.terms().size(), 2);
    const QString& termName = db.text(db.terms()[1].name);
    EXPECT_EQ(termName, "B");
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(db.nets(), oa::OaError) << attempt;
        EXPECT_FALSE(db.isDecoded(oa::TableKind::Net));
        EXPECT_TRUE(db.state().tables.nets.isEmpty()) << "the nets decoded before the error are not kept";
        EXPECT_EQ(db.terms().size(), 2);
        EXPECT_EQ(&db.text(db.terms()[1].name), &termName);
    }
    oa::OaDatabase once;
    ASSERT_TRUE(once.loadData(image));
    EXPECT_THROW(once.decode(oa::TableKind::Net), oa::OaError); // one decode of every table fails as before
}

// ---- pooled values ---------------------------------------------------------

// A property table whose rows take their values from one pool each.
struct PoolCase {
    const char* name;
    quint16 subType;
    quint64 poolMember;
    QByteArray valueColumn; // content of the pool's sub-member 768
    quint32 poolRow;
    QString expected;
};

QString propValue(const PoolCase& c, bool opposite)
{
    Builder b(0, opposite);
    b.setStrings({"p", "text"});
    b.addTable(0x100, 0, 1, {{768, Builder::refs({b.key("p")})}, {260, Builder::refs({c.poolRow})},
                                {259, Builder::flags({c.subType})},
                                {c.poolMember, b.pool({{768, c.valueColumn}})}});
    oa::OaDatabase db;
    const oa::TableLists& tables = decodeTables(db, b.build());
    return tables.props.isEmpty() ? QStringLiteral("<dropped>") : tables.text(tables.props[0].value);
}

TEST(TableDecoder, PooledValuesByKind)
{
    for (bool opposite : {false, true}) {
        Builder b(0, opposite);
        float f = 0.1f;
        quint32 floatBits;
        std::memcpy(&floatBits, &f, 4);
        double d = 1234567.890123;
        quint64 doubleBits;
        std::memcpy(&doubleBits, &d, 8);
        const QByteArray skip(4, '\0');
        const PoolCase cases[] = {
            {"int", 0, 774, skip + b.words({7, -42}), 1, "-42"},
            {"int zero", 0, 774, skip + b.words({0}), 0, "0"},
            {"int lowest", 0, 774, skip + b.words({std::numeric_limits<qint32>::min()}), 0, "-2147483648"},
            {"int highest", 0, 774, skip + b.words({std::numeric_limits<qint32>::max()}), 0, "2147483647"},
            {"int past its column", 0, 774, skip + b.words({7}), 3, "<dropped>"},
            {"float", 2, 776, skip + b.words({qint32(floatBits)}), 0, "0.1"},
            {"double", 6, 778, skip + b.image().u8(doubleBits), 0, "1234567.89012"},
            {"boolean bit 2 of byte 1", 8, 783, skip + skip + QByteArray::fromHex("0004"), 10, "true"},
            {"boolean clear", 8, 783, skip + skip + QByteArray::fromHex("00fb"), 10, "false"},
            {"string", 4, 780, Builder::refs({kNoRef, 2}), 1, "\"text\""},
            {"string none", 4, 780, Builder::refs({kNoRef, 2}), 0, "\"\""},
            {"time", 10, 784, skip + b.words({0, 86400 + 3661}), 1, "Fri Jan  2 01:01:01 1970"},
            {"hier needs no pool", 9, 999, QByteArray(), 0, "oaHierProp"},
            {"range with a pool row", 1, 775, skip + b.words({1}), 0, "<dropped>"},
        };
        for (const PoolCase& c : cases)
            EXPECT_EQ(propValue(c, opposite), c.expected) << c.name << (opposite ? " (opposite order)" : "");
    }
}

TEST(TableDecoder, PoolRowsGivenAgainKeepTheirOwnValues)
{
    // Fourteen rows over two pools: an int pool of twenty words (pool row i
    // holds 10 * (i + 1)) and a string pool of three. Pool rows come in and
    // out of order, again, past the string column, past the table's rows,
    // and with the same number in both pools.
    Builder b(0);
    b.setStrings({"p", "x", "y"});
    QList<qint32> ints;
    for (qint32 i = 0; i < 20; ++i)
        ints.append(10 * (i + 1));
    constexpr quint16 kInt = 0;
    constexpr quint16 kString = 4;
    struct Row {
        const char* name;
        quint16 subType;
        quint32 poolRow;
        const char* expected; // nullptr: dropped
    };
    const Row rows[] = {
        {"int, first given", kInt, 2, "30"},
        {"int, out of order", kInt, 0, "10"},
        {"int, second time", kInt, 2, "30"},
        {"int, third time", kInt, 2, "30"},
        {"int, out of order again", kInt, 0, "10"},
        {"string, same row number as an int", kString, 2, "\"y\""},
        {"string, out of order", kString, 1, "\"x\""},
        {"string, second time", kString, 2, "\"y\""},
        {"string, third time", kString, 2, "\"y\""},
        {"string, past its column", kString, 5, nullptr},
        {"string, past its column again", kString, 5, nullptr},
        {"int, after the strings", kInt, 2, "30"},
        {"int, past the table's rows", kInt, 19, "200"},
        {"int, past the table's rows again", kInt, 19, "200"},
    };
    QList<quint16> flags;
    QList<quint32> poolRows;
    for (const Row& r : rows) {
        flags.append(r.subType);
        poolRows.append(r.poolRow);
    }
    const qsizetype count = std::size(rows);
    b.addTable(0x100, 0, quint32(count),
        {{768, Builder::refs(QList<quint32>(count, b.key("p")))}, {260, Builder::refs(poolRows)},
            {259, Builder::flags(flags)}, {774, b.pool({{768, QByteArray(4, '\0') + b.words(ints)}})},
            {780, b.pool({{768, Builder::refs({kNoRef, b.key("x"), b.key("y")})}})}});
    oa::OaDatabase db;
    const oa::TableLists& tables = decodeTables(db, b.build());
    qsizetype next = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (!rows[i].expected)
            continue;
        ASSERT_LT(next, tables.props.size()) << rows[i].name;
        EXPECT_EQ(tables.props[next].index, quint32(i + 1)) << rows[i].name;
        EXPECT_EQ(tables.text(tables.props[next].value), rows[i].expected) << rows[i].name;
        ++next;
    }
    EXPECT_EQ(next, tables.props.size());
}

TEST(TableDecoder, ApplicationValues)
{
    // The value area: 4 bytes, offset width, offsets; length width, lengths;
    // then the values, each behind 19 bytes.
    const QByteArray text = "hello";
    QByteArray area = QByteArray(4, '\0') + oatest::OaImageBuilder::le4(1) + QByteArray::fromHex("0501") + QByteArray(2, '\0');
    area += oatest::OaImageBuilder::le4(1) + QByteArray::fromHex("0601") + QByteArray(2, '\0');
    QByteArray data(5, '\0'); // offset 5 points past these bytes
    data += QByteArray(19, 'x') + text + QByteArray(1, '\0') + QByteArray(8, '\0');
    area += data;
    for (quint32 row : {0u, 1u}) {
        Builder b(0);
        b.setStrings({"p", "ILList"});
        // Sub-member 768: each row's type name (row 1 has none).
        const QByteArray pool = b.pool(
            {{2, oatest::OaImageBuilder::le4(2)}, {768, Builder::refs({b.key("ILList"), kNoRef})}, {769, area}});
        b.addTable(0x100, 0, 1, {{768, Builder::refs({b.key("p")})}, {260, Builder::refs({row})},
                                    {259, Builder::flags({5})}, {786, pool}});
        oa::OaDatabase db;
        const oa::TableLists& tables = decodeTables(db, b.build());
        ASSERT_EQ(tables.props.size(), 1);
        // Row 0: offset 5, length 6: the five letters. Row 1: offset 1, length 1: empty.
        EXPECT_EQ(tables.text(tables.props[0].value), row == 0 ? QString("\"hello\"") : QString("\"\"")) << row;
        EXPECT_EQ(tables.text(tables.props[0].appType), row == 0 ? QString("ILList") : QString()) << row;
    }
}

// Expected texts as `LC_ALL=C date -u -d @N '+%a %b %e %H:%M:%S %Y'` gives them.
TEST(TableDecoder, TimeStampsAreUtcWhateverTheZone)
{
    struct Case {
        const char* name;
        quint32 seconds;
        const char* text;
    };
    const Case cases[] = {
        {"the epoch", 0, "Thu Jan  1 00:00:00 1970"},
        {"last second of a minute", 59, "Thu Jan  1 00:00:59 1970"},
        {"last second of an hour", 3599, "Thu Jan  1 00:59:59 1970"},
        {"last second of a day", 86399, "Thu Jan  1 23:59:59 1970"},
        {"next day and weekday", 86400, "Fri Jan  2 00:00:00 1970"},
        {"first two-digit day", 777600, "Sat Jan 10 00:00:00 1970"},
        {"first leap day", 68169600, "Tue Feb 29 00:00:00 1972"},
        {"last second of a leap year", 94694399, "Sun Dec 31 23:59:59 1972"},
        {"last second of 1999", 946684799, "Fri Dec 31 23:59:59 1999"},
        {"first second of 2000", 946684800, "Sat Jan  1 00:00:00 2000"},
        {"leap day of a year divisible by 400", 951868799, "Tue Feb 29 23:59:59 2000"},
        {"day after that leap day", 951868800, "Wed Mar  1 00:00:00 2000"},
        {"single-digit day late in the year", 1000000000, "Sun Sep  9 01:46:40 2001"},
        {"two-digit day and hour", 1700000000, "Tue Nov 14 22:13:20 2023"},
        {"largest signed 32 bits", 0x7FFFFFFFu, "Tue Jan 19 03:14:07 2038"},
        {"past signed 32 bits", 0x80000000u, "Tue Jan 19 03:14:08 2038"},
        {"2100 has no leap day", 4107542399u, "Sun Feb 28 23:59:59 2100"},
        {"so March follows February 28", 4107542400u, "Mon Mar  1 00:00:00 2100"},
        {"largest unsigned 32 bits", 0xFFFFFFFFu, "Sun Feb  7 06:28:15 2106"},
    };
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    tzset();
    for (const Case& c : cases)
        EXPECT_EQ(oa::formatOaTime(c.seconds), QString::fromLatin1(c.text)) << c.name;
    qputenv("TZ", zone);
    tzset();
}

} // namespace
