/*
 * Checks dump text at three levels: whole dumps, single sections and the formatters beneath them.
 * Images are loaded into an OaDatabase, whose dumpText or dumpSection output is compared with a
 * golden file or an exact string. Tests of the shared pieces instead drive a DumpContext over an
 * OaDatabasePrivate, whose lists they can fill by hand, and read what it streamed into a string.
 */
#include "goldentext.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oadumpsections.h"
#include "shareddata.h"
#include "testimages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <new>

#include <gtest/gtest.h>

using namespace oatest;

namespace {

// The absolute path differs between checkouts; goldens hold a placeholder.
QString withPlaceholderPath(QString text)
{
    static const QRegularExpression pathLine(QStringLiteral("^Path   : .*$"), QRegularExpression::MultilineOption);
    return text.replace(pathLine, QStringLiteral("Path   : <path>"));
}

// SectionDumps passes this same set to dumpSection to show that a single section does not gain the
// optional blocks.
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
    // Five text lines and the closing empty line make the six. The load result is ignored above
    // because a failed load must still name the file and its size, with no further block after the
    // error.
    EXPECT_EQ(text,
        QString(64, '=') + "\nFile   : empty.oa\nPath   : <path>\nSize   : 0 B  (0 bytes)\n"
            "ERROR  : file too small to be an OA database (0 bytes)\n\n");
}

TEST(Dump, CompressedDatabaseShowsTheInflatedSize)
{
    // One builder makes both images, so the plain load supplies the inflated size that the
    // compressed load has to report.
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
    // The unit is chosen from the exact count before rounding: 1048575 is below 1048576, so it
    // stays in KiB and its 1023.999 is printed as 1024.00, not as 1.00 MiB.
    const std::pair<unsigned long long, const char*> bytes[] = {{500, "500 B"}, {1023, "1023 B"}, {1024, "1.00 KiB"},
        {1536, "1.50 KiB"}, {1048575, "1024.00 KiB"}, {1048576, "1.00 MiB"}, {(1ull << 30) - 1, "1024.00 MiB"},
        {1ull << 30, "1.00 GiB"}};
    for (const auto& [n, text] : bytes)
        EXPECT_EQ(oa::fmtBytes(n), QString::fromLatin1(text)) << n;
    // Zero and all ones both count as no time; 1 shows that other values are seconds from the
    // start of 1970 in UTC.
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
    // Capitals sort before small letters, while the number after @ stays the string's byte offset:
    // inv and its terminator fill 0 to 3, so VDD! starts at 4 and GND! at 9.
    const QString strings = db.dumpSection(oa::TableKind::Strings, sorted);
    EXPECT_TRUE(strings.contains(QStringLiteral("  @9  GND!\n  @4  VDD!\n  @0  inv\n  @14  layout\n")));

    // One table section is that section alone, after the file lines and the
    // header block.
    const QString net = db.dumpSection(oa::TableKind::Net, {});
    const QString fileLines = db.dumpSection(oa::TableKind::Header, {});
    const qsizetype afterHeader = net.indexOf(QStringLiteral("Net : 2\n"));
    // A missing heading would give -1, so the test stops here before mid() uses the position.
    ASSERT_GT(afterHeader, 0) << net.toStdString();
    EXPECT_TRUE(net.startsWith(fileLines.left(fileLines.indexOf(QStringLiteral("  DB type")))));
    EXPECT_EQ(net.mid(afterHeader).toStdString(),
        "Net : 2\nnet 1 name \"N__1\" scalar sigType signal\nnet 2 name \"N__2\" scalar sigType signal\n\n");
    EXPECT_EQ(net.count(QString(64, QLatin1Char('-'))), 2); // the header block's and the section's
    const QString prop = db.dumpSection(oa::TableKind::Prop, {});
    EXPECT_TRUE(prop.endsWith(QStringLiteral("Prop : 1\nprop \"inv\" (int)\n\n"))) << prop.toStdString();
}

