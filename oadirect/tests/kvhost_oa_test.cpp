// "kvhost oa" drives the plug-in as Korvane does, in a process of its own.
#include "goldentext.h"
#include "kvhostprocess.h"
#include "shareddata.h"
#include "testdirs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using kvtest::runKvhost;

namespace {

// gtest prints a std::string as readable text when a check fails, and one compares by content with
// a plain literal.
std::string text(const QString& s)
{
    return s.toStdString();
}

// Puts the oa subcommand in front of the arguments. Each call is a separate run, so nothing passes
// from one call to the next except what is on disk, which is why the tests below hand the same
// --home to calls that must see each other's work.
kvtest::ProcessResult oa(const QStringList& args)
{
    return runKvhost(QStringList{QStringLiteral("oa")} + args, 30000);
}

} // namespace

// The plug-in is checked before it is used: the right one announces itself first, and one with
// another identifier is turned down before the subcommand runs.
TEST(KvhostOa, ChecksThePluginAndPrintsInit)
{
    const kvtest::ProcessResult run = oa({QStringLiteral("--debug"), QStringLiteral("info")});
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    // startsWith pins the order, since nothing may be printed before the init line. The banner is
    // only searched for, but its \r\n is part of what is expected.
    EXPECT_TRUE(run.out.startsWith(QLatin1String("oadirect native plugin init (no OA SDK)\n"))) << text(run.out);
    EXPECT_TRUE(run.out.contains(QLatin1String("OpenAccess Native Reader (oadirect)\r\n"))) << text(run.out);

    // KV_TEST_PLUGIN_DIR has to be a string literal, because it is joined to the file name at
    // compile time. libs is a valid subcommand, so the exit code 1 comes from the plug-in and not
    // from the usage.
    const kvtest::ProcessResult foreign = oa({QStringLiteral("--plugin"), QStringLiteral(KV_TEST_PLUGIN_DIR "/libkvtestplugin.so"), QStringLiteral("libs")});
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_TRUE(foreign.err.contains(QLatin1String("is no OpenAccess plug-in Korvane can use: identifier is"))) << text(foreign.err);
}

// Exit code 2 means the command line itself is wrong: no subcommand, an unknown one, a missing
// operand or an option without its value. Exit code 1 means that it was understood but could not
// be carried out.
TEST(KvhostOa, RejectsBadUsage)
{
    EXPECT_EQ(oa({}).exitCode, 2);
    EXPECT_EQ(oa({QStringLiteral("nosuchsubcommand")}).exitCode, 2);
    EXPECT_EQ(oa({QStringLiteral("cells")}).exitCode, 2);
    EXPECT_EQ(oa({QStringLiteral("--home")}).exitCode, 2);
    // The option has its value and the subcommand exists, so a missing home directory is a failure
    // of the run (1) and not of the usage (2).
    EXPECT_EQ(oa({QStringLiteral("--home"), QStringLiteral("/no/such/dir"), QStringLiteral("libs")}).exitCode, 1);
    const kvtest::ProcessResult help = oa({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QLatin1String("views LIB CELL"))) << text(help.out);
}

