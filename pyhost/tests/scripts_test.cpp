// Scripts as users write them, each run through kvhost against the recording
// table and kept with its transcript: what it printed, every slot it called in
// order, and its exit code. A script in scripts/NAME.py has its transcript in
// golden/scripts/NAME.txt.
#include "goldentext.h"
#include "kvhostprocess.h"
#include "qtprinters.h"
#include "shareddata.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

namespace {

QStringList scriptNames()
{
    QStringList names;
    const QDir scripts(kvtest::sourceDir() + QStringLiteral("/pyhost/tests/scripts"));
    for (const QString& file : scripts.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name))
        names << file.chopped(3);
    return names;
}

class UserScript : public ::testing::TestWithParam<QString> {};

} // namespace

TEST_P(UserScript, RunsWithItsTranscript)
{
    const QString path = kvtest::sourceDir() + QStringLiteral("/pyhost/tests/scripts/") + GetParam() + QStringLiteral(".py");
    const kvtest::ProcessResult run = kvtest::runKvhost({QStringLiteral("py"), QStringLiteral("run"), QStringLiteral("--trace"), path}, 60000);
    ASSERT_TRUE(run.finished);
    const QStringList calls = run.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^slot ")));
    QString transcript = run.out;
    if (!transcript.isEmpty() && !transcript.endsWith(QLatin1Char('\n')))
        transcript += QLatin1Char('\n');
    transcript += QStringLiteral("--- slots\n") + calls.join(QLatin1Char('\n')).replace(path, GetParam() + QStringLiteral(".py")) +
                  QStringLiteral("\n--- exit %1\n").arg(run.exitCode);
    EXPECT_TRUE(kvtest::matchesGolden(transcript, QStringLiteral("pyhost/tests/golden/scripts/%1.txt").arg(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(EveryScript, UserScript, ::testing::ValuesIn(scriptNames()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });
