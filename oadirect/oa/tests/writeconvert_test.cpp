// Decoded designs back to writer records: what oarewrite writes again, above
// all the properties, whose owners move when records are left out.

#include "oadatabase.h"
#include "oawriteconvert.h"
#include "oawritedatabase.h"
#include "oawritedesign.h"
#include "writetestutil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using oa::WritePropRecord;
using oa::WriteShapeRecord;

namespace {

constexpr qint64 kClock = 1762420002;
// These owner types are used both for the records written and for those read back, so they have to
// match the numbers in the file. 26 is also the type the reader gives to the shape table.
constexpr qint32 kProperty = 0, kInstance = 18, kShape = 26;

using writetest::prop;

// An application value of the design.
WritePropRecord app(const QString& name)
{
    WritePropRecord p = prop(name, oa::WritePropType::App);
    p.appType = QStringLiteral("ILList");
    p.appValue = QByteArrayLiteral("(a 1)");
    return p;
}

WriteShapeRecord box(qint32 layer)
{
    WriteShapeRecord s;
    s.layer = layer;
    // The width follows the layer, so the two boxes used below differ in shape as well: 30 for
    // layer 3 and 70 for layer 7.
    s.bbox = {0, 0, 10 * layer, 10};
    return s;
}

// Each property read from `db` as "name on owner": the design, a property's
// name, an instance's name or a shape's layer.
QStringList ownedProps(const oa::OaDatabase& db)
{
    QStringList out;
    // Owner indexes read from the file count from 0. An index past the end gives an empty owner
    // name instead of an invalid access, so a wrong owner shows up as a text that doesn't match.
    for (const oa::PropRecord& p : db.props()) {
        QString owner = QStringLiteral("design");
        if (p.ownerType == quint32(kProperty))
            owner = db.text(db.props().value(p.ownerIndex).name);
        else if (p.ownerType == quint32(kInstance))
            owner = p.ownerIndex < quint32(db.instances().size()) ? db.instances()[p.ownerIndex].name() : QString();
        else if (p.ownerType == quint32(kShape))
            for (const oa::ShapeView s : db.shapes())
                if (s.index() == qint32(p.ownerIndex))
                    owner = QStringLiteral("layer %1").arg(s.layer());
        out << db.text(p.name) + " on " + owner;
    }
    return out;
}

TEST(WriteConvert, PropertiesGoWithTheirOwners)
{
    namespace T = oa::WritePropType;
    oa::WriteInstRecord inst;
    inst.name = "I0";
    inst.library = "lib";
    inst.cell = "inv";
    inst.view = "symbol";
    // Owners in the records to write count from 1: in the first case c names owner 4, which is g.
    // Leaving out a property takes its members along: x holds no members, so y and z go, and zz
    // goes with z, which makes three. The properties that stay need new owner numbers.
    const struct {
        const char* name;
        QList<WritePropRecord> props;
        QStringList carried;
        int leftOut;
    } cases[] = {
        {"a hierarchy, members before and after their owners",
            {prop("c", T::String, kProperty, 4), prop("h", T::Hier), prop("a", T::Integer, kProperty, 2),
                prop("g", T::Hier, kProperty, 2), app("cdf")},
            {"c on g", "h on design", "a on h", "g on h", "cdf on design"}, 0},
        {"instances and shapes",
            {prop("w", T::Double, kInstance, 1), prop("color", T::String, kShape, 2), prop("on", T::Boolean, kShape, 1)},
            {"w on I0", "color on layer 7", "on on layer 3"}, 0},
        {"a member of a property that holds no members",
            {prop("x", T::Integer), prop("y", T::Integer, kProperty, 1), prop("z", T::Hier, kProperty, 1),
                prop("zz", T::Integer, kProperty, 3)},
            {"x on design"}, 3},
        // The reader lists none of them: nothing to leave out.
        {"owners that own each other",
            {prop("p", T::Hier, kProperty, 2), prop("q", T::Hier, kProperty, 1), prop("m", T::Integer, kProperty, 1),
                prop("d", T::String)},
            {"d on design"}, 0},
        {"an instance beyond those read, and its members",
            {prop("h", T::Hier, kInstance, 5), prop("a", T::Integer, kProperty, 1), prop("b", T::Integer, kInstance, 1)},
            {"b on I0"}, 2},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        oa::WriteConnectivity connectivity;
        connectivity.props = c.props;
        // Written without the entry checks, as a damaged file could hold them.
        oa::OaDatabase original;
        ASSERT_TRUE(original.loadData(
            oa::buildGeneralDesignImage("top", {box(3), box(7)}, {inst}, connectivity, kClock, false)))
            << c.name;
        const oa::WriteDesignRecords records = oa::toWriteDesign(original);
        // The reason text is the key and must match exactly. A missing key reads as 0, so cases
        // with nothing left out need no entry.
        EXPECT_EQ(records.leftOut.value(
                      "properties of types the writer has no form for, or whose owner is left out"),
            c.leftOut)
            << c.name;

        // The converted records are saved by the ordinary writer and read from the file again.
        // That shows the owner numbers still hold after records were dropped, not just that the
        // conversion ran.
        oa::OaWriteDatabase writer;
        const QString path = dir.filePath("sch.oa");
        ASSERT_TRUE(writer.saveLayoutDesignWithShapes(
            path, "top", records.shapes, records.instances, records.connectivity))
            << c.name << ": " << writer.error().toStdString();
        oa::OaDatabase again;
        ASSERT_TRUE(again.load(path)) << c.name;
        EXPECT_EQ(ownedProps(again), c.carried) << c.name;
    }
}

// What a design's connectivity says beyond names: which net a terminal is on,
// an instance terminal's kind, a vector definition's bits; each written
// again as read.
TEST(WriteConvert, ConnectivityComesBackWhole)
{
    auto instance = [](const QString& name, quint8 kind) {
        oa::WriteInstRecord i;
        i.name = name;
        i.kind = kind;
        i.library = "lib";
        i.cell = "inv";
        i.view = "symbol";
        return i;
    };
    oa::WriteInstRecord vector = instance("V", oa::WriteInstKind::Vector);
    // The range is given downwards, from 3 to 1, while the definition read at the end has it as 1
    // to 3.
    vector.bitFrom = 3;
    vector.bitTo = 1;
    oa::WriteInstRecord bit = instance("V<2>", oa::WriteInstKind::VectorBit);
    // The base name ties this bit to the vector instance V, so that both share a single
    // definition.
    bit.baseName = "V";
    bit.bit = 2;
    oa::WriteConnectivity c;
    c.nets = {{"a"}, {"b"}};
    // The last number is the net, counted from 0, with -1 for none: B is on the second net, b, and
    // free is on no net.
    c.terms = {{"B", 3, 1, 1}, {"free", 3, 0, -1}};
    // The fourth value comes back as the subType and the fifth as the implicit flag. The two
    // records differ in both, so a mix-up would show.
    c.instTerms = {{0, 0, 0, 2, true, {}}, {0, 1, 1, 1, false, {}}};
    oa::OaDatabase original;
    ASSERT_TRUE(original.loadData(
        oa::buildGeneralDesignImage("top", {box(3)}, {instance("I0", 0), vector, bit}, c, kClock, false)));

    const oa::WriteDesignRecords records = oa::toWriteDesign(original);
    oa::OaDatabase again;
    ASSERT_TRUE(again.loadData(oa::buildGeneralDesignImage(
        "top", records.shapes, records.instances, records.connectivity, kClock, false)));
    // The link is looked up from the net's side, by its first term only. That is enough here,
    // because no net has more than one terminal; a test with more would have to follow the rest as
    // well.
    auto netsOfTerms = [](const oa::OaDatabase& db) {
        QStringList out;
        for (const oa::TermRecord& t : db.terms()) {
            QString net = "-";
            for (const oa::NetRecord& n : db.nets())
                if (n.firstTerm == t.index - 1)
                    net = db.text(n.name);
            out << db.text(t.name) + " on " + net;
        }
        return out;
    };
    EXPECT_EQ(netsOfTerms(again).join(", ").toStdString(), "B on b, free on -");
    ASSERT_EQ(again.instTerms().size(), 2);
    EXPECT_EQ(again.instTerms()[0].subType, 2); // multiBitRef
    EXPECT_TRUE(again.instTerms()[0].implicit);
    EXPECT_EQ(again.instTerms()[1].subType, 1);
    EXPECT_FALSE(again.instTerms()[1].implicit);
    // One definition for the vector and its bit, spanning bits 1 to 3.
    ASSERT_EQ(again.vectorInstDefs().size(), 1);
    EXPECT_EQ(again.vectorInstDefs()[0].name, "V");
    EXPECT_EQ(again.vectorInstDefs()[0].rangeStart, 1u);
    EXPECT_EQ(again.vectorInstDefs()[0].rangeEnd, 3u);
    ASSERT_EQ(again.instances().size(), 3);
    // The vector and its bit both point to the same definition, so the conversion must not make a
    // second one for the bit.
    EXPECT_EQ(again.instances()[1].vectorDefIndex(), qint32(again.vectorInstDefs()[0].index));
    EXPECT_EQ(again.instances()[2].vectorDefIndex(), qint32(again.vectorInstDefs()[0].index));
}

} // namespace
