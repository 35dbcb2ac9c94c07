// "kvhost oa demo", and kvhost's open, dump and copy of layouts with the
// native plug-in, each run a process of its own as Korvane would be.
#include "goldentext.h"
#include "kvhostprocess.h"
#include "testdirs.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// Each call starts a new process, so what one command leaves for the next has to be in the home
// directory they share.
kvtest::ProcessResult oa(const QString& home, const QStringList& args)
{
    return kvtest::runKvhost(QStringList{QStringLiteral("oa"), QStringLiteral("--home"), home} + args, 60000);
}

// The lines of `out` after the heading line `from` up to the next heading.
QString section(const QString& out, const QString& from)
{
    // The newline belongs to the match, so a heading that merely begins with `from` is not taken.
    const qsizetype start = out.indexOf(QStringLiteral("== ") + from + QLatin1Char('\n'));
    if (start < 0)
        return {};
    const qsizetype body = out.indexOf(QLatin1Char('\n'), start) + 1;
    const qsizetype end = out.indexOf(QStringLiteral("\n== "), body);
    // The added 1 keeps the newline of the last line. In "== a\nx\n== b\n" the body starts at 5
    // and the next heading's newline is at 6, so two characters, "x\n", are returned. The last
    // section runs to the end of the output.
    return out.mid(body, end < 0 ? -1 : end + 1 - body);
}

} // namespace

// The steps build on each other in one home: the demo saves demolib, which is then opened, dumped,
// copied to a second library and given to the demo again. An ASSERT guards the steps whose output
// later checks take apart.
TEST(KvhostOaLayout, DemoSavesAHierarchyOpensAndDumpsIt)
{
    ScopedHome scope;
    const QString home = scope.home();
    const kvtest::ProcessResult demo = oa(home, {QStringLiteral("demo")});
    ASSERT_EQ(demo.exitCode, 0) << text(demo.err);
    const QString opened = section(demo.out, QStringLiteral("open demolib/top/layout"));
    // The scratch home has a path of its own, so it is replaced before the comparison. The
    // replacement edits a copy, as `opened` is const.
    EXPECT_TRUE(kvtest::matchesGolden(QString(opened).replace(home, QStringLiteral("<home>")),
                                      QStringLiteral("oadirect/tests/golden/layout/demo.txt")));
    EXPECT_EQ(text(section(demo.out, QStringLiteral("save contact, inv and top through the save calls"))),
              "demolib/contact/layout\tmaskLayout\ndemolib/inv/layout\tmaskLayout\ndemolib/top/layout\tmaskLayout\n");
    const QString dump = section(demo.out, QStringLiteral("dump demolib/inv/layout"));
    EXPECT_TRUE(dump.contains(QLatin1String("Shape : 11 shapes"))) << text(dump.left(400));
    EXPECT_TRUE(dump.contains(QLatin1String("pin 4 \"VSS\" term 4 \"VSS\""))) << "pins";
    for (const char* data : {"/demolib/top/data.dm", "/demolib/inv/data.dm"})
        EXPECT_TRUE(QFileInfo::exists(home + QLatin1String(data))) << data << ": Korvane's texts beside the views";

    // The library stays in the home it was given: open, dump and copy it.
    const kvtest::ProcessResult inv = oa(home, {QStringLiteral("open"), QStringLiteral("demolib"), QStringLiteral("inv"),
                                                QStringLiteral("layout")});
    ASSERT_EQ(inv.exitCode, 0) << text(inv.err);
    EXPECT_TRUE(inv.out.endsWith(QLatin1String("endCell()\nsetCurrentCell(\"inv\")\n"))) << text(inv.out);
    const kvtest::ProcessResult top = oa(home, {QStringLiteral("dump"), QStringLiteral("demolib"), QStringLiteral("top"),
                                                         QStringLiteral("layout")});
    EXPECT_TRUE(top.out.contains(QLatin1String("inst TAPS at 0,3000 () to demolib/contact/layout array cols=4 rows=2"))) << text(top.out);
    // Without a view, dump takes the layout; a view that is not there is an error, not silence.
    const kvtest::ProcessResult noView = oa(home, {QStringLiteral("dump"), QStringLiteral("demolib"), QStringLiteral("top")});
    EXPECT_EQ(noView.exitCode, 0) << text(noView.err);
    // Compared inside EXPECT_TRUE so that a failure prints the first 200 characters and not two
    // whole dumps.
    EXPECT_TRUE(noView.out == top.out) << "not the layout's dump: " << text(noView.out.left(200));
    const kvtest::ProcessResult noSchematic = oa(home, {QStringLiteral("dump"), QStringLiteral("demolib"), QStringLiteral("top"),
                                                        QStringLiteral("schematic")});
    EXPECT_EQ(noSchematic.exitCode, 1);
    EXPECT_TRUE(noSchematic.err.contains(QLatin1String("kvhost: nothing to dump for demolib/top/schematic\n")))
        << text(noSchematic.err);

    // The target library has to be registered before the copy can name it.
    ASSERT_EQ(oa(home, {QStringLiteral("register"), home + QStringLiteral("/copylib")}).exitCode, 0);
    const kvtest::ProcessResult copy = oa(home, {QStringLiteral("copy"), QStringLiteral("demolib"), QStringLiteral("top"),
                                                 QStringLiteral("layout"), QStringLiteral("copylib")});
    ASSERT_EQ(copy.exitCode, 0) << text(copy.err);
    // The output holds two readings: the source's before this line and the copy's after it.
    const qsizetype split = copy.out.indexOf(QLatin1String("-- copylib/top/layout\n"));
    // Greater than 0 rules out a missing marker, which gives -1, and also an empty first reading.
    ASSERT_GT(split, 0) << text(copy.out);
    // The copy's top cell places demolib's cells, named after demolib.
    QString reopened = copy.out.mid(split + int(qstrlen("-- copylib/top/layout\n")));
    // Turns the names that must differ back into the source's: the "~demolib" ending of the placed
    // cells, the library given to addCellNumData, and the library's name with its path. Whatever
    // else differs is then a loss or change made by saving, and the comparison below shows it.
    reopened.replace(QStringLiteral("~demolib\""), QStringLiteral("\""))
        .replace(QStringLiteral("addCellNumData(1, \"copylib\")"), QStringLiteral("addCellNumData(1, \"demolib\")"))
        .replace(QStringLiteral("copylib (") + home + QStringLiteral("/copylib"),
                 QStringLiteral("demolib (") + home + QStringLiteral("/demolib"));
    EXPECT_EQ(text(reopened), text(copy.out.left(split))) << "what was read, saved again, reads the same";

    // Given a library, the demo opens its views and dumps the first.
    const kvtest::ProcessResult given = oa(home, {QStringLiteral("demo"), home + QStringLiteral("/demolib")});
    ASSERT_EQ(given.exitCode, 0) << text(given.err);
    // All three views must have an open section, but only contact, the first, is looked for among
    // the dumps.
    for (const char* heading : {"open demolib/contact/layout", "open demolib/inv/layout", "open demolib/top/layout",
                                "dump demolib/contact/layout"})
        EXPECT_FALSE(section(given.out, QString::fromLatin1(heading)).isEmpty()) << heading;
    // A directory that does not exist must end in an error, not in a demo of nothing.
    EXPECT_EQ(oa(home, {QStringLiteral("demo"), home + QStringLiteral("/nolib")}).exitCode, 1);
}
