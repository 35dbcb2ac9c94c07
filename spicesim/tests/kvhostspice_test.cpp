// kvhost spice run: the command line a person uses to try the plug-in.
#include "kvhostprocess.h"
#include "spicefixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using kvtest::runKvhost;

namespace {

// Writes a netlist into `dir` and returns its path.
QString writeNetlist(const QTemporaryDir& dir, const char* name, const char* text)
{
    // The directories in `name` must already exist. The file is closed when this function returns,
    // so kvhost finds the whole text when it starts.
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// The values printed for `name`, in order.
QList<double> printedValues(const QString& out, const QString& name)
{
    QList<double> values;
    // The name is escaped because one like "v(2)" holds characters that mean something in a
    // pattern. A complex value is printed as a pair with a space in it, so its line does not match
    // and only real values are collected.
    const QRegularExpression line(QStringLiteral("^%1\\[(\\d+)\\] = (\\S+)$").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator it = line.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The printed index must equal the number of values read so far, which catches a skipped,
        // repeated or reordered point.
        EXPECT_EQ(match.captured(1).toInt(), values.size());
        values << match.captured(2).toDouble();
    }
    return values;
}

} // namespace

TEST(KvhostSpice, RunsDefaultRcCircuit)
{
    // No netlist is named, so kvhost runs its built-in circuit. Each name after "--vector" asks
    // for one vector's values.
    const kvtest::ProcessResult result = runKvhost({QStringLiteral("spice"), QStringLiteral("run"),
                                                   QStringLiteral("--vector"), QStringLiteral("time"), QStringLiteral("out")});
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith(QLatin1String("current plot: tran1\nplot tran1: "))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QRegularExpression(QStringLiteral("^plot const: .*\\bpi\\b"), QRegularExpression::MultilineOption)));
    EXPECT_TRUE(result.out.contains(QLatin1String("\nvector time: time, scale, ")));
    EXPECT_TRUE(result.out.contains(QLatin1String("\nvector out: voltage, ")));
    const QList<double> time = printedValues(result.out, QStringLiteral("time"));
    const QList<double> out = printedValues(result.out, QStringLiteral("out"));
    // The size checks come first because last() needs a list that is not empty, and the two lists
    // are compared point for point in length.
    ASSERT_GT(time.size(), 10);
    ASSERT_EQ(out.size(), time.size());
    EXPECT_NEAR(time.last(), 5e-3, 1e-9);
    // The output charges towards 1 V with a time constant of 1 ms, so after 5 ms it is 1 -
    // exp(-5), about 0.993.
    EXPECT_NEAR(out.last(), 1.0 - std::exp(-5.0), 0.01);
    // Korvane's status callback, printed by kvhost, ends with the finished run.
    EXPECT_TRUE(result.err.contains(QLatin1String("status: (none) 100%"))) << result.err.toStdString();
}

