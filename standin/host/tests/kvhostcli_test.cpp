/*
 * Runs the kvhost program through runKvhost and checks its exit code and what it writes to
 * standard output and standard error. The exit codes form the contract: 0 for success, 1 for a
 * plug-in that cannot be used, 2 for a wrong command line.
 */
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
    // No command, an unknown command and a command without its argument each count as a wrong
    // command line.
    EXPECT_EQ(runKvhost({}).exitCode, 2);
    EXPECT_EQ(runKvhost({QStringLiteral("nosuchcommand")}).exitCode, 2);
    EXPECT_EQ(runKvhost({QStringLiteral("info")}).exitCode, 2);
}

// Every command answers --help and -h with its usage on standard output and
// exit 0, also after a subcommand word; the commands are those "kvhost --help" lists.
TEST(KvhostCli, EveryCommandHasHelp)
{
    const kvtest::ProcessResult listing = runKvhost({QStringLiteral("--help")});
    const QString commandsHeading = QStringLiteral("\ncommands:\n");
    // ASSERT, because the offset is used below: a missing heading gives -1, and the text would
    // then be cut at the wrong place.
    const qsizetype start = listing.out.indexOf(commandsHeading);
    ASSERT_GE(start, 0) << listing.out.toStdString();
    QStringList listed;
    // The rest of the help text is read as commands, so the list has to come last in it. A line is
    // trimmed before its first word is taken, as leading blanks would make that word empty.
    for (const QString& line : listing.out.mid(start + commandsHeading.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        listed << line.trimmed().section(QLatin1Char(' '), 0, 0);
    // Known names guard against a listing that parses to nothing, with which the loop below would
    // pass without running a command.
    for (const char* command : {"deck", "info", "macro", "oa", "py", "sem", "spice"})
        EXPECT_TRUE(listed.contains(QLatin1String(command))) << command << " is not listed";

    for (const QString& command : listed) {
        const struct {
            const char* name;
            QStringList args;
        } rows[] = {
            {"--help", {command, QStringLiteral("--help")}},
            {"-h", {command, QStringLiteral("-h")}},
            {"--help after a subcommand word", {command, QStringLiteral("run"), QStringLiteral("--help")}},
        };
        // The word "run" goes to each command, also to one such as macro that has no such action,
        // so help must win over the check of the words before it.
        for (const auto& row : rows) {
            const kvtest::ProcessResult run = runKvhost(row.args);
            EXPECT_EQ(run.exitCode, 0) << row.args.join(QLatin1Char(' ')).toStdString() << ": " << run.err.toStdString();
            // The blank after the name keeps a longer command name from matching.
            EXPECT_TRUE(run.out.startsWith(QLatin1String("usage: kvhost ") + command + QLatin1Char(' ')))
                << row.name << ": " << run.out.toStdString();
            EXPECT_FALSE(run.err.contains(QLatin1String("usage:"))) << row.name << ": " << run.err.toStdString();
        }
    }
}

TEST(KvhostCli, InfoPrintsIdentityOfAKorvanePlugin)
{
    const kvtest::ProcessResult run = runKvhost({QStringLiteral("info"), testPluginPath(QStringLiteral("kvtestplugin"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String("identifier: org.kvplugins.Korvane.kvTestIface/1.0\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String("class: kvTestPlugin\n")));
    EXPECT_TRUE(run.out.contains(QLatin1String("keys: kvTestPlugin\n")));
    EXPECT_TRUE(run.out.contains(QLatin1String("root object: kvTestPlugin, answers its identifier\n")));
    // The four are textSignal, mixed, noArguments and askExists; a signal added to kvTestPlugin
    // changes this number.
    EXPECT_TRUE(run.out.contains(QLatin1String("signals: 4\n")));
}

TEST(KvhostCli, InfoFailsClearlyOnWhatIsNotAKorvanePlugin)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString textFile = dir.filePath(QStringLiteral("libtext.so"));
    {
        // The inner scope closes the file, so its text is on disk before the other process opens
        // it.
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
