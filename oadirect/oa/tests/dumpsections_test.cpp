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

} // namespace
