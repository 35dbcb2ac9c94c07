#include "goldentext.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oadumpsections.h"
#include "shareddata.h"
#include "testimages.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace oatest;

namespace {

// The absolute path differs between checkouts; goldens hold a placeholder.
QString withPlaceholderPath(QString text)
{
    static const QRegularExpression pathLine(QStringLiteral("^Path   : .*$"), QRegularExpression::MultilineOption);
    return text.replace(pathLine, QStringLiteral("Path   : <path>"));
}

oa::DumpOptions allOptions()
{
    oa::DumpOptions options;
    options.includeToc = true;
    options.includeTables = true;
    options.includeStrings = true;
    return options;
}

TEST(Dump, SampleDesignGolden)
{
    for (bool opposite : {false, true}) {
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(sampleDesign(opposite).build(), QStringLiteral("lib/inv/layout/layout.oa")));
        const QString golden = opposite ? QStringLiteral("oadirect/oa/tests/golden/sample-swapped.txt")
                                        : QStringLiteral("oadirect/oa/tests/golden/sample.txt");
        EXPECT_TRUE(kvtest::matchesGolden(withPlaceholderPath(db.dumpText(allOptions())), golden));
    }
}

TEST(Dump, FailedLoadIsSixLines)
{
    oa::OaDatabase db;
    db.loadData(QByteArray(), QStringLiteral("empty.oa"));
    const QString text = withPlaceholderPath(db.dumpText(allOptions()));
    EXPECT_EQ(text,
        QString(64, '=') + "\nFile   : empty.oa\nPath   : <path>\nSize   : 0 B  (0 bytes)\n"
            "ERROR  : file too small to be an OA database (0 bytes)\n\n");
}

TEST(Dump, CompressedDatabaseShowsTheInflatedSize)
{
    const OaImageBuilder b = sampleDesign();
    oa::OaDatabase plain, compressed;
    ASSERT_TRUE(plain.loadData(b.build()));
    ASSERT_TRUE(compressed.loadData(b.build(Compression::WholeDatabase)));
    const QString text = compressed.dumpText({});
    EXPECT_TRUE(text.contains(QStringLiteral("(%1 bytes)").arg(plain.fileSize())));
    EXPECT_TRUE(text.contains(QStringLiteral("  Compression : zFlags=0x101  (COMPRESSED, whole-database)\n")));
}

TEST(Dump, Formatters)
{
    const std::pair<unsigned long long, const char*> bytes[] = {{500, "500 B"}, {1023, "1023 B"}, {1024, "1.00 KiB"},
        {1536, "1.50 KiB"}, {1048575, "1024.00 KiB"}, {1048576, "1.00 MiB"}, {(1ull << 30) - 1, "1024.00 MiB"},
        {1ull << 30, "1.00 GiB"}};
    for (const auto& [n, text] : bytes)
        EXPECT_EQ(oa::fmtBytes(n), QString::fromLatin1(text)) << n;
    EXPECT_EQ(oa::fmtTime(0), "(unset)");
    EXPECT_EQ(oa::fmtTime(~0ull), "(unset)");
    EXPECT_EQ(oa::fmtTime(1), "1970-01-01T00:00:01Z UTC  (raw 1)");
}

TEST(Dump, SectionDumps)
{
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(sampleDesign().build(), QStringLiteral("layout.oa")));
    const QString header = db.dumpSection(oa::TableKind::Header, allOptions());
    EXPECT_TRUE(header.endsWith(QStringLiteral("  Byte order : same-endian (native)\n\n")));
    EXPECT_FALSE(header.contains(QStringLiteral("DataModelRev")));

    const QString inst = db.dumpSection(oa::TableKind::Inst, allOptions());
    EXPECT_TRUE(inst.contains(QStringLiteral("  DataModelRev: 0  (build \"2.2-p001 or above\")\n")));
    EXPECT_FALSE(inst.contains(QStringLiteral("Table of contents")));
    EXPECT_FALSE(inst.contains(QStringLiteral("Object tables")));
    EXPECT_FALSE(inst.contains(QStringLiteral("String table")));

    const QString toc = db.dumpSection(oa::TableKind::Toc, {});
    EXPECT_TRUE(toc.contains(QStringLiteral("Table of contents")));
    EXPECT_FALSE(toc.contains(QStringLiteral("Object tables")));

    oa::DumpOptions sorted;
    sorted.sortStrings = true;
    const QString strings = db.dumpSection(oa::TableKind::Strings, sorted);
    EXPECT_TRUE(strings.contains(QStringLiteral("  @9  GND!\n  @4  VDD!\n  @0  inv\n  @14  layout\n")));
}

TEST(Dump, SharedSectionLines)
{
    oa::OaDatabasePrivate db;
    ASSERT_TRUE(db.loadData(sampleDesign().build(), QStringLiteral("layout.oa")));
    db.tables.techNamesByType.insert(15, {{1, 0, QStringLiteral("via1")}, {2, 7, QStringLiteral("via2")}});
    QString text;
    QTextStream out(&text);
    const oa::DumpOptions options;
    oa::DumpContext ctx{db, out, options};
    ctx.emptyTableLine(QStringLiteral("Net"), 12);
    ctx.emptyTableLine(QStringLiteral("Pin"), 28); // no such table: nothing
    ctx.techNameList(15);
    ctx.techNameList(16); // no names: nothing
    out.flush();
    EXPECT_EQ(text, QStringLiteral("Net : dataID 0x101, 2 rows, 1 columns\n") + QString(64, '-')
            + QStringLiteral("\nViaDef : 2\n  1 \"via1\"\n  7 \"via2\"\n"));
}

TEST(Dump, CorpusLayoutContainerBlocks)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    oa::OaDatabase db;
    const QString path = QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa"));
    ASSERT_TRUE(db.load(path)) << db.error().toStdString();
    oa::DumpOptions options;
    options.includeToc = true;
    options.includeTables = true;
    QString text = withPlaceholderPath(db.dumpText(options));
    // The container blocks end where the object-table sections begin.
    text.truncate(text.indexOf(QStringLiteral("Object table blocks")));
    EXPECT_TRUE(kvtest::matchesGolden(text, QStringLiteral("oadirect/oa/tests/golden/nor2-layout-container.txt")));
}

} // namespace
