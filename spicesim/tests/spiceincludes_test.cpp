/*
 * Checks resolveSpiceIncludes against real files in a temporary folder. The tests write small
 * include trees, pass in a netlist as a list of lines with the folder that relative paths start
 * from, and compare the rewritten lines, the error text or the command block flag. Between them
 * they cover chains that must be refused, chains that must pass, and the search for control blocks
 * below the netlist.
 */
#include "spiceincludes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using spice::IncludeLimits;
using spice::resolveSpiceIncludes;

namespace {

// The file is flushed and closed when it goes out of scope, so its text is on disk before the
// resolver reads it.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

} // namespace

TEST(SpiceIncludes, RefusesChainsTheEngineCannotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir base(dir.path());
    ASSERT_TRUE(base.mkdir(QStringLiteral("sub")));
    // The netlist itself is passed as lines without a file name, so the cycle shows up once
    // self.cir is reached from self.cir.
    writeFile(base.filePath(QStringLiteral("self.cir")), "self\n.include self.cir\n.end\n");
    writeFile(base.filePath(QStringLiteral("a.inc")), "* a\n.inc sub/b.inc\n");
    // Relative paths start from the folder of the file that holds them: '../a.inc' inside sub
    // leads back to a.inc, and the error shows the path without the "..".
    writeFile(base.filePath(QStringLiteral("sub/b.inc")), "* b\n.include '../a.inc'\n");
    // The two sections name each other, so a cycle has to be tracked by file and section together.
    // The file name alone would also refuse sound libraries whose sections use one another.
    writeFile(base.filePath(QStringLiteral("lib.lib")), "* lib\n.lib tt\n.lib lib.lib ff\n.endl\n.lib ff\n.lib lib.lib tt\n.endl\n");
    writeFile(base.filePath(QStringLiteral("big.inc")), QByteArray(3000, '*'));
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so
    // the file type has to be checked before the open.
    ASSERT_EQ(::mkfifo(base.filePath(QStringLiteral("fifo")).toLocal8Bit().constData(), 0600), 0);
    // Reading this link would never reach an end. The check has to follow the link to see the
    // device, while the error names the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), base.filePath(QStringLiteral("zero.inc"))));
    // Builds the chain d0 to d4. With a depth limit of 4, d0 to d3 are levels 1 to 4 and d4 is
    // refused as the fifth, so the absent d5.inc is never looked for.
    for (int i = 0; i < 5; ++i)
        writeFile(base.filePath(QStringLiteral("d%1.inc").arg(i)), QStringLiteral(".include d%1.inc\n").arg(i + 1).toUtf8());
    const QString d = dir.path();

    // Small limits let tiny files exceed them: big.inc has 3000 bytes against 2048.
    IncludeLimits limits;
    limits.maxDepth = 4;
    limits.maxTotalBytes = 2048;
    const struct {
        const char* what;
        QString line;
        QString error;
    } cases[] = {
        {"netlist that includes itself", QStringLiteral(".include self.cir"),
         QStringLiteral("include cycle: %1/self.cir -> %1/self.cir").arg(d)},
        {"cycle through a subfolder", QStringLiteral(".INCLUDE \"a.inc\""),
         QStringLiteral("include cycle: %1/a.inc -> %1/sub/b.inc -> %1/a.inc").arg(d)},
        {"library sections that include each other", QStringLiteral(".lib lib.lib tt"),
         QStringLiteral("include cycle: %1/lib.lib tt -> %1/lib.lib ff -> %1/lib.lib tt").arg(d)},
        {"device", QStringLiteral(".include /dev/zero"), QStringLiteral("included file is not a regular file: /dev/zero")},
        {"link to a device", QStringLiteral(".include zero.inc"),
         QStringLiteral("included file is not a regular file: %1/zero.inc").arg(d)},
        {"pipe", QStringLiteral(".inc fifo"), QStringLiteral("included file is not a regular file: %1/fifo").arg(d)},
        {"folder", QStringLiteral(".include sub"), QStringLiteral("included file is not a regular file: %1/sub").arg(d)},
        {"too many bytes", QStringLiteral(".include big.inc"),
         QStringLiteral("included files exceed 2048 bytes together at %1/big.inc").arg(d)},
        {"too deep", QStringLiteral(".include d0.inc"), QStringLiteral("includes nested more than 4 deep at %1/d4.inc").arg(d)},
    };
    for (const auto& c : cases) {
        // The first line is the title, so the include under test has to come second.
        QList<QByteArray> lines = {"title", c.line.toUtf8(), ".end"};
        QString err;
        EXPECT_FALSE(resolveSpiceIncludes(lines, d, &err, nullptr, limits)) << c.what;
        EXPECT_EQ(err, c.error) << c.what;
    }
}

