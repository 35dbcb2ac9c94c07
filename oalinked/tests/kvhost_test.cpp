// kvhost oa driving the linked plug-in, as for the native one.
#include "kvhostprocess.h"
#include "shareddata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each check runs kvhost on a command and compares what it prints and the exit code it returns.
// The fixture lays out a small library in a temporary directory, then defines it as mylib in a
// home folder beside it. Later calls of oa() name the same home, so they find that definition
// again although each call is a separate run. A kit failure is provoked through an environment
// variable handed to a single run. The last test defines a library of the corpus in the same home
// and reads real cells from it.
class KvhostLinked : public ::testing::Test {
protected:
    KvhostLinked()
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("home"));
        // The files stay empty; their paths alone give the library its shape of library/cell/view.
        // inv gets a layout and a symbol, buf just a layout, and the listings expected below
        // depend on that difference.
        for (const char* file : {"mylib/.oalib", "mylib/inv/layout/layout.oa", "mylib/inv/symbol/symbol.oa", "mylib/buf/layout/layout.oa"}) {
            // QFile::open creates no directories, so the folder of each file has to exist first.
            root.mkpath(QFileInfo(dir.filePath(QString::fromLatin1(file))).absolutePath());
            QFile f(dir.filePath(QString::fromLatin1(file)));
            // EXPECT and not ASSERT: a fatal assertion returns from the function, which a
            // constructor does not allow.
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        lib = dir.filePath(QStringLiteral("mylib"));
        // Has to come after lib is set, since the path is an argument of the command.
        EXPECT_EQ(oa({QStringLiteral("define"), QStringLiteral("mylib"), lib}).exitCode, 0);
    }

    // Puts the plug-in and the home in front of args, so a test writes just the command itself.
    // failNext has the form "function=message", as in "oaLib::getCells=disk error"; left empty,
    // the run gets no failure.
    kvtest::ProcessResult oa(const QStringList& args, const QString& failNext = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child starts from the environment of the test run; a value inherited from there
        // would fail a command that is expected to succeed.
        environment.remove(QStringLiteral("OAKIT_FAIL_NEXT"));
        if (!failNext.isEmpty())
            environment.insert(QStringLiteral("OAKIT_FAIL_NEXT"), failNext);
        return kvtest::runKvhost(QStringList{QStringLiteral("oa"), QStringLiteral("--plugin"), QStringLiteral("oalinked"),
                                             QStringLiteral("--home"), dir.filePath(QStringLiteral("home"))}
                                     + args,
                                 60000, environment);
    }

    QTemporaryDir dir;
    QString lib;
};

} // namespace

