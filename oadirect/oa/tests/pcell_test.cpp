/*
 * Checks what the two pcell decoders find in images built by OaImageBuilder. Each test lays out
 * section bytes by hand, builds and loads the image, then compares the decoder's result, and in
 * places the database's own accessors, with the strings put in. The decoders work on db.state(),
 * so a load has to succeed first, which is why the loads are asserted and not merely expected.
 */
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oapcell.h"
#include "testimages.h"

#include <gtest/gtest.h>

using namespace oatest;

namespace {

// Each record is a length word, the text without a terminator, and zeros up to a multiple of 4.
// Padding is measured from the start of `out`, so a caller must put the run at a multiple of 4 in
// its section. "abc" takes 4 + 3 + 1 = 8 bytes.
QByteArray stringRecords(const OaImageBuilder& b, const QList<QByteArray>& texts)
{
    QByteArray out;
    for (const QByteArray& t : texts) {
        out += b.u4(quint32(t.size())) + t;
        out.append(QByteArray((4 - out.size() % 4) % 4, '\0'));
    }
    return out;
}

// What the decoders make of a loaded database's sections, which the
// database itself decodes only when asked.
oa::CiranovaPcellInfo ciranovaOf(const oa::OaDatabase& db)
{
    // The decoder's return value is dropped; callers look at the info itself, whose `valid` field
    // tells whether anything was found.
    oa::CiranovaPcellInfo info;
    oa::tryDecodeCiranovaPcell(db.state(), &info);
    return info;
}

oa::SkillPcellInfo skillOf(const oa::OaDatabase& db)
{
    oa::SkillPcellInfo info;
    oa::tryDecodeSkillPcell(db.state(), &info);
    return info;
}

// Five words precede the source, so its length sits at byte 16, where the tests below overwrite
// it. By default the third word equals the second, 7.
QByteArray skillSection(const OaImageBuilder& b, quint32 evaluatorKey, const QByteArray& source, quint32 word8 = 7)
{
    return b.u4(evaluatorKey) + b.u4(7) + b.u4(word8) + b.u4(0) + b.u4(quint32(source.size())) + source;
}

TEST(Pcell, CiranovaPyCell)
{
    for (bool opposite : {false, true}) {
        OaImageBuilder b(opposite);
        b.addStrings({QStringLiteral("inv"), QStringLiteral("cnPcellProxy")});
        // The run starts after 8 zero bytes and not at the section's first byte, so the decoder
        // has to search for it.
        b.addSection(8, QByteArray(8, '\0') + stringRecords(b, {"pkg:mylib.cells", "mylib.cells.Inverter", "tech45"}));
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(b.build()));
        EXPECT_EQ(db.pcellPythonClass(), "mylib.cells.Inverter");
        EXPECT_EQ(db.pcellEvaluatorName(), "cnPcellProxy");
        const oa::CiranovaPcellInfo info = ciranovaOf(db);
        EXPECT_TRUE(info.valid);
        EXPECT_EQ(info.codePkg, "pkg:mylib.cells");
        EXPECT_EQ(info.techHint, "tech45");
        EXPECT_EQ(info.dataId, 8u);
    }
}

TEST(Pcell, CiranovaRunsAndScores)
{
    struct Case {
        const char* name;
        QList<QList<QByteArray>> sections; // one list of strings per section
        QString pythonClass;
        QString codePkg;
        quint64 dataId;
    };
    // The last two cases differ only in "hint": with that third string the section at 0x131 wins,
    // without it both score the same and 0x130, the first, is kept. An expected dataId of 0 means
    // that nothing was found.
    const Case cases[] = {
        {"no dotted name", {{"Inverter", "abc"}}, "", "", 0},
        {"class alone", {{"x.y", "abc"}}, "x.y", "", 0x130},
        {"tab ends the run", {{"pkg:a\tb", "x"}}, "", "", 0},
        {"higher score wins", {{"pkg:a", "a.B"}, {"pkg:c", "c.D", "hint"}}, "c.D", "pkg:c", 0x131},
        {"equal scores keep the first", {{"pkg:a", "a.B"}, {"pkg:c", "c.D"}}, "a.B", "pkg:a", 0x130},
    };
    for (const Case& c : cases) {
        OaImageBuilder b;
        quint64 id = 0x130;
        // Sections are numbered from 0x130 in list order, which is what the expected IDs above
        // rely on.
        for (const auto& texts : c.sections)
            b.addSection(id++, stringRecords(b, texts) + QByteArray(24, '\0'));
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(b.build())) << c.name;
        EXPECT_EQ(db.pcellPythonClass(), c.pythonClass) << c.name;
        EXPECT_EQ(ciranovaOf(db).codePkg, c.codePkg) << c.name;
        EXPECT_EQ(ciranovaOf(db).dataId, c.dataId) << c.name;
        // These images have no string table, so there is no evaluator name even where a class is
        // found.
        EXPECT_TRUE(db.pcellEvaluatorName().isEmpty()) << c.name;
    }

    // A technology database holding the same strings is no pcell.
    OaImageBuilder tech;
    tech.dbType = 1;
    tech.addSection(8, stringRecords(tech, {"pkg:mylib.cells", "mylib.cells.Inverter"}) + QByteArray(8, '\0'));
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(tech.build()));
    EXPECT_FALSE(ciranovaOf(db).valid);
}

