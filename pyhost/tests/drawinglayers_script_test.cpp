// The drawing-field user's script, run through kvhost like the scripts of
// scripts/ and with a transcript of the same form. It reaches its drawing field
// through project.currentLayout and layout.drawing, so it waits in
// scripts/afterlayout/ and is skipped until those members are bound; then it
// belongs in scripts/ with the others.
#include "goldentext.h"
#include "kvhostprocess.h"
#include "qtprinters.h"
#include "shareddata.h"

#include <gtest/gtest.h>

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
    QTemporaryFile probe;
    ASSERT_TRUE(probe.open());
    probe.write("import Tessark as T\nprint(hasattr(T.project, 'currentLayout') and hasattr(T.layout, 'drawing'))\n");
    probe.close();
    if (py({probe.fileName()}).out != QLatin1String("True\n"))
        GTEST_SKIP() << "project.currentLayout and layout.drawing are not bound yet";

    const QString path = kvtest::sourceDir() + QStringLiteral("/pyhost/tests/scripts/afterlayout/drawinglayers.py");
    const kvtest::ProcessResult run = py({QStringLiteral("--trace"), path});
    ASSERT_TRUE(run.finished);
    const QStringList calls = run.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^slot ")));
    const QString transcript = run.out + QStringLiteral("--- slots\n") +
                               calls.join(QLatin1Char('\n')).replace(path, QStringLiteral("drawinglayers.py")) +
                               QStringLiteral("\n--- exit %1\n").arg(run.exitCode);
    EXPECT_TRUE(kvtest::matchesGolden(transcript, QStringLiteral("pyhost/tests/golden/scripts/drawinglayers.txt")));
}
