#include "testplugins.h"

#include "kvhostprocess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using kvtest::runKvhost;

TEST(KvhostCli, HelpListsCommands)
{
    const kvtest::ProcessResult run = runKvhost({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QLatin1String("info PLUGIN"))) << run.out.toStdString();
    EXPECT_EQ(runKvhost({}).exitCode, 2);
    EXPECT_EQ(runKvhost({QStringLiteral("nosuchcommand")}).exitCode, 2);
    EXPECT_EQ(runKvhost({QStringLiteral("info")}).exitCode, 2);
}

TEST(KvhostCli, InfoPrintsIdentityOfAKorvanePlugin)
{
    const kvtest::ProcessResult run = runKvhost({QStringLiteral("info"), testPluginPath(QStringLiteral("kvtestplugin"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String("identifier: org.kvplugins.Korvane.kvTestIface/1.0\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String("class: kvTestPlugin\n")));
    EXPECT_TRUE(run.out.contains(QLatin1String("keys: kvTestPlugin\n")));
    EXPECT_TRUE(run.out.contains(QLatin1String("root object: kvTestPlugin, answers its identifier\n")));
    EXPECT_TRUE(run.out.contains(QLatin1String("signals: 4\n")));
}

TEST(KvhostCli, InfoFailsClearlyOnWhatIsNotAKorvanePlugin)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString textFile = dir.filePath(QStringLiteral("libtext.so"));
    {
        QFile f(textFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text");
    }
    const struct {
        const char* what;
        QString plugin;
        const char* message;
    } cases[] = {
        {"missing file", dir.filePath(QStringLiteral("libnone.so")), "kvhost: no plug-in file"},
        {"unknown name", QStringLiteral("nosuchplugin"), "kvhost: no plug-in file \"nosuchplugin\""},
        {"not a plug-in", textFile, "kvhost: not a Qt plug-in"},
        {"foreign identifier", testPluginPath(QStringLiteral("kvforeignplugin")), "kvhost: not a Korvane plug-in"},
    };
    for (const auto& c : cases) {
        const kvtest::ProcessResult run = runKvhost({QStringLiteral("info"), c.plugin});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.what;
    }
}
