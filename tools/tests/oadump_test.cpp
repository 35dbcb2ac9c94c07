// The oadump program as a user runs it.

#include "goldentext.h"
#include "kvhostprocess.h"
#include "shareddata.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

kvtest::ProcessResult oadump(const QStringList& args)
{
    return kvtest::runProgram(QStringLiteral(OADUMP_BIN), args, 60000);
}

// Compares the part of the dump before the object table blocks with a stored text.
TEST(Oadump, PrintsTheContainerBlocksOfACorpusLayout)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString path = QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa"));
    const kvtest::ProcessResult run = oadump({QStringLiteral("--toc"), QStringLiteral("--tables"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QString text = run.out;
    // The path depends on where the corpus lies, so it is replaced before the comparison. The
    // multiline option lets ^ and $ match at each line, which limits the change to the one "Path"
    // line.
    text.replace(QRegularExpression(QStringLiteral("^Path   : .*$"), QRegularExpression::MultilineOption),
        QStringLiteral("Path   : <path>"));
    // Drops everything from this heading on. If the heading were missing, indexOf() would give -1
    // and the text would become empty instead of staying whole.
    text.truncate(text.indexOf(QStringLiteral("Object table blocks")));
    EXPECT_TRUE(kvtest::matchesGolden(text, QStringLiteral("oadirect/oa/tests/golden/nor2-layout-container.txt")));
}

TEST(Oadump, FailsWithTheLoadError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.oa"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sixteen zero bytes are enough for the reader to find a magic number, and the first of them
    // give the 0x00000000 in the expected message.
    file.write(QByteArray(16, '\0'));
    file.close();

    const kvtest::ProcessResult bad = oadump({path});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, QStringLiteral("oadump: %1: bad magic 0x00000000 (not an OpenAccess database)\n").arg(path));
    EXPECT_TRUE(bad.out.isEmpty());

    // The folder has no none.oa. Only the middle of the message is compared, because the path
    // stands before it and the reason after it.
    const kvtest::ProcessResult missing = oadump({dir.filePath(QStringLiteral("none.oa"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral(": cannot open: "))) << missing.err.toStdString();

    const kvtest::ProcessResult usage = oadump({});
    EXPECT_EQ(usage.exitCode, 2);
    // "Nets" is near the real name "Net" but must not match it. The path is the broken file, so
    // status 2 instead of 1 also shows that the section name is checked before loading.
    const kvtest::ProcessResult badSection = oadump({QStringLiteral("--section"), QStringLiteral("Nets"), path});
    EXPECT_EQ(badSection.exitCode, 2);
    EXPECT_TRUE(badSection.err.startsWith(QStringLiteral("oadump: unknown section \"Nets\" (one of Header, Toc,")))
        << badSection.err.toStdString();
}

// Each instance listing goes to standard error while its variable is set,
// and leaves the dump as it is.
TEST(Oadump, InstanceListingsFollowTheirVariables)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString path =
        QDir(corpus).filePath(QStringLiteral("c9saunders-ece571comparator/Comparator8bit_EN/layout/layout.oa"));
    // The reference run: without the variables nothing goes to standard error, and its output is
    // what the runs below must repeat.
    const kvtest::ProcessResult plain = oadump({path});
    ASSERT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.err.isEmpty()) << plain.err.toStdString();
    const struct {
        const char* variable;
        const char* listed;
        const char* notListed;
    } cases[] = {
        {"OADUMP_DEBUG_INSTTOC", "instToc numUsed=", "row  0 status="},
        {"OADUMP_DEBUG_INSTROWS", "row  0 status=", "instToc numUsed="},
    };
    // Each run sets one variable on top of the test's own environment. The other variable must not
    // be set there, since the copy would carry it along and its listing would appear too.
    for (const auto& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(c.variable), QString()); // set, if empty
        const kvtest::ProcessResult run = kvtest::runProgram(QStringLiteral(OADUMP_BIN), {path}, 60000, environment);
        ASSERT_EQ(run.exitCode, 0) << c.variable;
        EXPECT_EQ(run.out, plain.out) << c.variable;
        // The listing has to be the first thing on standard error. A failure shows just the first
        // 200 characters, as the listing can be long.
        EXPECT_TRUE(run.err.startsWith(QLatin1String(c.listed))) << c.variable << ": " << run.err.left(200).toStdString();
        EXPECT_FALSE(run.err.contains(QLatin1String(c.notListed))) << c.variable;
    }
}

TEST(Oadump, AllAndSectionOptions)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString path = QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa"));
    // --all must give exactly the text of its three options together.
    const kvtest::ProcessResult all = oadump({QStringLiteral("--all"), path});
    const kvtest::ProcessResult each = oadump({QStringLiteral("--toc"), QStringLiteral("--tables"), QStringLiteral("--strings"), path});
    ASSERT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, each.out);
    EXPECT_TRUE(all.out.contains(QStringLiteral("\nString table : ")));
    EXPECT_TRUE(all.out.contains(QStringLiteral("\nmanaged files:\nmaskLayout (")));

    // The name is in lower case on purpose, to cover the match that ignores case. The text must
    // end with the byte order line and a blank line, so no section may follow the header block.
    const kvtest::ProcessResult header = oadump({QStringLiteral("--section"), QStringLiteral("header"), path});
    ASSERT_EQ(header.exitCode, 0);
    EXPECT_TRUE(header.out.endsWith(QStringLiteral("  Byte order : same-endian (native)\n\n"))) << header.out.toStdString();
    // The string table must come without the table of contents, which --all would print as well.
    const kvtest::ProcessResult strings = oadump({QStringLiteral("--section"), QStringLiteral("Strings"), path});
    EXPECT_TRUE(strings.out.contains(QStringLiteral("\nString table : ")));
    EXPECT_FALSE(strings.out.contains(QStringLiteral("Table of contents")));

    // A table section alone: the nets, without the other tables, the
    // instances and the shapes.
    const QString withNets =
        QDir(corpus).filePath(QStringLiteral("c9saunders-ece571comparator/Comparator8bit_EN/layout/layout.oa"));
    // The expected text ties the count of 56 to the first net line right after it, so a heading
    // without rows would not pass.
    const kvtest::ProcessResult nets = oadump({QStringLiteral("--section"), QStringLiteral("Net"), withNets});
    ASSERT_EQ(nets.exitCode, 0);
    EXPECT_TRUE(nets.out.contains(QStringLiteral("\nNet : 56\nnet 1 name \"net48\" ")));
    // The newline in front ties each heading to the start of a line: "\nTerm : " does not match
    // inside a line that begins with "InstTerm : ".
    for (const char* other : {"\nTerm : ", "\nPin : ", "\nProp : ", "\nInstHeader + Inst : ", "\nVia : ", "\nShape : ",
             "\nmanaged files:"})
        EXPECT_FALSE(nets.out.contains(QLatin1String(other))) << other;
}

} // namespace
