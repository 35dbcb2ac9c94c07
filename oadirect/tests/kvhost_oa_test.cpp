// "kvhost oa" drives the plug-in as Korvane does, in a process of its own.
#include "kvhostprocess.h"
#include "testdirs.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using kvtest::runKvhost;

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

kvtest::ProcessResult oa(const QStringList& args)
{
    return runKvhost(QStringList{QStringLiteral("oa")} + args, 30000);
}

} // namespace

TEST(KvhostOa, ChecksThePluginAndPrintsInit)
{
    const kvtest::ProcessResult run = oa({QStringLiteral("--debug"), QStringLiteral("info")});
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_TRUE(run.out.startsWith(QLatin1String("oadirect native plugin init (no OA SDK)\n"))) << text(run.out);
    EXPECT_TRUE(run.out.contains(QLatin1String("OpenAccess Native Reader (oadirect)\r\n"))) << text(run.out);

    const kvtest::ProcessResult foreign = oa({QStringLiteral("--plugin"), QStringLiteral(KV_TEST_PLUGIN_DIR "/libkvtestplugin.so"), QStringLiteral("libs")});
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_TRUE(foreign.err.contains(QLatin1String("is no OpenAccess plug-in Korvane can use: identifier is"))) << text(foreign.err);
}

TEST(KvhostOa, RejectsBadUsage)
{
    EXPECT_EQ(oa({}).exitCode, 2);
    EXPECT_EQ(oa({QStringLiteral("nosuchsubcommand")}).exitCode, 2);
    EXPECT_EQ(oa({QStringLiteral("cells")}).exitCode, 2);
    EXPECT_EQ(oa({QStringLiteral("--home")}).exitCode, 2);
    EXPECT_EQ(oa({QStringLiteral("--home"), QStringLiteral("/no/such/dir"), QStringLiteral("libs")}).exitCode, 1);
    const kvtest::ProcessResult help = oa({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QLatin1String("views LIB CELL"))) << text(help.out);
}

TEST(KvhostOa, EvaluatesTclThroughThePlugin)
{
    const kvtest::ProcessResult run = oa({QStringLiteral("tcl"), QStringLiteral("expr 1+1")});
    EXPECT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_EQ(text(run.out), "2\n");
    const kvtest::ProcessResult bad = oa({QStringLiteral("tcl"), QStringLiteral("error oops")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(QLatin1String("Tcl error (code 1): oops"))) << text(bad.err);
}

TEST(KvhostOa, KeepsDefinitionsInTheHomeItIsGiven)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("libs/mylib"));
    makeLibrary(lib, {QStringLiteral("inv/layout/layout.oa"), QStringLiteral("inv/schematic/sch.oa"), QStringLiteral("my#2ecell/symbol/symbol.oa")});
    const QString home = scope.home();

    // Without --home every run starts empty.
    EXPECT_EQ(oa({QStringLiteral("define"), QStringLiteral("mylib"), lib}).exitCode, 0);
    EXPECT_EQ(text(oa({QStringLiteral("libs")}).out), "");

    const kvtest::ProcessResult define = oa({QStringLiteral("--home"), home, QStringLiteral("define"), QStringLiteral("mylib"), lib});
    ASSERT_EQ(define.exitCode, 0) << text(define.err);
    EXPECT_EQ(text(define.out), text(QStringLiteral("mylib\t%1\n").arg(lib)));
    EXPECT_EQ(text(readTextFile(home + QStringLiteral("/lib.defs"))),
              text(QStringLiteral("# OpenAccess library definitions (oadirect native plugin)\nDEFINE mylib %1\n").arg(lib)));
    EXPECT_EQ(text(oa({QStringLiteral("--home"), home, QStringLiteral("libs")}).out), "mylib\n");
    EXPECT_EQ(text(oa({QStringLiteral("--home"), home, QStringLiteral("cells"), QStringLiteral("mylib")}).out), "inv\nmy.cell\n");
    EXPECT_EQ(text(oa({QStringLiteral("--home"), home, QStringLiteral("views"), QStringLiteral("mylib"), QStringLiteral("inv")}).out),
              "layout\tmaskLayout\nschematic\tschematic\n");
    EXPECT_EQ(text(oa({QStringLiteral("--home"), home, QStringLiteral("components"), QStringLiteral("mylib")}).out), "my.cell\n");
    EXPECT_EQ(text(oa({QStringLiteral("--home"), home, QStringLiteral("path"), QStringLiteral("mylib")}).out), text(lib + QLatin1Char('\n')));
    EXPECT_EQ(oa({QStringLiteral("--home"), home, QStringLiteral("path"), QStringLiteral("nolib")}).exitCode, 1);

    const kvtest::ProcessResult notLib = oa({QStringLiteral("--home"), home, QStringLiteral("define"), QStringLiteral("x"), scope.path(QStringLiteral("libs"))});
    EXPECT_EQ(notLib.exitCode, 1);
    EXPECT_TRUE(notLib.err.contains(QLatin1String("not an OpenAccess library"))) << text(notLib.err);

    const kvtest::ProcessResult noTech = oa({QStringLiteral("--home"), home, QStringLiteral("layers"), QStringLiteral("mylib"), QStringLiteral("8")});
    EXPECT_EQ(noTech.exitCode, 1);
    EXPECT_TRUE(noTech.err.contains(QLatin1String("No tech.db in library"))) << text(noTech.err);
    EXPECT_EQ(oa({QStringLiteral("--home"), home, QStringLiteral("layers"), QStringLiteral("mylib"), QStringLiteral("many")}).exitCode, 1);

    EXPECT_EQ(oa({QStringLiteral("--home"), home, QStringLiteral("rmview"), QStringLiteral("mylib"), QStringLiteral("inv"), QStringLiteral("schematic")}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(lib + QStringLiteral("/inv/schematic")));
    EXPECT_EQ(oa({QStringLiteral("--home"), home, QStringLiteral("rmcell"), QStringLiteral("mylib"), QStringLiteral("..")}).exitCode, 0);
    EXPECT_TRUE(QFileInfo::exists(lib));
}

TEST(KvhostOa, RegistersAndRecognisesLibrariesGivenByRelativePaths)
{
    ScopedHome scope;
    makeLibrary(scope.work() + QStringLiteral("/here/lib1"), {QStringLiteral("c/layout/layout.oa")});
    kvtest::ProcessResult run = oa({QStringLiteral("--home"), scope.home(), QStringLiteral("islib"), QStringLiteral("here/lib1/c/layout/layout.oa")});
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_EQ(text(run.out), text(QStringLiteral("lib1\t%1/here/lib1\n").arg(scope.work())));
    run = oa({QStringLiteral("--home"), scope.home(), QStringLiteral("register"), QStringLiteral("here/lib2")});
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_EQ(text(oa({QStringLiteral("--home"), scope.home(), QStringLiteral("libs")}).out), "lib1\nlib2\n");
    EXPECT_TRUE(QFileInfo::exists(scope.work() + QStringLiteral("/here/lib2/.oalib")));
    run = oa({QStringLiteral("--home"), scope.home(), QStringLiteral("register"), QString()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("invalid library path"))) << text(run.err);
}