// A result goes to standard output with a newline added, a Tcl error goes to standard error with
// its code, and the exit code tells the two apart.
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
    // The cells differ in their views on purpose: inv has a layout and a schematic but no symbol,
    // my#2ecell has only a symbol. #2e is the on-disk spelling of a dot (hex 2e), so that cell is
    // listed as my.cell.
    makeLibrary(lib, {QStringLiteral("inv/layout/layout.oa"), QStringLiteral("inv/schematic/sch.oa"), QStringLiteral("my#2ecell/symbol/symbol.oa")});
    const QString home = scope.home();

    // Without --home every run starts empty.
    EXPECT_EQ(oa({QStringLiteral("define"), QStringLiteral("mylib"), lib}).exitCode, 0);
    // The define just before succeeded in its own run, yet this run lists nothing.
    EXPECT_EQ(text(oa({QStringLiteral("libs")}).out), "");

    const kvtest::ProcessResult define = oa({QStringLiteral("--home"), home, QStringLiteral("define"), QStringLiteral("mylib"), lib});
    ASSERT_EQ(define.exitCode, 0) << text(define.err);
    EXPECT_EQ(text(define.out), text(QStringLiteral("mylib\t%1\n").arg(lib)));
    // The whole file is compared, so the header line and the single DEFINE must be all that it
    // holds.
    EXPECT_EQ(text(readTextFile(home + QStringLiteral("/lib.defs"))),
              text(QStringLiteral("# OpenAccess library definitions (oadirect native plugin)\nDEFINE mylib %1\n").arg(lib)));
    EXPECT_EQ(text(oa({QStringLiteral("--home"), home, QStringLiteral("libs")}).out), "mylib\n");
    EXPECT_EQ(text(oa({QStringLiteral("--home"), home, QStringLiteral("cells"), QStringLiteral("mylib")}).out), "inv\nmy.cell\n");
    // The second column is the view type and not the directory name again: the layout view reports
    // maskLayout.
    EXPECT_EQ(text(oa({QStringLiteral("--home"), home, QStringLiteral("views"), QStringLiteral("mylib"), QStringLiteral("inv")}).out),
              "layout\tmaskLayout\nschematic\tschematic\n");
    // Only the cell with a symbol view counts as a component, so inv is left out.
    EXPECT_EQ(text(oa({QStringLiteral("--home"), home, QStringLiteral("components"), QStringLiteral("mylib")}).out), "my.cell\n");
    EXPECT_EQ(text(oa({QStringLiteral("--home"), home, QStringLiteral("path"), QStringLiteral("mylib")}).out), text(lib + QLatin1Char('\n')));
    EXPECT_EQ(oa({QStringLiteral("--home"), home, QStringLiteral("path"), QStringLiteral("nolib")}).exitCode, 1);

    // This directory exists and holds mylib, but it is not a library itself, so define must refuse
    // it instead of recording it.
    const kvtest::ProcessResult notLib = oa({QStringLiteral("--home"), home, QStringLiteral("define"), QStringLiteral("x"), scope.path(QStringLiteral("libs"))});
    EXPECT_EQ(notLib.exitCode, 1);
    EXPECT_TRUE(notLib.err.contains(QLatin1String("not an OpenAccess library"))) << text(notLib.err);

    // The library was made without a tech.db, so a well-formed layers call still fails, and the
    // message has to say why.
    const kvtest::ProcessResult noTech = oa({QStringLiteral("--home"), home, QStringLiteral("layers"), QStringLiteral("mylib"), QStringLiteral("8")});
    EXPECT_EQ(noTech.exitCode, 1);
    EXPECT_TRUE(noTech.err.contains(QLatin1String("No tech.db in library"))) << text(noTech.err);
    // A word where the number belongs gives 1, not the 2 of a usage error.
    EXPECT_EQ(oa({QStringLiteral("--home"), home, QStringLiteral("layers"), QStringLiteral("mylib"), QStringLiteral("many")}).exitCode, 1);

    EXPECT_EQ(oa({QStringLiteral("--home"), home, QStringLiteral("rmview"), QStringLiteral("mylib"), QStringLiteral("inv"), QStringLiteral("schematic")}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(lib + QStringLiteral("/inv/schematic")));
    // Joined to the library path, .. would name the directory that holds the library. The call
    // still ends with 0, so only the check that the library exists shows that nothing was deleted.
    EXPECT_EQ(oa({QStringLiteral("--home"), home, QStringLiteral("rmcell"), QStringLiteral("mylib"), QStringLiteral("..")}).exitCode, 0);
    EXPECT_TRUE(QFileInfo::exists(lib));
}

// Relative arguments are resolved against scope.work(), as the absolute path expected from islib
// shows.
TEST(KvhostOa, RegistersAndRecognisesLibrariesGivenByRelativePaths)
{
    ScopedHome scope;
    makeLibrary(scope.work() + QStringLiteral("/here/lib1"), {QStringLiteral("c/layout/layout.oa")});
    // The argument is a file three levels below the library. islib has to climb from layout.oa
    // past the view and the cell to lib1, and print that name with its absolute path.
    kvtest::ProcessResult run = oa({QStringLiteral("--home"), scope.home(), QStringLiteral("islib"), QStringLiteral("here/lib1/c/layout/layout.oa")});
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_EQ(text(run.out), text(QStringLiteral("lib1\t%1/here/lib1\n").arg(scope.work())));
    run = oa({QStringLiteral("--home"), scope.home(), QStringLiteral("register"), QStringLiteral("here/lib2")});
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    // lib1 was never registered here, so its presence in the list shows that islib defined it as
    // well as recognising it.
    EXPECT_EQ(text(oa({QStringLiteral("--home"), scope.home(), QStringLiteral("libs")}).out), "lib1\nlib2\n");
    // Nothing made lib2 beforehand: register creates the directory together with its .oalib
    // marker.
    EXPECT_TRUE(QFileInfo::exists(scope.work() + QStringLiteral("/here/lib2/.oalib")));
    run = oa({QStringLiteral("--home"), scope.home(), QStringLiteral("register"), QString()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("invalid library path"))) << text(run.err);
}