TEST(Pcell, SkillPcell)
{
    // The procedure's own argument list also has `cv`, but the expected parameters are just w, l
    // and nf, the names after _pcParameters.
    const QByteArray source = "procedure( myPcell( cv w l nf )\n"
                              "  prog( ( _pcParameters w l nf)\n"
                              "    pcGenCell( pcCellView \"layout\" )))";
    OaImageBuilder b;
    b.addStrings({QStringLiteral("cdsSkillPcell")});
    // The five NULs are counted in the length word, so sourceLen includes them while the decoded
    // text ends before them.
    b.addSection(0x130, skillSection(b, 999, source + QByteArray(5, '\0')));
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    const oa::SkillPcellInfo info = skillOf(db);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.procedure, "myPcell");
    EXPECT_EQ(info.genView, "layout");
    EXPECT_EQ(info.params, (QStringList{"w", "l", "nf"}));
    EXPECT_EQ(info.source, QString::fromLatin1(source));
    EXPECT_EQ(info.sourceLen, quint32(source.size() + 5));
    EXPECT_EQ(db.pcellEvaluatorName(), "cdsSkillPcell"); // key 999 names no text
    EXPECT_TRUE(db.pcellPythonClass().isEmpty());
}

TEST(Pcell, SkillSectionsThatDoNotQualify)
{
    // 18 characters and 40 spaces make 58 bytes, so the section is 78 bytes long and 80 once
    // padded.
    const QByteArray source = "procedure( p( ) t)" + QByteArray(40, ' ');
    struct Case {
        const char* name;
        QByteArray section;
    };
    OaImageBuilder b;
    QByteArray shortLength = skillSection(b, 0, source);
    shortLength.replace(16, 4, b.u4(15));
    QByteArray longLength = skillSection(b, 0, source);
    // Claims 66 bytes after the 20 of the leading words, which ends at 86. A claim only slightly
    // too long would still fit in the padding up to 80 and not test the bound.
    longLength.replace(16, 4, b.u4(quint32(source.size() + 8))); // beyond the padded section too
    const Case cases[] = {
        {"length 15", shortLength},
        {"length past the section", longLength},
        {"third word neither 0 nor c nor c + 1", skillSection(b, 0, source, 9)},
        {"not a procedure", skillSection(b, 0, "define( p )" + QByteArray(40, ' '))},
    };
    for (const Case& c : cases) {
        OaImageBuilder image;
        image.addSection(0x130, c.section);
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(image.build())) << c.name;
        EXPECT_FALSE(skillOf(db).valid) << c.name;
    }
    // Of two sources the longer wins.
    OaImageBuilder two;
    // The longer source comes second, so a decoder that simply kept the first match would return
    // "a" and fail.
    two.addSection(0x130, skillSection(two, 0, "procedure( a( ) )" + QByteArray(200, ' ')));
    two.addSection(0x131, skillSection(two, 0, "procedure( b( ) )" + QByteArray(300, ' ')));
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(two.build()));
    EXPECT_EQ(skillOf(db).procedure, "b");
}

// The database is loaded, so the decoders get a real state and the null pointer is the odd
// argument; they must return false without writing through it.
TEST(Pcell, NullInfoIsRefused)
{
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(sampleDesign().build()));
    EXPECT_FALSE(oa::tryDecodeCiranovaPcell(db.state(), nullptr));
    EXPECT_FALSE(oa::tryDecodeSkillPcell(db.state(), nullptr));
}

} // namespace