TEST(SpiceIncludes, MakesNetlistPathsAbsoluteAndAcceptsSoundChains)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir base(dir.path());
    ASSERT_TRUE(base.mkdir(QStringLiteral("models")));
    // Both tt and ff pull in common, which pulls in part.inc. Reaching a file again by another
    // branch is no cycle; only a file or section that is still being followed higher up the chain
    // is.
    writeFile(base.filePath(QStringLiteral("models/top.lib")),
              "* sections that share a common one, as model libraries do\n.lib tt\n.lib top.lib common\n.endl\n"
              ".lib ff\n.lib top.lib common\n.endl\n.lib common\n.include part.inc\n.endl\n");
    writeFile(base.filePath(QStringLiteral("models/part.inc")), "r9 1 0 1k\n");
    const QString d = dir.path();
    QList<QByteArray> lines = {
        ".include title.inc",                      // the title, not an include
        ".lib models/top.lib tt",
        ".LIB 'models/top.lib' ff",
        "  .include models/part.inc * twice is fine",
        ".include missing.inc",                    // left for the engine to report
        ".include /abs/missing.inc",
        ".lib section",                            // one word: not an include
        ".end",
    };
    QString err;
    // Starts as true so that the false expected below proves the resolver wrote it.
    bool commandBlock = true;
    ASSERT_TRUE(resolveSpiceIncludes(lines, d, &err, &commandBlock)) << err.toStdString();
    EXPECT_FALSE(commandBlock);
    // The list keeps its length because included text isn't spliced in. Paths become absolute and
    // double-quoted, even for missing files, while keyword case, indentation, section names and
    // trailing comments stay as they were.
    const QList<QByteArray> expected = {
        ".include title.inc",
        QStringLiteral(".lib \"%1/models/top.lib\" tt").arg(d).toUtf8(),
        QStringLiteral(".LIB \"%1/models/top.lib\" ff").arg(d).toUtf8(),
        QStringLiteral("  .include \"%1/models/part.inc\" * twice is fine").arg(d).toUtf8(),
        QStringLiteral(".include \"%1/missing.inc\"").arg(d).toUtf8(),
        ".include \"/abs/missing.inc\"",
        ".lib section",
        ".end",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SpiceIncludes, FindsCommandBlocksInIncludedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir base(dir.path());
    writeFile(base.filePath(QStringLiteral("outer.inc")), "* outer\n.include inner.inc\n");
    // Indented and in upper case, so the search must ignore leading blanks and case.
    writeFile(base.filePath(QStringLiteral("inner.inc")), "* inner\n  .CONTROL\nop\n.endc\n");
    // Only the section asked for counts: the block in ctl must not be reported for tt, although
    // both are in one file.
    writeFile(base.filePath(QStringLiteral("sections.lib")), "* lib\n.lib tt\nr1 1 0 1k\n.endl\n.lib ctl\n.control\nop\n.endc\n.endl\n");
    const struct {
        const char* what;
        QByteArray line;
        bool commandBlock;
    } cases[] = {
        {"two files down", ".include outer.inc", true},
        {"library section without a block", ".lib sections.lib tt", false},
        {"library section with a block", ".lib sections.lib ctl", true},
    };
    for (const auto& c : cases) {
        QList<QByteArray> lines = {"title", c.line, ".end"};
        QString err;
        // Starts as the opposite of the expected value, so a flag left untouched fails the case.
        bool commandBlock = !c.commandBlock;
        ASSERT_TRUE(resolveSpiceIncludes(lines, dir.path(), &err, &commandBlock)) << c.what << err.toStdString();
        EXPECT_EQ(commandBlock, c.commandBlock) << c.what;
    }
}
