#include "ownprocess.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace spicetest {

namespace {

const char kChildVariable[] = "KV_SPICESIM_TEST_CHILD";
constexpr int kChildTimeoutMs = 120000;

} // namespace

bool inOwnProcess()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("%1.%2").arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    if (qEnvironmentVariable(kChildVariable) == name)
        return true;

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildVariable), name);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    const bool finished = child.waitForFinished(kChildTimeoutMs);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_TRUE(finished) << "child process did not finish within " << kChildTimeoutMs << " ms\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matched nothing would also exit 0. The check is worded so
    // that its failure message holds no skip marker, which CTest would take
    // for a skipped test and so hide the failure.
    const bool ranOrSkipped = output.contains(QLatin1String("[       OK ] ")) || output.contains(QLatin1String("[  SKIPPED ] "));
    EXPECT_TRUE(ranOrSkipped) << output.toStdString();
    return false;
}

} // namespace spicetest