TEST(KvhostOa, OpensNetlistsCopiesSchematicsAndLoadsComponents)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ScopedHome scope;
    const QString home = scope.home();
    // Every call in this test goes through the same home, so the definitions made by define and
    // register stay visible to the later runs.
    auto run = [&](QStringList args) {
        return oa(QStringList{QStringLiteral("--home"), home} + args);
    };
    ASSERT_EQ(run({QStringLiteral("define"), QStringLiteral("ee477"), corpus + QStringLiteral("/micahsee-ee477")}).exitCode, 0);
    const kvtest::ProcessResult schematic = run({QStringLiteral("--debug"), QStringLiteral("open"), QStringLiteral("ee477"),
                                                 QStringLiteral("NOT_1X"), QStringLiteral("schematic")});
    ASSERT_EQ(schematic.exitCode, 0) << text(schematic.err);
    EXPECT_TRUE(schematic.out.contains(QLatin1String("addPlacement(\"pmos1v\", \"gpdk045.oa\", (40,60), \"\")\n"))) << text(schematic.out);
    EXPECT_TRUE(schematic.out.contains(QLatin1String("oadirect schematic opened ee477/NOT_1X/schematic\n")));
    EXPECT_FALSE(schematic.out.contains(QLatin1String("reportError")));

    const kvtest::ProcessResult netlist = run({QStringLiteral("netlist"), QStringLiteral("ee477"), QStringLiteral("NOT_1X"), QStringLiteral("schematic")});
    EXPECT_TRUE(netlist.out.startsWith(QLatin1String("netlistAddNode(\""))) << text(netlist.out);
    // The two lists pair up by position: B is on node 2, D on 3, S on 2 and G on 4, so B and S
    // share a node.
    EXPECT_TRUE(netlist.out.contains(QLatin1String("netlistAddDevice(\"PM0\", \"pmos1v\", [\"B\", \"D\", \"S\", \"G\"], [2, 3, 2, 4], [], [])\n"))) << text(netlist.out);
    const kvtest::ProcessResult component = run({QStringLiteral("component"), QStringLiteral("ee477"), QStringLiteral("NOT_1X")});
    EXPECT_TRUE(component.out.contains(QLatin1String("compPort((130,-10), \"In\", \"digitalIn\")\n"))) << text(component.out);
    EXPECT_TRUE(component.out.contains(QLatin1String("compData(\"@(170;40;10;;4)$devicename\\n\", 4)\n")));

    // A copy into a new library reads as the original, but for what the save
    // calls cannot carry: cell data, and heights of texts without one.
    ASSERT_EQ(run({QStringLiteral("register"), scope.path(QStringLiteral("copies"))}).exitCode, 0);
    const kvtest::ProcessResult copy = run({QStringLiteral("copy"), QStringLiteral("ee477"), QStringLiteral("NOT_1X"),
                                            QStringLiteral("schematic"), QStringLiteral("copies")});
    ASSERT_EQ(copy.exitCode, 0) << text(copy.err);
    // The output holds the source view first and then the copy under this heading. Splitting at it
    // must give exactly two parts; any other count would mean the heading is missing or repeated.
    const QStringList halves = copy.out.split(QStringLiteral("-- copies/NOT_1X/schematic\n"));
    ASSERT_EQ(halves.size(), 2) << text(copy.out);
    QString original = halves[0];
    // The dot does not match a newline, so the greedy .* stays within one call's line and cannot
    // swallow the calls after it.
    original.remove(QRegularExpression(QStringLiteral("addCellData\\(.*\\)\n")));
    // A text saved with height 0 reads back as 12, so a line ending in ", 0)" is turned into one
    // ending in ", 12)" before the comparison.
    original.replace(QRegularExpression(QStringLiteral("(addText\\(.*), 0\\)\n")), QStringLiteral("\\1, 12)\n"));
    EXPECT_EQ(text(halves[1]), text(original));
}

// The demo's schematic half: a symbol and a schematic placing it saved
// through the save calls, opened again, the netlist and the component.
TEST(KvhostOa, DemoSavesASchematicWithItsSymbolAndOpensThem)
{
    ScopedHome scope;
    const QString home = scope.home();
    const kvtest::ProcessResult demo =
        runKvhost({QStringLiteral("oa"), QStringLiteral("--home"), home, QStringLiteral("demo")}, 60000);
    ASSERT_EQ(demo.exitCode, 0) << text(demo.err);
    // Only the output from this heading to the end is compared with the golden file. indexOf gives
    // -1 when the heading is missing, and the assertion stops the test before that reaches mid().
    const qsizetype start = demo.out.indexOf(QLatin1String("== save inv/symbol and buf/schematic through the save calls\n"));
    ASSERT_GE(start, 0) << text(demo.out);
    EXPECT_TRUE(kvtest::matchesGolden(demo.out.mid(start), QStringLiteral("oadirect/tests/golden/schematic/demo.txt")));

    // Given the library, the demo opens the symbol and the schematic too.
    const kvtest::ProcessResult given =
        runKvhost({QStringLiteral("oa"), QStringLiteral("--home"), home, QStringLiteral("demo"), home + QStringLiteral("/demolib")}, 60000);
    ASSERT_EQ(given.exitCode, 0) << text(given.err);
    // Each string includes the start of the first call after the heading, so a heading followed by
    // nothing would not pass.
    for (const char* heading : {"== open demolib/inv/symbol\naddPort((0,20), \"A\")\n", "== open demolib/buf/schematic\naddPlacement("})
        EXPECT_TRUE(given.out.contains(QLatin1String(heading))) << heading;
}
