// A data.dm taken whole, changed in Korvane's texts and written back: the
// other properties keep their types, places and members.
#include "oadmfile.h"

#include "dmlines.h"
#include "oawritedatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace Type = oa::WritePropType;

// owner counts the stored properties from 1, and -1 stands for the design itself, for which
// ownerKind is -1 too. String and App properties get a value made from their name, such as "x
// text" or "(early)"; other types keep the default.
oa::WritePropRecord prop(const char* name, quint8 type, qint32 owner = -1)
{
    oa::WritePropRecord p;
    p.name = QString::fromUtf8(name);
    p.valueType = type;
    p.ownerKind = owner < 0 ? -1 : 0;
    p.ownerIndex = owner;
    if (type == Type::String)
        p.stringValue = p.name + QStringLiteral(" text");
    if (type == Type::App) {
        p.appType = QStringLiteral("ILList");
        p.appValue = "(" + p.name.toLatin1() + ")";
    }
    return p;
}

class OaDmFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // KorvaneData, oddly, a hierarchical property owning m1, which owns
        // m2; h owns a member stored before it.
        oa::WriteConnectivity c;
        // The owners by number: m1 has 2 (KorvaneData), m2 has 3 (m1), early has 7 (h, the last).
        c.props = {prop("x", Type::String), prop("KorvaneData", Type::Hier), prop("m1", Type::Hier, 2),
            prop("m2", Type::Integer, 3), prop("early", Type::App, 7), prop("cdfData", Type::App),
            prop("h", Type::Hier)};
        oa::OaWriteDatabase writer;
        ASSERT_TRUE(writer.saveLayoutDesignWithShapes(path, "data", {}, {}, c)) << writer.error().toStdString();
        QString error;
        ASSERT_EQ(dm.load(path, error), OaDmFile::Load::Read) << error.toStdString();
    }

    // Writes dm over the file it was loaded from and lists what the file then holds, so the tests
    // compare stored data and not memory. Edits add up from one call to the next.
    QStringList saved()
    {
        QString error;
        EXPECT_TRUE(dm.save(path, error)) << error.toStdString();
        return dmPropertyLines(path);
    }

    // dir must stay declared before path, whose initializer uses it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cell/data.dm"));
    OaDmFile dm;
};

TEST_F(OaDmFileTest, KeepsWhatItDoesNotChange)
{
    const QStringList before = dmPropertyLines(path);
    ASSERT_EQ(before.size(), 7);
    EXPECT_EQ(before[4], "early app:ILList \"(early)\" in h");
    EXPECT_EQ(saved(), before);
    EXPECT_TRUE(dm.contains(QStringLiteral("cdfData")));
    EXPECT_FALSE(dm.contains(QStringLiteral("m1"))) << "a member is no property of the design";
}

TEST_F(OaDmFileTest, ReplacedValuesKeepTheirTypeAndPlace)
{
    QString error;
    ASSERT_TRUE(dm.setText(QStringLiteral("cdfData"), QStringLiteral("(new \"\xe9\")"), error));
    // A null text leaves x in place as an empty string; it does not remove the property. A name
    // not yet there is added at the end as a string, here at index 7 after the seven from SetUp.
    ASSERT_TRUE(dm.setText(QStringLiteral("x"), QString(), error));
    ASSERT_TRUE(dm.setText(QStringLiteral("added"), QStringLiteral("a"), error));
    const QStringList after = saved();
    EXPECT_EQ(after[0], "x string \"\" in design");
    EXPECT_EQ(after[5], QStringLiteral("cdfData app:ILList \"(new \"\xe9\")\" in design"));
    EXPECT_EQ(after[7], "added string \"a\" in design");

    // Readers take application bytes as Latin-1: a text beyond it is refused.
    EXPECT_FALSE(dm.setText(QStringLiteral("cdfData"), QStringLiteral("(\u20ac)"), error));
    EXPECT_EQ(error, "\"cdfData\" holds ILList bytes, and the text has characters beyond Latin-1");
    // A refused text leaves the earlier value in dm.
    EXPECT_EQ(saved(), after);
}

TEST_F(OaDmFileTest, ReplacingOrRemovingAPropertyDropsWhatItOwns)
{
    QString error;
    // Turning the hierarchical KorvaneData into a string takes m1 with it, and m2 through m1. The
    // seven become five, h moves from seventh to fifth, and early must still name h as its owner.
    ASSERT_TRUE(dm.setText(QStringLiteral("KorvaneData"), QStringLiteral("t"), error));
    EXPECT_EQ(saved(), (QStringList{"x string \"x text\" in design", "KorvaneData string \"t\" in design",
                           "early app:ILList \"(early)\" in h", "cdfData app:ILList \"(cdfData)\" in design",
                           "h hier oaHierProp in design"}));
    // early goes with h, although it is stored before it.
    EXPECT_TRUE(dm.remove(QStringLiteral("h")));
    EXPECT_FALSE(dm.remove(QStringLiteral("h")));
    EXPECT_FALSE(dm.remove(QStringLiteral("early"))) << "only the design's own";
    EXPECT_EQ(saved(), (QStringList{"x string \"x text\" in design", "KorvaneData string \"t\" in design",
                           "cdfData app:ILList \"(cdfData)\" in design"}));
}

} // namespace
