// The oarewrite program as a user runs it.

#include "oadatabase.h"
#include "shareddata.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct OarewriteRun {
    int exitCode;
    QString out;
    QString err;
};

OarewriteRun oarewrite(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(OAREWRITE_BIN), args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError())};
}

TEST(Oarewrite, WritesTheShapesOfACorpusLayout)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString in = QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("lib/nor2/layout/layout.oa"));
    const OarewriteRun run = oarewrite({in, out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    oa::OaDatabase original, rewritten;
    ASSERT_TRUE(original.load(in));
    ASSERT_TRUE(rewritten.load(out)) << rewritten.error().toStdString();
    EXPECT_EQ(rewritten.shapes().size(), original.shapes().size());
    EXPECT_EQ(run.out, QStringLiteral("wrote %1 shapes of nor2 to %2\n").arg(original.shapes().size()).arg(out));
    // The cell name leads the string table.
    EXPECT_EQ(rewritten.strings().first().second, QStringLiteral("nor2"));

    const OarewriteRun named = oarewrite({QStringLiteral("--cell"), QStringLiteral("other"), in, out});
    ASSERT_EQ(named.exitCode, 0) << named.err.toStdString();
    ASSERT_TRUE(rewritten.load(out));
    EXPECT_EQ(rewritten.strings().first().second, QStringLiteral("other"));
}

TEST(Oarewrite, ReportsBadInputAndUsage)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.oa"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(16, '\0'));
    file.close();
    const QString out = dir.filePath(QStringLiteral("out.oa"));

    const OarewriteRun bad = oarewrite({broken, out});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, QStringLiteral("oarewrite: %1: bad magic 0x00000000 (not an OpenAccess database)\n").arg(broken));
    EXPECT_FALSE(QFile::exists(out));

    const OarewriteRun usage = oarewrite({broken});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.err, QStringLiteral("oarewrite: give IN and OUT (see --help)\n"));
}

TEST(Oarewrite, ReportsAFailedWrite)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString in = QDir(corpus).filePath(QStringLiteral("aryanverma-stdcell65/amock/nor2/layout/layout.oa"));
    QTemporaryDir dir;
    const OarewriteRun run = oarewrite({in, dir.path()}); // a directory stands where the file should go
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("oarewrite: %1: cannot open %1 for writing: ").arg(dir.path())))
        << run.err.toStdString();
}

} // namespace
