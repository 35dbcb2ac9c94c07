// A user's script on drawing fields and layers, run through kvhost py against
// the recording table: what it prints and every call it makes to Korvane.
#include "goldentext.h"
#include "kvhostprocess.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {

kvtest::ProcessResult py(const QStringList& args)
{
    return kvtest::runKvhost(QStringList{QStringLiteral("py"), QStringLiteral("run")} + args, 60000);
}

} // namespace

TEST(DrawingAndLayersScript, RunsWithItsTranscript)
{
    // The script reaches its drawing field through project and layout.
    QTemporaryFile probe;
    ASSERT_TRUE(probe.open());
    probe.write("import Tessark as T\nprint(hasattr(T.project, 'currentLayout') and hasattr(T.layout, 'drawing'))\n");
    probe.close();
    if (py({probe.fileName()}).out != QLatin1String("True\n"))
        GTEST_SKIP() << "project.currentLayout and layout.drawing are not bound yet";

    const QDir source(qEnvironmentVariable("KV_SOURCE_DIR"));
    const kvtest::ProcessResult result =
        py({QStringLiteral("--trace"), source.filePath(QStringLiteral("pyhost/tests/scripts/drawinglayers.py"))});
    ASSERT_TRUE(result.finished) << result.err.toStdString();
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
    const QStringList calls = result.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^slot ")));
    const QStringList problems = result.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^kvhost py: ")));
    EXPECT_EQ(problems, QStringList());
    // The script's path (in the run hook's call) depends on where the tree is checked out.
    const QString transcript = QStringLiteral("output:\n%1calls:\n%2\n")
                                   .arg(result.out, calls.join(QLatin1Char('\n')))
                                   .replace(source.absolutePath() + QLatin1Char('/'), QLatin1String("<source>/"));
    EXPECT_TRUE(kvtest::matchesGolden(transcript, QStringLiteral("pyhost/tests/golden/scripts/drawinglayers.txt")));
}
