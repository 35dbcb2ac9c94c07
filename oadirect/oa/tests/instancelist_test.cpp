// The column store of decoded instances: a name is made from where its row
// says it lies (a row of the string table, an automatic number or the row's
// own text), rows share their master, and a row without details reads the
// defaults a record has.

#include "oainstancelist.h"

#include <gtest/gtest.h>

namespace {

using oa::InstanceNameKind;
using oa::InstanceRow;

InstanceRow row(qint32 at, InstanceNameKind kind, quint32 name, quint32 master)
{
    InstanceRow r;
    r.row = at;
    r.nameKind = kind;
    r.name = name;
    r.master = master;
    r.origin = {at * 10, -at};
    return r;
}

TEST(InstanceList, NamesAndMastersAreMadeFromWhereTheRowSaysTheyLie)
{
    oa::InstanceList list;
    list.setStrings({{4, QStringLiteral("cells")}, {10, QStringLiteral("I7")}, {13, QStringLiteral("out")}});
    const quint32 inv = list.addMaster({QStringLiteral("lib"), QStringLiteral("inv"), QStringLiteral("layout")}, 3);
    const quint32 nand = list.addMaster({QStringLiteral("lib"), QStringLiteral("nand2"), QStringLiteral("layout")}, 1);
    oa::InstanceDetails bus;
    bus.name = QStringLiteral("X<3:0>");
    bus.vectorDefIndex = 2;
    oa::InstanceDetails bit;
    bit.vectorBit = 1;
    list.appendRow() = row(0, InstanceNameKind::Stored, 1, inv);
    list.appendRow() = row(1, InstanceNameKind::Automatic, 1, nand);
    list.appendRow() = row(5, InstanceNameKind::Automatic, 42, inv); // a reference may number it otherwise
    list.appendRow() = row(6, InstanceNameKind::Own, 0, nand);
    list.setLastRowDetails(bus);
    list.appendRow() = row(7, InstanceNameKind::Stored, 2, inv);
    list.appendRow() = row(8, InstanceNameKind::Automatic, 8, inv);
    list.setLastRowDetails(bit);

    // The details are found by the row's place: the rows around a row with
    // details read the defaults, and each row with details reads its own.
    const struct {
        QString name, cell;
        qint32 headerIndex, vectorDefIndex, vectorBit;
    } expected[] = {{"I7", "inv", 3, -1, -1}, {"I__1", "nand2", 1, -1, -1}, {"I__42", "inv", 3, -1, -1},
        {"X<3:0>", "nand2", 1, 2, -1}, {"out", "inv", 3, -1, -1}, {"I__8", "inv", 3, -1, 1}};
    ASSERT_EQ(list.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name(), expected[i].name) << i;
        EXPECT_EQ(list[i].cellName(), expected[i].cell) << i;
        EXPECT_EQ(list[i].libName(), QStringLiteral("lib")) << i;
        EXPECT_EQ(list[i].headerIndex(), expected[i].headerIndex) << i;
        EXPECT_EQ(list[i].vectorDefIndex(), expected[i].vectorDefIndex) << i;
        EXPECT_EQ(list[i].vectorBit(), expected[i].vectorBit) << i;
        EXPECT_EQ(list[i].origin(), (oa::ObjPoint{list[i].row() * 10, -list[i].row()})) << i;
    }
}

TEST(InstanceList, ARowWithoutDetailsReadsAsARecordWithout)
{
    oa::InstanceList list;
    list.addMaster({}, -1);
    list.appendRow() = row(0, InstanceNameKind::Automatic, 0, 0);
    const oa::InstRecord none;
    const oa::InstanceView view = list[0];
    EXPECT_EQ(view.isArray(), none.isArray);
    EXPECT_EQ(view.rows(), none.rows);
    EXPECT_EQ(view.cols(), none.cols);
    EXPECT_EQ(view.vectorDefIndex(), none.vectorDefIndex);
    EXPECT_EQ(view.vectorStart(), none.vectorStart);
    EXPECT_EQ(view.vectorStop(), none.vectorStop);
    EXPECT_EQ(view.vectorBit(), none.vectorBit);
    EXPECT_TRUE(view.decodeError().isEmpty());
}

TEST(InstanceList, ARecordReadsBackAsAppended)
{
    oa::InstRecord array;
    array.row = 3;
    array.name = QStringLiteral("A0");
    array.libName = QStringLiteral("lib");
    array.cellName = QStringLiteral("via");
    array.viewName = QStringLiteral("layout");
    array.isArray = true;
    array.dx = -5;
    array.dy = 7;
    array.rows = 2;
    array.cols = 3;
    array.headerIndex = 4;
    oa::InstRecord undecoded = array;
    undecoded.row = 4;
    undecoded.name.clear();
    undecoded.decodeError = QStringLiteral("no counts");
    // The same master named by another header keeps that header.
    oa::InstRecord otherHeader = array;
    otherHeader.row = 5;
    otherHeader.headerIndex = 5;
    const oa::InstRecord records[] = {array, undecoded, otherHeader};
    oa::InstanceList list;
    for (const oa::InstRecord& r : records)
        list.append(r);
    ASSERT_EQ(list.size(), qsizetype(std::size(records)));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const oa::InstRecord& r = records[i];
        const oa::InstanceView v = list[i];
        EXPECT_EQ(v.row(), r.row);
        EXPECT_EQ(v.name(), r.name);
        EXPECT_EQ(v.libName() + '/' + v.cellName() + '/' + v.viewName(), QStringLiteral("lib/via/layout"));
        EXPECT_EQ(v.isArray(), r.isArray);
        EXPECT_EQ(v.dx(), r.dx);
        EXPECT_EQ(v.dy(), r.dy);
        EXPECT_EQ(v.rows(), r.rows);
        EXPECT_EQ(v.cols(), r.cols);
        EXPECT_EQ(v.headerIndex(), r.headerIndex);
        EXPECT_EQ(v.decodeError(), r.decodeError);
    }
}

} // namespace