TEST(KvhostSpice, PrintsComplexValuesOfNetlistFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString netlist = writeNetlist(dir, "ac.cir", spicetest::kRcAcSweep);
    const kvtest::ProcessResult result =
        runKvhost({QStringLiteral("spice"), QStringLiteral("run"), netlist, QStringLiteral("--vector"), QStringLiteral("out"),
                   QStringLiteral("--timeout"), QStringLiteral("30000")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith(QLatin1String("current plot: ac1\n")));
    EXPECT_TRUE(result.out.contains(QLatin1String("\nvector out: voltage, complex, 61 points\n")));
    // The first point lies far below the filter's corner frequency: the real part is just under 1
    // and the small negative imaginary part is the beginning of the phase lag.
    EXPECT_TRUE(result.out.contains(QRegularExpression(QStringLiteral("^out\\[0\\] = \\(0\\.99\\d+, -0\\.00\\d+\\)$"),
                                                       QRegularExpression::MultilineOption)))
        << result.out.toStdString();
}

TEST(KvhostSpice, RelativeIncludesNameFilesBesideNetlist)
{
    // As for the batch simulator, whatever the working directory is.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("deck/models")));
    writeNetlist(dir, "deck/models/load.inc", "* load\nr2 2 0 1k\n");
    // The include path is relative to deck/, which is not the directory kvhost is started in. If
    // the file were not found, r2 would be missing and the run could not give the divider's value.
    const QString netlist = writeNetlist(dir, "deck/divider.cir",
                                         "divider\nv1 1 0 1\nr1 1 2 1k\n.include models/load.inc\n"
                                         ".control\nop\n.endc\n.end\n");
    const kvtest::ProcessResult result = runKvhost({QStringLiteral("spice"), QStringLiteral("run"), netlist,
                                                   QStringLiteral("--vector"), QStringLiteral("v(2)")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Two equal resistors halve the 1 V source, so the operating point is one value, 0.5. Without
    // r2 no current would flow through r1 and node 2 would sit at 1 V.
    EXPECT_EQ(printedValues(result.out, QStringLiteral("v(2)")), QList<double>{0.5}) << result.out.toStdString();
}

TEST(KvhostSpice, ReportsFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The netlists are written while this table is built, so they all exist before the first run,
    // and `dir` has to outlive the loop. The unknown vector case names no netlist: the built-in
    // circuit runs well and only the lookup of the vector fails.
    const struct {
        const char* what;
        QStringList args;
        int exitCode;
        const char* message; // on standard error
    } cases[] = {
        {"broken netlist", {writeNetlist(dir, "bad.cir", "bad\nr1 a 0 1k\nx1 a b nosuch\n.tran 1u 1m\n.end\n")}, 1,
         "kvhost: Error: unknown subckt: x1 a b nosuch"},
        {"missing netlist", {dir.filePath(QStringLiteral("missing.cir"))}, 1, "kvhost: cannot read netlist"},
        {"time-out", {writeNetlist(dir, "long.cir", spicetest::kLongTransient), QStringLiteral("--timeout"), QStringLiteral("100")},
         1, "kvhost: ngspice simulation timed out"},
        {"unknown vector", {QStringLiteral("--vector"), QStringLiteral("nosuch")}, 1, "kvhost: no vector \"nosuch\""},
        {"netlist that includes itself", {writeNetlist(dir, "self.cir", "self\nv1 1 0 1\n.include self.cir\n.op\n.end\n")}, 1,
         "kvhost: include cycle: "},
        {"include of a device", {writeNetlist(dir, "zero.cir", "zero\n.include /dev/zero\n.op\n.end\n")}, 1,
         "kvhost: included file is not a regular file: /dev/zero"},
    };
    // Exit code 1 stands for a run that failed, as against 2 for a command line that is refused.
    // The message only has to occur somewhere in the error output, since status lines are printed
    // there as well.
    for (const auto& c : cases) {
        const kvtest::ProcessResult result = runKvhost(QStringList{QStringLiteral("spice"), QStringLiteral("run")} + c.args);
        ASSERT_TRUE(result.finished) << c.what;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_TRUE(result.err.contains(QLatin1String(c.message))) << c.what << ": " << result.err.toStdString();
    }
}

TEST(KvhostSpice, RejectsBadArguments)
{
    // These arguments are refused before any file matters, so a.cir and b.cir need not exist. An
    // option's name does not count as the value of the option before it: "--vector --log" is a
    // vector without a name.
    const struct {
        const char* what;
        QStringList args;
        const char* problem;
    } cases[] = {
        {"no subcommand", {}, "no subcommand given"},
        {"unknown subcommand", {QStringLiteral("walk")}, "unknown subcommand \"walk\""},
        {"time-out not a number", {QStringLiteral("run"), QStringLiteral("--timeout"), QStringLiteral("soon")}, "--timeout needs"},
        {"time-out missing", {QStringLiteral("run"), QStringLiteral("--timeout")}, "--timeout needs"},
        {"negative time-out", {QStringLiteral("run"), QStringLiteral("--timeout"), QStringLiteral("-5")}, "--timeout needs"},
        {"vector without name", {QStringLiteral("run"), QStringLiteral("--vector"), QStringLiteral("--log")}, "--vector needs"},
        {"two netlists", {QStringLiteral("run"), QStringLiteral("a.cir"), QStringLiteral("b.cir")}, "unexpected argument \"b.cir\""},
        {"unknown option", {QStringLiteral("run"), QStringLiteral("--fast")}, "unexpected argument \"--fast\""},
    };
    for (const auto& c : cases) {
        const kvtest::ProcessResult result = runKvhost(QStringList{QStringLiteral("spice")} + c.args);
        EXPECT_EQ(result.exitCode, 2) << c.what;
        EXPECT_TRUE(result.err.contains(QLatin1String(c.problem))) << c.what << ": " << result.err.toStdString();
        // The usage text has to follow each kind of mistake, not only a missing subcommand.
        EXPECT_TRUE(result.err.contains(QLatin1String("usage: kvhost spice run"))) << c.what;
    }
}