TEST_F(KvhostLinked, BrowsesLibrariesWithTheSameCommands)
{
    EXPECT_EQ(oa({QStringLiteral("libs")}).out, QStringLiteral("mylib\n"));
    EXPECT_EQ(oa({QStringLiteral("path"), QStringLiteral("mylib")}).out, lib + QLatin1Char('\n'));
    // The constructor makes inv before buf, yet buf is listed first: the expected order is not
    // that of creation.
    EXPECT_EQ(oa({QStringLiteral("cells"), QStringLiteral("mylib")}).out, QStringLiteral("buf\ninv\n"));
    EXPECT_EQ(oa({QStringLiteral("views"), QStringLiteral("mylib"), QStringLiteral("inv")}).out,
              QStringLiteral("layout\tmaskLayout\nsymbol\tschematicSymbol\n"));
    // buf has no symbol view and does not appear among the components.
    EXPECT_EQ(oa({QStringLiteral("components"), QStringLiteral("mylib")}).out, QStringLiteral("inv\n"));
    const kvtest::ProcessResult info = oa({QStringLiteral("info")});
    EXPECT_TRUE(info.out.startsWith(QLatin1String("OpenAccess Version:\r\n"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QLatin1String("lib.defs file:\t") + dir.filePath(QStringLiteral("home/lib.defs"))));
}

TEST_F(KvhostLinked, PrintsTheKitsFailures)
{
    // A kit failure in a listing is printed on standard output, with a space before the line end,
    // and leaves the exit code at 0, so the code alone does not tell that it failed.
    const kvtest::ProcessResult cells = oa({QStringLiteral("cells"), QStringLiteral("mylib")}, QStringLiteral("oaLib::getCells=disk error"));
    EXPECT_EQ(cells.out, QStringLiteral("ERROR (getCells): disk error \n"));
    EXPECT_EQ(cells.exitCode, 0);
    const kvtest::ProcessResult rm =
        oa({QStringLiteral("rmview"), QStringLiteral("mylib"), QStringLiteral("inv"), QStringLiteral("symbol")},
           QStringLiteral("oaCellView::destroy=locked"));
    EXPECT_EQ(rm.out, QStringLiteral("ERROR (removeView): locked \n"));
    // The refused removal must leave the view's file in place.
    EXPECT_TRUE(QFile::exists(lib + QStringLiteral("/inv/symbol/symbol.oa")));
}

TEST_F(KvhostLinked, RunsTclWithTheKitsCommands)
{
    EXPECT_EQ(oa({QStringLiteral("tcl"), QStringLiteral("package present oa")}).out, QStringLiteral("2.2\n"));
    EXPECT_EQ(oa({QStringLiteral("tcl"), QStringLiteral("oa::getName [oa::LibFind mylib]")}).out, QStringLiteral("mylib\n"));
    // Unlike the listings, a kit exception inside Tcl ends with exit code 1: the kit's message
    // goes to standard output, the Tcl error to standard error.
    const kvtest::ProcessResult thrown =
        oa({QStringLiteral("tcl"), QStringLiteral("oa::DesignOpen mylib inv layout")}, QStringLiteral("oaDesign::open=kit broke"));
    EXPECT_EQ(thrown.out, QStringLiteral("OpenAccess Exception: kit broke\n"));
    EXPECT_EQ(thrown.exitCode, 1);
    EXPECT_TRUE(thrown.err.contains(QLatin1String("Tcl error (code -1)"))) << thrown.err.toStdString();

    // Nothing is injected here; the failure comes from asking for an instance that the empty
    // layout does not have.
    const kvtest::ProcessResult inst =
        oa({QStringLiteral("inst"), QStringLiteral("mylib"), QStringLiteral("inv"), QStringLiteral("layout"), QStringLiteral("I1")});
    EXPECT_EQ(inst.exitCode, 1);
    EXPECT_TRUE(inst.err.contains(QLatin1String("no instance I1 in mylib/inv/layout"))) << inst.err.toStdString();
}

TEST_F(KvhostLinked, ReadsSchematicsNetlistsAndComponents)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    // Fatal, because every read up to the last check needs ee477 to be defined.
    ASSERT_EQ(oa({QStringLiteral("define"), QStringLiteral("ee477"), corpus + QStringLiteral("/micahsee-ee477")}).exitCode, 0);
    const kvtest::ProcessResult schematic =
        oa({QStringLiteral("schematic"), QStringLiteral("ee477"), QStringLiteral("NOT_1X"), QStringLiteral("schematic")});
    EXPECT_TRUE(schematic.out.startsWith(QLatin1String("addCellNumData(1, \"ee477\")\n"))) << schematic.out.toStdString();
    EXPECT_TRUE(schematic.out.contains(QLatin1String("addPlacement(\"pmos1v\", \"gpdk045.oa\", (40,60), \"\")\n")));
    EXPECT_TRUE(schematic.out.contains(QLatin1String("netType(\"Out\", \"digitalOut\")\n")));
    const kvtest::ProcessResult netlist =
        oa({QStringLiteral("netlist"), QStringLiteral("ee477"), QStringLiteral("NOT_1X"), QStringLiteral("schematic")});
    EXPECT_TRUE(netlist.out.contains(QLatin1String("netlistAddNode(\"In\", 4, true)\n"))) << netlist.out.toStdString();
    // Terminals and nodes are parallel lists: B is on node 2, D on 3, S on 2 and G on 4. Node 4 is
    // the net "In" of the check above, so the gate hangs on the input.
    EXPECT_TRUE(netlist.out.contains(QLatin1String("netlistAddDevice(\"PM0\", \"pmos1v\", [\"B\", \"D\", \"S\", \"G\"], [2, 3, 2, 4], [], [])\n")));
    const kvtest::ProcessResult component = oa({QStringLiteral("component"), QStringLiteral("ee477"), QStringLiteral("NOT_1X")});
    // The expected line holds a backslash and an n as two characters, since a line break inside a
    // string argument is printed escaped.
    EXPECT_TRUE(component.out.contains(QLatin1String("compData(\"@(170;40;10;;4)$devicename\\n\", 4)\n"))) << component.out.toStdString();
    EXPECT_TRUE(component.out.contains(QLatin1String("compPort((270,-10), \"Out\", \"digitalOut\")\n")));
    EXPECT_TRUE(component.out.endsWith(QLatin1String("compOffset((278,30))\n")));
    EXPECT_EQ(oa({QStringLiteral("component"), QStringLiteral("nolib"), QStringLiteral("inv")}).out,
              QStringLiteral("ERROR (loadComponent): e \n"));
}