TEST(Dump, SharedSectionLines)
{
    oa::OaDatabasePrivate db;
    ASSERT_TRUE(db.loadData(sampleDesign().build(), QStringLiteral("layout.oa")));
    // The entry whose second number is 0 is printed under its first number, 1; the other is
    // printed under its second, 7.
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

TEST(Dump, ReferenceNames)
{
    oa::OaDatabasePrivate db;
    QString text;
    QTextStream out(&text);
    const oa::DumpOptions options;
    oa::DumpContext ctx(db, out, options);
    // With empty lists the lookups fall through to the made-up form. A net reference is printed as
    // it stands, but a terminal reference counts from 0, so 4 becomes "term 5". A pin has no
    // made-up form and gives null.
    EXPECT_EQ(ctx.netName(0), "N__0");
    EXPECT_EQ(ctx.termName(4), "term 5");
    EXPECT_EQ(ctx.pin(1), nullptr);

    oa::OaDatabasePrivate numbered;
    // Own numbers out of step with the positions: the number wins, then the
    // position, then the made-up name.
    numbered.tables.nets.resize(3);
    numbered.tables.nets[0].index = 2;
    numbered.tables.nets[0].name = numbered.tables.texts.add(QStringLiteral("second"));
    numbered.tables.nets[1].index = 9;
    numbered.tables.nets[2].index = 2; // a later duplicate number is not found
    numbered.tables.nets[2].name = numbered.tables.texts.add(QStringLiteral("late"));
    numbered.tables.terms.resize(2);
    numbered.tables.terms[0].index = 2;
    numbered.tables.terms[0].name = numbered.tables.texts.add(QStringLiteral("B"));
    numbered.tables.terms[1].index = 5;
    numbered.tables.terms[1].name = numbered.tables.texts.add(QStringLiteral("A"));
    numbered.tables.pins.resize(2);
    numbered.tables.pins[0].index = 4;
    numbered.tables.pins[1].index = 1;
    oa::DumpContext c(numbered, out, options);
    // All ones means no reference and gives an empty name, not a made-up one.
    EXPECT_EQ(c.netName(0xFFFFFFFFu), "");
    EXPECT_EQ(c.netName(2), "second");
    EXPECT_EQ(c.netName(9), "");         // found by number, unnamed
    EXPECT_EQ(c.netName(1), "second");   // position 0
    EXPECT_EQ(c.netName(3), "late");     // position 2
    EXPECT_EQ(c.netName(4), "N__4");
    EXPECT_EQ(c.termName(0xFFFFFFFFu), "");
    // The number looked for is the reference plus 1, and the fallback position is the reference
    // itself. Here number 2 is found at position 0 before position 1 could give "A".
    EXPECT_EQ(c.termName(1), "B");       // numbered 2
    EXPECT_EQ(c.termName(0), "B");       // position 0
    EXPECT_EQ(c.termName(4), "A");       // numbered 5
    EXPECT_EQ(c.termName(7), "term 8");
    EXPECT_EQ(c.pin(4), &numbered.tables.pins[0]);
    // Number 1 sits at position 1; trying the position first would return pins[0].
    EXPECT_EQ(c.pin(1), &numbered.tables.pins[1]);
    EXPECT_EQ(c.pin(2), &numbered.tables.pins[1]); // position 1
    EXPECT_EQ(c.pin(3), nullptr);
}

TEST(Dump, EscapedText)
{
    const struct {
        const char* name;
        QString text;
        const char* printed;
    } cases[] = {
        {"plain name unchanged", "net<3>", "net<3>"},
        {"backslash alone unchanged", "\\bus[0] 50\\u", "\\bus[0] 50\\u"},
        {"quote unchanged", "a\"b", "a\"b"},
        {"non-ASCII unchanged", QString::fromUtf8("r\xc3\xa9sistance \xf0\x9f\x98\x80"),
            "r\xc3\xa9sistance \xf0\x9f\x98\x80"},
        {"line end", "a\nb", "a\\nb"},
        {"carriage return and tab", "a\r\tb", "a\\r\\tb"},
        {"other controls", QString("a") + QChar(0) + QChar(0x1b) + QChar(0x7f), "a\\x00\\x1b\\x7f"},
        {"C1 control", QString("a") + QChar(0x85), "a\\u0085"},
        {"undecodable bytes", QString(QChar(0xDCFF)) + QChar(0xDC80) + "x", "\\xff\\x80x"},
        {"stray high surrogate", QString("a") + QChar(0xD800), "a\\ud800"},
        {"backslash doubled once escaping", "\\x41\n", "\\\\x41\\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oa::escapedText(c.text), QString::fromUtf8(c.printed)) << c.name;
}

TEST(Dump, StringTableIsEscapedAndSortedStably)
{
    OaImageBuilder b;
    // Each string takes its bytes plus a terminator, giving offsets 0, 2, 6, 10 and 12, and 14
    // bytes in all. "B" occurs twice to show that equal strings keep their table order.
    b.addStringBytes({"B", "a\nb", "\xff\xfeZ", "A", "B"});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build(), QStringLiteral("x.oa")));
    oa::DumpOptions options;
    options.sortStrings = true;
    const QString text = db.dumpSection(oa::TableKind::Strings, options);
    // Sorting uses the text before escaping: a printed backslash would come before the letter a,
    // yet the undecodable string is last.
    EXPECT_TRUE(text.endsWith(QStringLiteral("String table : 5 strings, 14 B used\n"
                                             "  @10  A\n  @0  B\n  @12  B\n  @2  a\\nb\n  @6  \\xff\\xfeZ\n\n")))
        << text.toStdString();
}

TEST(Dump, FailureInsideASectionBecomesAnErrorLine)
{
    oa::OaDatabasePrivate db;
    ASSERT_TRUE(db.loadData(sampleDesign().build(), QStringLiteral("layout.oa")));
    QString text;
    QTextStream out(&text);
    const oa::DumpOptions options;
    oa::DumpContext ctx(db, out, options);
    // section() catches what its callback throws and writes an error line under the section's
    // name. Text already written stays, the line end in the message is escaped to keep the error
    // on one line, and later sections still run.
    ctx.section(QStringLiteral("Net"), [&] {
        out << "net 1\n";
        throw oa::OaError(QStringLiteral("bad row\nin table 0x101"));
    });
    ctx.section(QStringLiteral("Pin"), [] { throw std::bad_alloc(); });
    ctx.section(QStringLiteral("Term"), [&] { out << "term 1\n"; });
    out.flush();
    EXPECT_EQ(text,
        "net 1\nERROR  : Net: bad row\\nin table 0x101\nERROR  : Pin: out of memory\nterm 1\n");
}

// A library tree with one view: the design, master.tag, a lock file and a
// backup beside it, and the .oalib marker two levels up.
QString writeLibrary(const QString& root, const QByteArray& image)
{
    const QString view = QDir(root).filePath(QStringLiteral("lib/inv/layout"));
    QDir().mkpath(view);
    for (const char* name : {"../../.oalib", "master.tag", "layout.oa.cdslck", "layout.oa-", "notes.txt"}) {
        QFile file(QDir(view).filePath(QLatin1String(name)));
        // EXPECT is used because a failing ASSERT returns without a value, which does not compile
        // in a function that returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFile file(QDir(view).filePath(QStringLiteral("layout.oa")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // WriteOnly truncates, so a second call on the same root replaces the design. The file is
    // closed on return, before the caller loads it.
    file.write(image);
    return file.fileName();
}

TEST(Dump, ManagedFilesGolden)
{
    QTemporaryDir root;
    const QString path = writeLibrary(root.path(), sampleDesign().build());
    oa::OaDatabase db;
    ASSERT_TRUE(db.load(path));
    // The temporary directory is named differently in each run, so the golden holds a marker for
    // it.
    const QString text = db.dumpText({}).replace(root.path(), QStringLiteral("<dir>"));
    EXPECT_TRUE(kvtest::matchesGolden(text, QStringLiteral("oadirect/oa/tests/golden/managed-files.txt")));

    // Only designs have the block.
    OaImageBuilder tech = sampleDesign();
    // The type is changed before build() makes the image. The neighbouring files are the same as
    // before, so the missing block can be put down to the type.
    tech.dbType = oa::DbType::Tech;
    const QString techPath = writeLibrary(root.path(), tech.build());
    ASSERT_TRUE(db.load(techPath));
    EXPECT_FALSE(db.dumpText({}).contains(QStringLiteral("managed files:")));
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
    // Had the heading been absent, indexOf would have given -1 and truncate an empty text, so the
    // comparison would not run on the whole dump.
    EXPECT_TRUE(kvtest::matchesGolden(text, QStringLiteral("oadirect/oa/tests/golden/nor2-layout-container.txt")));
}

} // namespace
