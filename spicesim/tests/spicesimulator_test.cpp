/*
 * Checks how the simulator starts, loads, runs, halts and reads back results, with a scripted
 * engine in place of ngspice. A test sets hooks on the engine, calls the simulator, and then
 * compares the returned flag, the error text and the commands the engine recorded. The hooks
 * report output, status and exits to the monitor that engine and simulator share, partly from a
 * background thread, while the simulator waits on the calling thread. A hook must be in place
 * before the call that triggers it. Starting the engine takes 17 commands, so several tests count
 * from there.
 */
#include "statusrecord.h"
#include "fakeengine.h"
#include "spicesimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using spice::SpiceMonitor;
using spice::SpiceSimulator;

namespace {

// Without a command block, a netlist is read by loadCircuit itself; run then only starts the
// analysis.
const QStringList kCircuit = {QStringLiteral("rc"), QStringLiteral("r1 a 0 1k"), QStringLiteral(".end")};
// A netlist with a command block, which `run` has the engine read.
const QStringList kBlockCircuit = {QStringLiteral("block"), QStringLiteral("v1 1 0 1"), QStringLiteral(".control"),
                                   QStringLiteral("op"), QStringLiteral(".endc")};

// A simulator on a scripted engine, started unless told otherwise.
struct Rig {
    // Members are destroyed in reverse order, so the simulator goes first. It needs the engine and
    // the monitor up to then, since its destructor sends bg_halt to a started engine.
    FakeEngine engine;
    SpiceMonitor monitor;
    SpiceSimulator simulator;

    explicit Rig(bool started = true, int readTimeoutMs = 60000) : simulator(engine, monitor, readTimeoutMs)
    {
        // A start leaves 17 commands in the engine's record; tests that look at later ones skip or
        // count past them. Failure is only recorded, since a constructor cannot contain
        // ASSERT_TRUE.
        if (started) {
            QString err;
            EXPECT_TRUE(simulator.init(&err)) << err.toStdString();
        }
    }
};

// Background run that prints, reports status and ends by itself.
void finishingRun(FakeEngine& engine)
{
    // Four statuses of 60 ms each keep the thread alive for about 240 ms, so that the waiting
    // simulator can see them one by one. The repeated 10% lets a test check that an unchanged
    // status is not passed on.
    engine.startBackground([](FakeEngine& e) {
        e.events->engineOutput(QStringLiteral("stdout Doing analysis"));
        for (const char* status : {"tran: 10%", "tran: 10%", "tran: 60%", "--ready--"}) {
            e.events->engineStatus(QString::fromUtf8(status));
            QThread::msleep(60);
        }
    });
    engine.plot = "tran1";
}

// Background run that lasts until it is halted.
void endlessRun(FakeEngine& engine)
{
    // Ends only on a halt, so a run on it needs a time-out or a stop to return.
    engine.startBackground([](FakeEngine& e) {
        while (!e.halted)
            QThread::msleep(5);
    });
}

} // namespace

TEST(SpiceSimulator, StartsEngineOnce)
{
    Rig rig(false);
    QString err = QStringLiteral("untouched");
    EXPECT_TRUE(rig.simulator.init(&err));
    EXPECT_TRUE(rig.simulator.init(&err));
    EXPECT_EQ(err, QStringLiteral("untouched"));
    EXPECT_EQ(rig.engine.startCalls, 1);
    EXPECT_EQ(rig.engine.events, &rig.monitor);
    const QStringList commands = rig.engine.commands();
    // One setting plus an alias for each mix of upper and lower case in a four-letter word: 1 +
    // 2^4 = 17.
    ASSERT_EQ(commands.size(), 17);
    EXPECT_EQ(commands.first(), QStringLiteral("set nomoremode"));
    // Every spelling of quit, once: the engine's aliases heed case, its commands do not.
    QSet<QString> spellings;
    for (const QString& command : commands.mid(1)) {
        const QStringList words = command.split(QLatin1Char(' '));
        EXPECT_EQ(words.mid(2).join(QLatin1Char(' ')), QStringLiteral("echo quit ignored: the engine stays loaded")) << command.toStdString();
        EXPECT_EQ(words.value(0), QStringLiteral("alias"));
        EXPECT_EQ(words.value(1).toLower(), QStringLiteral("quit"));
        spellings << words.value(1);
    }
    EXPECT_EQ(spellings.size(), 16);
    EXPECT_TRUE(spellings.contains(QStringLiteral("QUIT")) && spellings.contains(QStringLiteral("qUiT")));
}

TEST(SpiceSimulator, FailedStartIsTriedAgain)
{
    Rig rig(false);
    rig.engine.startResult = 1;
    rig.engine.failingCommands << QStringLiteral("set nomoremode");
    QString err;
    EXPECT_FALSE(rig.simulator.init(&err));
    EXPECT_EQ(err, QStringLiteral("ngSpice_Init failed"));
    EXPECT_FALSE(rig.simulator.loadCircuit(kCircuit, &err));
    EXPECT_EQ(err, QStringLiteral("ngSpice_Init failed"));
    EXPECT_FALSE(rig.simulator.run(1000, &err));
    // init, loadCircuit and run each tried the start once, as a failed start does not keep later
    // calls from trying.
    EXPECT_EQ(rig.engine.startCalls, 3);
    // A failing "set nomoremode" does not fail the start.
    rig.engine.startResult = 0;
    EXPECT_TRUE(rig.simulator.init(&err));
    EXPECT_EQ(rig.engine.startCalls, 4);
}

TEST(SpiceSimulator, PointsEngineAtDataTree)
{
    const struct {
        const char* what;
        QStringList dirs; // created below the resource directory
        const char* libDir; // expected SPICE_LIB_DIR below it; null: untouched
    } cases[] = {
        {"bundled tree wins", {QStringLiteral("ngspice/share/ngspice"), QStringLiteral("share/ngspice")}, "ngspice/share/ngspice"},
        {"plain tree", {QStringLiteral("share/ngspice")}, "share/ngspice"},
        {"file is not a tree", {}, nullptr},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString& sub : c.dirs)
            ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
        // The case without directories puts a plain file where the tree would be: a path that
        // exists is not enough, it has to be a directory.
        if (c.dirs.isEmpty()) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("share")));
            QFile file(dir.filePath(QStringLiteral("share/ngspice")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Environment variables belong to the process and keep their value from the case before,
        // so each case begins from a known one. Reading back "before" then proves that init did
        // not touch them.
        qputenv("SPICE_LIB_DIR", "before");
        qputenv("SPICE_EXEC_DIR", "before");
        Rig rig(false);
        rig.simulator.setResourceDir(dir.path());
        ASSERT_TRUE(rig.simulator.init(nullptr)) << c.what;
        // One variable gets the tree itself, the other the resource directory above it: with
        // dir/share/ngspice present, SPICE_LIB_DIR is dir/share/ngspice and SPICE_EXEC_DIR is dir.
        EXPECT_EQ(qgetenv("SPICE_LIB_DIR"), c.libDir ? dir.filePath(QLatin1String(c.libDir)).toUtf8() : "before") << c.what;
        EXPECT_EQ(qgetenv("SPICE_EXEC_DIR"), c.libDir ? dir.path().toUtf8() : "before") << c.what;
    }
}

TEST(SpiceSimulator, DataTreePathIsDecomposed)
{
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    // Each accented letter is a single code point here and becomes a plain e followed by U+0301 in
    // the variables. In UTF-8 the directory's name grows from 8 bytes to 10, so the byte
    // comparison tells the two forms apart.
    const QString composed = parent.filePath(QStringLiteral("R\u00e9sum\u00e9"));
    ASSERT_TRUE(QDir(composed).mkpath(QStringLiteral("share/ngspice")));
    Rig rig(false);
    rig.simulator.setResourceDir(composed);
    ASSERT_TRUE(rig.simulator.init(nullptr));
    const QByteArray decomposed = parent.filePath(QStringLiteral("Re\u0301sume\u0301")).toUtf8();
    EXPECT_EQ(qgetenv("SPICE_EXEC_DIR"), decomposed);
    EXPECT_EQ(qgetenv("SPICE_LIB_DIR"), decomposed + "/share/ngspice");
}

TEST(SpiceSimulator, ResourceDirAfterStartHasNoEffect)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid() && QDir(dir.path()).mkpath(QStringLiteral("share/ngspice")));
    qputenv("SPICE_LIB_DIR", "before");
    Rig rig;
    rig.simulator.setResourceDir(dir.path());
    EXPECT_TRUE(rig.simulator.init(nullptr));
    EXPECT_EQ(qgetenv("SPICE_LIB_DIR"), QByteArray("before"));
}

TEST(SpiceSimulator, CommandNeedsStartedEngine)
{
    Rig rig(false);
    QString err;
    // Unlike loadCircuit and run, command does not start the engine on demand; it fails, and
    // startCalls stays at zero.
    EXPECT_FALSE(rig.simulator.command(QStringLiteral("echo hi"), &err));
    EXPECT_EQ(err, QStringLiteral("ngspice plugin not initialized"));
    EXPECT_EQ(rig.engine.startCalls, 0);
    EXPECT_FALSE(rig.simulator.stop());
    EXPECT_TRUE(rig.simulator.vectors(QStringLiteral("const")).isEmpty());
    ngspiceVector vector;
    EXPECT_FALSE(rig.simulator.vectorData(QStringLiteral("time"), &vector));
    EXPECT_TRUE(rig.engine.commands().isEmpty());
    EXPECT_TRUE(rig.engine.vectorRequests.isEmpty());
}

TEST(SpiceSimulator, ReportsFailedCommand)
{
    Rig rig;
    rig.engine.failingCommands << QStringLiteral("bogus \u00b5");
    QString err = QStringLiteral("untouched");
    EXPECT_TRUE(rig.simulator.command(QStringLiteral("echo ok"), &err));
    EXPECT_EQ(err, QStringLiteral("untouched"));
    EXPECT_FALSE(rig.simulator.command(QStringLiteral("bogus \u00b5"), &err));
    EXPECT_EQ(err, QStringLiteral("ngspice command failed: bogus \u00b5"));
}

TEST(SpiceSimulator, LoadsCircuitAfterHaltingAndDroppingResults)
{
    Rig rig(false);
    QString err;
    // The input has carriage returns, an empty line and leading blanks. The engine should get
    // three lines: the carriage returns and the empty line go, the blanks stay.
    const QStringList lines = {QStringLiteral("title\r"), QString(), QStringLiteral("  r1 a 0 1k\r"), QStringLiteral(".end")};
    ASSERT_TRUE(rig.simulator.loadCircuit(lines, &err)) << err.toStdString();
    EXPECT_EQ(rig.engine.startCalls, 1);
    // The engine reads the netlist from a file on its own thread.
    const QStringList commands = rig.engine.commands().mid(17);
    // Past the 17 start commands come the halt, the dropping of old plots and the read, in this
    // order: results must not be dropped under a simulation that still runs.
    ASSERT_EQ(commands.size(), 3) << commands.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(commands.mid(0, 2), (QStringList{QStringLiteral("bg_halt"), QStringLiteral("destroy all")}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^bg_source /\\S+\\.cir$")).match(commands[2]).hasMatch()) << commands[2].toStdString();
    EXPECT_EQ(rig.engine.circuits(), QList<QStringList>{(QStringList{QStringLiteral("title"), QStringLiteral("  r1 a 0 1k"), QStringLiteral(".end")})});
    // The file stays until the next netlist replaces it.
    const QString file = commands[2].mid(10);
    // "bg_source " has ten characters, so mid(10) leaves the path.
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_TRUE(rig.simulator.loadCircuit(lines, &err)) << err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

TEST(SpiceSimulator, LoadFailures)
{
    const struct {
        const char* what;
        const char* engineLines; // what the engine prints while reading
        bool givesUp;            // the engine then gives up on its thread
        bool readsCircuit;       // the engine then holds the netlist
        const char* error;
    } cases[] = {
        {"engine gives up", "stderr Netlist line no. 2:", true, false, "ngspice rejected the netlist"},
        {"engine ends without a circuit", "", false, false, "ngspice rejected the netlist"},
        {"fatal line", "stdout Circuit: x\nstderr Error: unknown subckt: x1", false, true, "Error: unknown subckt: x1"},
        {"unknown device", "stderr Error on line 3 or its substitute:\nstderr n1 a y 1k\nstderr unknown device type - error", false,
         true, "Error on line 3 or its substitute:\nUnknown XSPICE code model. Built-in analog/digital models are linked into spicesim."},
        {"warning only", "stderr Warning: model issue", false, true, nullptr},
    };
    for (const auto& c : cases) {
        Rig rig;
        // A load needs both: the engine must hold a circuit and must not have printed a fatal
        // line. The subcircuit error fails the load although the circuit is there, and an end
        // without output fails it because the circuit is missing; a warning does neither.
        rig.engine.readsCircuit = c.readsCircuit;
        rig.engine.onRead = [&c](FakeEngine& e) {
            for (const QString& line : QString::fromUtf8(c.engineLines).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                e.events->engineOutput(line);
            if (c.givesUp)
                e.giveUp(1, 0);
        };
        QString err = QStringLiteral("untouched");
        EXPECT_EQ(rig.simulator.loadCircuit(kCircuit, &err), c.error == nullptr) << c.what;
        // For the unknown device the message keeps the engine's line with the position, leaves out
        // the device line, and puts a fuller explanation in place of the last one. The stderr
        // prefix is removed.
        EXPECT_EQ(err, c.error ? QString::fromUtf8(c.error) : QStringLiteral("untouched")) << c.what;
    }
}

TEST(SpiceSimulator, EngineThatGaveUpLoadsAndRunsTheNextNetlist)
{
    // ngspice 39 says that its thread has ended before it asks to exit, and
    // its halt does not wait for the exit: the next load must not catch it.
    const struct {
        const char* what;
        QStringList netlist;
        const char* error;
    } cases[] = {
        {"reading a netlist", kCircuit, "ngspice rejected the netlist"},
        {"reading a command block", kBlockCircuit, "ngspice exit 1"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.engine.onBgRun = finishingRun;
        rig.engine.onRead = [](FakeEngine& e) { e.giveUp(1, 100); };
        QString err;
        // The && matters: the plain netlist is read and refused by loadCircuit, so run is skipped,
        // while the one with a command block loads unread and fails in run. That is why the two
        // errors differ.
        EXPECT_FALSE(rig.simulator.loadCircuit(c.netlist, &err) && rig.simulator.run(5000, &err)) << c.what;
        EXPECT_EQ(err, QString::fromUtf8(c.error)) << c.what;

        rig.simulator.clearLog();
        rig.engine.onRead = nullptr;
        err.clear();
        EXPECT_TRUE(rig.simulator.loadCircuit(kCircuit, &err)) << c.what << ": " << err.toStdString();
        EXPECT_TRUE(rig.simulator.run(5000, &err)) << c.what << ": " << err.toStdString();
        // The read that was given up added no circuit, so the only one is from the second load.
        EXPECT_EQ(rig.engine.circuits().size(), 1) << c.what;
    }
}

TEST(SpiceSimulator, ReadThatDoesNotEndInTimeFailsAndLeavesEngineReady)
{
    const struct {
        const char* what;
        int readTimeoutMs;
        int stopAfterMs; // -1: Korvane does not stop the read
        const char* error;
    } cases[] = {
        {"time-out", 100, -1, "ngspice timed out reading the netlist"},
        {"time-out of zero", 0, -1, "ngspice timed out reading the netlist"},
        {"stopped from Korvane's events", 60000, 60, "ngspice stopped reading the netlist"},
    };
    for (const auto& c : cases) {
        Rig rig(true, c.readTimeoutMs);
        rig.engine.onRead = [](FakeEngine& e) {
            while (!e.halted)
                QThread::msleep(5);
        };
        bool stopped = false;
        // The timer fires while loadCircuit is still waiting, as it processes events meanwhile.
        // stop runs inside that call and on the same thread, so stopped needs no atomic.
        if (c.stopAfterMs >= 0)
            QTimer::singleShot(c.stopAfterMs, [&] { stopped = rig.simulator.stop(); });
        QString err;
        EXPECT_FALSE(rig.simulator.loadCircuit(kCircuit, &err)) << c.what;
        EXPECT_EQ(err, QString::fromUtf8(c.error)) << c.what;
        EXPECT_EQ(stopped, c.stopAfterMs >= 0) << c.what;
        EXPECT_FALSE(rig.simulator.isRunning()) << c.what;
        EXPECT_EQ(rig.engine.missedHalts, 0) << c.what;

        // The engine reads and runs the next netlist, here through a
        // simulator that gives it time to.
        rig.engine.onRead = nullptr;
        rig.engine.onBgRun = finishingRun;
        SpiceSimulator later(rig.engine, rig.monitor);
        err.clear();
        EXPECT_TRUE(later.loadCircuit(kCircuit, &err)) << c.what << ": " << err.toStdString();
        EXPECT_TRUE(later.run(5000, &err)) << c.what << ": " << err.toStdString();
    }
}

TEST(SpiceSimulator, ReadTheHaltCannotReachKeepsLoadAndRunOutUntilItEnds)
{
    Rig rig(true, 100);
    // Written here and read on the engine's thread, hence atomic. It is the only way to end this
    // read, as the loop ignores the halt.
    std::atomic<bool> release{false};
    rig.engine.onRead = [&release](FakeEngine&) {
        while (!release)
            QThread::msleep(5);
    };
    rig.engine.haltFails = true;
    rig.engine.onBgRun = finishingRun;
    const QString haltFailed = QStringLiteral("ngspice could not halt the running simulation: try again when it has ended");
    QString err;
    EXPECT_FALSE(rig.simulator.loadCircuit(kCircuit, &err));
    EXPECT_EQ(err, QStringLiteral("ngspice timed out reading the netlist\n") + haltFailed);
    EXPECT_TRUE(rig.simulator.isRunning());
    // Neither a run nor a load starts beside the read.
    EXPECT_FALSE(rig.simulator.run(5000, &err));
    EXPECT_EQ(err, haltFailed);
    EXPECT_FALSE(rig.simulator.loadCircuit(kCircuit, &err));
    EXPECT_EQ(err, haltFailed);
    EXPECT_FALSE(rig.engine.commands().contains(QStringLiteral("bg_run")));

    // The engine reads the netlist once it gets to it: its file is still there.
    release = true;
    rig.engine.haltFails = false;
    QElapsedTimer waited;
    waited.start();
    // Waiting on isRunning lets the late read finish before its result is checked; the limit keeps
    // a hang from blocking the test for good.
    while (rig.simulator.isRunning() && waited.elapsed() < 60000)
        QThread::msleep(5);
    EXPECT_EQ(rig.engine.circuits().value(0), kCircuit);
    err.clear();
    EXPECT_TRUE(rig.simulator.loadCircuit(kCircuit, &err)) << err.toStdString();
    EXPECT_TRUE(rig.simulator.run(5000, &err)) << err.toStdString();
    // The late read counts as the first circuit and the second load as the other; run reads
    // nothing for a netlist without a command block.
    EXPECT_EQ(rig.engine.circuits().size(), 2);
}

TEST(SpiceSimulator, RefusesRunAndLoadWhileReading)
{
    // Korvane's events are processed while the engine reads.
    Rig rig;
    std::atomic<bool> release{false};
    rig.engine.onRead = [&release](FakeEngine&) {
        while (!release)
            QThread::msleep(5);
    };
    QString innerRunErr, innerLoadErr;
    // Both begin as true so that the test fails if the timer does not fire.
    bool innerRun = true, innerLoad = true;
    QTimer::singleShot(60, [&] {
        innerRun = rig.simulator.run(1000, &innerRunErr);
        innerLoad = rig.simulator.loadCircuit(kCircuit, &innerLoadErr);
        // Without this the read would go on until the 60-second time-out and the outer load would
        // fail.
        release = true;
    });
    QString err;
    EXPECT_TRUE(rig.simulator.loadCircuit(kCircuit, &err)) << err.toStdString();
    EXPECT_FALSE(innerRun);
    EXPECT_FALSE(innerLoad);
    const QString inProgress = QStringLiteral("ngspice simulation in progress: wait for run to return or call stop");
    EXPECT_EQ(innerRunErr, inProgress);
    EXPECT_EQ(innerLoadErr, inProgress);
    EXPECT_EQ(rig.engine.circuits().size(), 1);
}

TEST(SpiceSimulator, FatalLineStaysUntilClearLog)
{
    Rig rig;
    // The line reaches the monitor before any load, yet both the load and the run fail on it:
    // neither forgets an earlier fatal line, and it takes clearLog to drop it.
    rig.monitor.engineOutput(QStringLiteral("stderr Error: earlier"));
    QString err;
    EXPECT_FALSE(rig.simulator.loadCircuit(kCircuit, &err));
    EXPECT_EQ(err, QStringLiteral("Error: earlier"));
    rig.engine.onBgRun = finishingRun;
    EXPECT_FALSE(rig.simulator.run(5000, &err));
    EXPECT_EQ(err, QStringLiteral("Error: earlier"));
    rig.simulator.clearLog();
    EXPECT_TRUE(rig.simulator.loadCircuit(kCircuit, &err));
    EXPECT_TRUE(rig.simulator.run(5000, &err)) << err.toStdString();
}

TEST(SpiceSimulator, RunEndings)
{
    const struct {
        const char* what;
        std::function<void(FakeEngine&)> onBgRun;
        int timeoutMs;
        const char* error; // null: success
    } cases[] = {
        {"finishes", finishingRun, 5000, nullptr},
        {"time-out of zero", endlessRun, 0, "ngspice simulation timed out"},
        {"time-out", endlessRun, 120, "ngspice simulation timed out"},
        {"never starts", nullptr, 5000, "ngspice simulation did not start"},
        {"ends before any flag is seen", [](FakeEngine& e) { e.plot = "tran1"; }, 5000, nullptr},
        {"background thread starts and ends before the first step",
         [](FakeEngine& e) {
             // Both changes happen within the bg_run command, before the simulator first looks, so
             // the current state no longer shows them. No plot is set either, so the flag having
             // gone up and down has to count as a run.
             e.events->engineBackground(true);
             e.events->engineBackground(false);
         },
         5000, nullptr},
        {"exit with status 2",
         [](FakeEngine& e) {
             // The plot is there, as after a good run, but the status decides: 2 fails the run and
             // 0, in the next case, does not.
             e.startBackground([](FakeEngine& engine) { engine.events->engineExit(2, false); });
             e.plot = "tran1";
         },
         5000, "ngspice exit 2"},
        {"exit with status 0",
         [](FakeEngine& e) {
             e.startBackground([](FakeEngine& engine) { engine.events->engineExit(0, false); });
             e.plot = "tran1";
         },
         5000, nullptr},
        {"no analysis in the circuit",
         [](FakeEngine& e) {
             // This warning fails a plain run. With a command block in the netlist, further down,
             // the same line is accepted because the block may have done the work.
             e.startBackground([](FakeEngine& engine) {
                 engine.events->engineOutput(QStringLiteral("stderr Warning: No job (tran, ac, op etc.) defined:"));
                 engine.events->engineOutput(QStringLiteral("stderr run simulation not started"));
             });
         },
         5000, "Warning: No job (tran, ac, op etc.) defined:"},
        {"interrupted by the engine",
         [](FakeEngine& e) {
             // An interruption the engine reports by itself is a failure, unlike a run ended
             // through stop, which returns true.
             e.startBackground([](FakeEngine& engine) { engine.events->engineOutput(QStringLiteral("stderr tran simulation interrupted")); });
         },
         5000, "tran simulation interrupted"},
        {"fatal line during run",
         [](FakeEngine& e) {
             e.startBackground([](FakeEngine& engine) { engine.events->engineOutput(QStringLiteral("stderr Error: singular matrix")); });
         },
         5000, "Error: singular matrix"},
    };
    for (const auto& c : cases) {
        Rig rig;
        // With an empty hook there is no thread, flag or plot to show for bg_run, and the run
        // counts as not started. A plot name alone is enough for success, as in the case that sets
        // nothing else.
        rig.engine.onBgRun = c.onBgRun;
        QString err = QStringLiteral("untouched");
        EXPECT_EQ(rig.simulator.run(c.timeoutMs, &err), c.error == nullptr) << c.what;
        EXPECT_EQ(err, c.error ? QString::fromUtf8(c.error) : QStringLiteral("untouched")) << c.what;
        const QStringList commands = rig.engine.commands();
        // Index 17 is the first place after the start commands, so run sends nothing ahead of
        // bg_run when no netlist has been loaded.
        EXPECT_EQ(commands.indexOf(QStringLiteral("bg_run")), 17) << c.what;
        // A timed-out run leaves the engine halted.
        EXPECT_EQ(commands.endsWith(QStringLiteral("bg_halt")), QByteArray(c.error ? c.error : "").contains("timed out")) << c.what;
    }
}

TEST(SpiceSimulator, HaltWaitsForBackgroundThreadToStart)
{
    // Halting at once, as a time-out of zero and a stop right after a
    // background command do, must reach a thread that starts late.
    Rig rig;
    rig.engine.onBgRun = [](FakeEngine& e) {
        e.startBackground([](FakeEngine& engine) {
            while (!engine.halted)
                QThread::msleep(5);
        }, 40);
    };
    QString err;
    // With a time-out of zero the halt is due while the thread may not have started. A halt sent
    // too early would find nothing to stop and leave the thread waiting for one.
    EXPECT_FALSE(rig.simulator.run(0, &err));
    EXPECT_EQ(err, QStringLiteral("ngspice simulation timed out"));
    EXPECT_EQ(rig.engine.missedHalts, 0);
    EXPECT_FALSE(rig.engine.running);

    // Upper case on purpose: the engine's commands do not heed case, so the simulator has to know
    // a background command in any spelling for stop to wait for its thread.
    ASSERT_TRUE(rig.simulator.command(QStringLiteral("BG_RUN"), &err));
    EXPECT_TRUE(rig.simulator.stop());
    EXPECT_EQ(rig.engine.missedHalts, 0);
    EXPECT_FALSE(rig.engine.running);
}

TEST(SpiceSimulator, RunFailsWhenBgRunFails)
{
    Rig rig;
    rig.engine.failingCommands << QStringLiteral("bg_run");
    QString err;
    EXPECT_FALSE(rig.simulator.run(1000, &err));
    EXPECT_EQ(err, QStringLiteral("ngspice command failed: bg_run"));
}

TEST(SpiceSimulator, RunClearsEarlierExitButNotLog)
{
    Rig rig;
    // Three leftovers are planted before the run: plain output, a no-job warning and an exit with
    // status 5. The exit is forgotten and the warning is not held against this run, but the log
    // keeps its text.
    rig.monitor.engineOutput(QStringLiteral("stdout kept"));
    // Only what the run itself writes can say that it had nothing to do.
    rig.monitor.engineOutput(QStringLiteral("stderr Warning: No job (tran, ac, op etc.) defined:"));
    rig.monitor.engineExit(5, false);
    rig.engine.onBgRun = finishingRun;
    QString err;
    EXPECT_TRUE(rig.simulator.run(5000, &err)) << err.toStdString();
    EXPECT_TRUE(rig.simulator.log().startsWith(QStringLiteral("stdout kept\n")));
}

TEST(SpiceSimulator, StatusReachesCallbackOnCallingThreadOnChange)
{
    Rig rig;
    QList<StatusCall> calls;
    // The engine reports from its own thread; the simulator passes changes on from within run, on
    // the thread that called it, and the records end up in calls.
    rig.simulator.setStatusCallback(&recordStatus, &calls);
    rig.engine.onBgRun = finishingRun;
    QString err;
    ASSERT_TRUE(rig.simulator.run(5000, &err)) << err.toStdString();
    ASSERT_FALSE(calls.isEmpty());
    for (int i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].thread, QThread::currentThreadId());
        // Only neighbours are compared: with 10, 10, 60 the repeated 10 must not arrive as a
        // second call, but a value may come back later.
        if (i > 0) {
            EXPECT_FALSE(calls[i].status == calls[i - 1].status && calls[i].percent == calls[i - 1].percent) << i;
        }
    }
    EXPECT_EQ(calls.last().status, QStringLiteral("tran"));
    // The last call says 100 percent of tran, although the engine's own figures end at 60 and its
    // last status is --ready--.
    EXPECT_EQ(calls.last().percent, 100.0);
}

TEST(SpiceSimulator, RefusesRunAndLoadFromInsideRun)
{
    Rig rig;
    rig.engine.onBgRun = endlessRun;
    QString innerRunErr, innerLoadErr;
    bool innerRun = true, innerLoad = true;
    // run processes events while it waits, so this fires inside the outer run, which is endless;
    // without the stop at its end the outer run would last until its 10-second time-out and fail.
    QTimer::singleShot(60, [&] {
        innerRun = rig.simulator.run(1000, &innerRunErr);
        innerLoad = rig.simulator.loadCircuit(kCircuit, &innerLoadErr);
        rig.simulator.stop();
    });
    QString err;
    // Ending through stop counts as success, not as an error.
    EXPECT_TRUE(rig.simulator.run(10000, &err)) << err.toStdString();
    EXPECT_FALSE(innerRun);
    EXPECT_FALSE(innerLoad);
    const QString inProgress = QStringLiteral("ngspice simulation in progress: wait for run to return or call stop");
    EXPECT_EQ(innerRunErr, inProgress);
    EXPECT_EQ(innerLoadErr, inProgress);
    EXPECT_TRUE(rig.engine.circuits().isEmpty());
    EXPECT_EQ(rig.engine.commands().count(QStringLiteral("bg_run")), 1);
    // Once the run has returned, both work again.
    EXPECT_TRUE(rig.simulator.loadCircuit(kCircuit, &err)) << err.toStdString();
}

TEST(SpiceSimulator, IsRunningFollowsEngineAndBackgroundFlag)
{
    Rig rig;
    EXPECT_FALSE(rig.simulator.isRunning());
    // Either source is enough: the engine's own answer, or the background flag in the monitor
    // while the engine says no.
    rig.engine.running = true;
    EXPECT_TRUE(rig.simulator.isRunning());
    rig.engine.running = false;
    rig.monitor.engineBackground(true);
    EXPECT_TRUE(rig.simulator.isRunning());
    EXPECT_TRUE(rig.simulator.stop());
    EXPECT_FALSE(rig.simulator.isRunning());
}

TEST(SpiceSimulator, ListsPlotsAndVectors)
{
    Rig rig;
    rig.engine.plot = "tran1";
    rig.engine.plotNames = {"tran1", "const"};
    rig.engine.vectorNames = {"time", "out", "\xc2\xb5v"};
    EXPECT_EQ(rig.simulator.currentPlot(), QStringLiteral("tran1"));
    EXPECT_EQ(rig.simulator.plots(), (QStringList{QStringLiteral("tran1"), QStringLiteral("const")}));
    EXPECT_EQ(rig.simulator.vectors(QStringLiteral("tran1")),
              (QStringList{QStringLiteral("time"), QStringLiteral("out"), QStringLiteral("\u00b5v")}));
    rig.engine.vectorNames.clear();
    EXPECT_TRUE(rig.simulator.vectors(QStringLiteral("nosuch")).isEmpty());
    rig.engine.plot = QByteArray();
    EXPECT_EQ(rig.simulator.currentPlot(), QString());
}

TEST(SpiceSimulator, FillsVectorRecords)
{
    // The length in the record decides how much is copied, not the array behind it: the frequency
    // case takes 2 of these 3 values.
    double realData[] = {0.0, 1e-3, 2e-3};
    ngcomplex_t complexData[] = {{1.0, -0.5}, {0.7, -0.45}, {0.1, -0.3}};
    char timeName[] = "time", acName[] = "ac1.out";
    const struct {
        const char* what;
        // Fields in order: name, type, flags, real data, complex data, length. Types 1 to 4 become
        // time, frequency, voltage and current, 1 and 2 also count as scales, and another number,
        // such as 9, is passed on as its digits. Missing data gives zeros for the whole length, a
        // null name gives the name asked for, and a negative length gives no values.
        vector_info info;
        ngspiceVector expected;
    } cases[] = {
        {"time scale", {timeName, 1, 0, realData, nullptr, 3},
         {QStringLiteral("time"), QStringLiteral("time"), true, false, {0.0, 1e-3, 2e-3}, {}}},
        {"complex voltage", {acName, 3, 0, nullptr, complexData, 3},
         {QStringLiteral("ac1.out"), QStringLiteral("voltage"), false, true, {1.0, 0.7, 0.1}, {-0.5, -0.45, -0.3}}},
        {"frequency scale", {nullptr, 2, 0, realData, nullptr, 2},
         {QStringLiteral("asked"), QStringLiteral("frequency"), true, false, {0.0, 1e-3}, {}}},
        {"current without data", {timeName, 4, 0, nullptr, nullptr, 2},
         {QStringLiteral("time"), QStringLiteral("current"), false, false, {0.0, 0.0}, {}}},
        {"other type", {timeName, 9, 0, realData, nullptr, 1},
         {QStringLiteral("time"), QStringLiteral("9"), false, false, {0.0}, {}}},
        {"negative length", {timeName, 3, 0, realData, nullptr, -4},
         {QStringLiteral("time"), QStringLiteral("voltage"), false, false, {}, {}}},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.engine.vector = &c.info;
        ngspiceVector out;
        out.imagValues = {42.0}; // stale contents are replaced
        ASSERT_TRUE(rig.simulator.vectorData(QStringLiteral("asked"), &out)) << c.what;
        EXPECT_EQ(out.name, c.expected.name) << c.what;
        EXPECT_EQ(out.type, c.expected.type) << c.what;
        EXPECT_EQ(out.isScale, c.expected.isScale) << c.what;
        EXPECT_EQ(out.isComplex, c.expected.isComplex) << c.what;
        EXPECT_EQ(out.realValues, c.expected.realValues) << c.what;
        EXPECT_EQ(out.imagValues, c.expected.imagValues) << c.what;
    }
}

TEST(SpiceSimulator, UnknownVectorLeavesRecordAlone)
{
    Rig rig;
    ngspiceVector out;
    out.name = QStringLiteral("kept");
    EXPECT_FALSE(rig.simulator.vectorData(QStringLiteral("nosuch"), &out));
    EXPECT_FALSE(rig.simulator.vectorData(QStringLiteral("nosuch"), nullptr));
    EXPECT_EQ(out.name, QStringLiteral("kept"));
    // Two calls but one request: a null target is turned down before the engine is asked.
    EXPECT_EQ(rig.engine.vectorRequests, QStringList{QStringLiteral("nosuch")});
}

TEST(SpiceSimulator, DestructionHaltsStartedEngineOnly)
{
    FakeEngine engine;
    SpiceMonitor monitor;
    { SpiceSimulator unstarted(engine, monitor); }
    EXPECT_TRUE(engine.commands().isEmpty());
    {
        SpiceSimulator started(engine, monitor);
        ASSERT_TRUE(started.init(nullptr));
    }
    EXPECT_EQ(engine.commands().last(), QStringLiteral("bg_halt"));
    // A later simulator on the same engine does not start it again and begins
    // with an empty log.
    monitor.engineOutput(QStringLiteral("stdout old"));
    SpiceSimulator later(engine, monitor);
    EXPECT_TRUE(later.init(nullptr));
    // That the engine has started is known beyond the life of one simulator, so a new one can take
    // over without starting it twice.
    EXPECT_EQ(engine.startCalls, 1);
    EXPECT_EQ(later.log(), QString());
}

TEST(SpiceSimulator, FailedHaltIsReportedUntilThreadEnds)
{
    // A simulation that does not look for the engine's interrupt.
    Rig rig;
    std::atomic<bool> release{false};
    rig.engine.onBgRun = [&release](FakeEngine& e) {
        e.startBackground([&release](FakeEngine&) {
            while (!release)
                QThread::msleep(5);
        });
    };
    rig.engine.haltFails = true;
    QString err;
    // The halt that follows the time-out fails here, so the error has two lines and the engine
    // still counts as running.
    EXPECT_FALSE(rig.simulator.run(100, &err));
    EXPECT_EQ(err, QStringLiteral("ngspice simulation timed out\n"
                                  "ngspice could not halt the running simulation: try again when it has ended"));
    EXPECT_TRUE(rig.simulator.isRunning());
    EXPECT_FALSE(rig.simulator.stop());
    EXPECT_TRUE(rig.simulator.isRunning());
    EXPECT_FALSE(rig.simulator.loadCircuit(kCircuit, &err));
    EXPECT_EQ(err, QStringLiteral("ngspice could not halt the running simulation: try again when it has ended"));
    EXPECT_TRUE(rig.engine.circuits().isEmpty());

    // Once the thread has ended, the engine's halt succeeds and the next
    // netlist loads and runs; the engine's error line does not block it.
    release = true;
    rig.engine.haltFails = false;
    err.clear();
    EXPECT_TRUE(rig.simulator.loadCircuit(kCircuit, &err)) << err.toStdString();
    EXPECT_FALSE(rig.simulator.isRunning());
    rig.engine.onBgRun = finishingRun;
    EXPECT_TRUE(rig.simulator.run(5000, &err)) << err.toStdString();
}

TEST(SpiceSimulator, EngineThatQuitIsNotCalledAgain)
{
    // Should a quit get through (a start-up file can remove the plug-in's
    // alias), the engine has freed its state: any further call would crash.
    Rig rig;
    // Given a plot, the engine would answer tran1 if asked, so the empty name below shows that it
    // was not.
    rig.engine.plot = "tran1";
    // The second argument marks the exit as a quit: with false, as in the other tests, the engine
    // can be used again.
    rig.monitor.engineExit(0, true);
    const QStringList commandsBefore = rig.engine.commands();
    const QString quit = QStringLiteral("ngspice has quit and cannot simulate again until Korvane restarts");
    QString err;
    EXPECT_FALSE(rig.simulator.loadCircuit(kCircuit, &err));
    EXPECT_EQ(err, quit);
    err.clear();
    EXPECT_FALSE(rig.simulator.run(1000, &err));
    EXPECT_EQ(err, quit);
    err.clear();
    EXPECT_FALSE(rig.simulator.command(QStringLiteral("echo hi"), &err));
    EXPECT_EQ(err, quit);
    EXPECT_FALSE(rig.simulator.stop());
    EXPECT_FALSE(rig.simulator.isRunning());
    EXPECT_EQ(rig.simulator.currentPlot(), QString());
    EXPECT_TRUE(rig.simulator.plots().isEmpty());
    EXPECT_TRUE(rig.simulator.vectors(QStringLiteral("tran1")).isEmpty());
    ngspiceVector vector;
    EXPECT_FALSE(rig.simulator.vectorData(QStringLiteral("time"), &vector));
    EXPECT_EQ(rig.engine.commands(), commandsBefore);
    EXPECT_TRUE(rig.engine.circuits().isEmpty());
    EXPECT_TRUE(rig.engine.vectorRequests.isEmpty());
}

TEST(SpiceSimulator, NetlistWithCommandBlockIsReadOnEngineThreadByRun)
{
    Rig rig;
    QString err;
    ASSERT_TRUE(rig.simulator.loadCircuit(kBlockCircuit, &err)) << err.toStdString();
    // Nothing is read while loading: the block would run there, beyond the run's time-out.
    EXPECT_TRUE(rig.engine.circuits().isEmpty());
    rig.engine.onBgRun = finishingRun;
    ASSERT_TRUE(rig.simulator.run(5000, &err)) << err.toStdString();
    // The .end is not in the input; it has been added for the engine.
    EXPECT_EQ(rig.engine.circuits(), QList<QStringList>{(QStringList{QStringLiteral("block"), QStringLiteral("v1 1 0 1"),
                                                                      QStringLiteral(".control"), QStringLiteral("op"),
                                                                      QStringLiteral(".endc"), QStringLiteral(".end")})});
    // The block first, then the netlist's analyses, as the batch simulator runs them.
    const QStringList commands = rig.engine.commands();
    const qsizetype source = commands.indexOf(QRegularExpression(QStringLiteral("^bg_source /.*\\.cir$")));
    // If no command matches, the index is -1 and source + 1 would be 0, so this is checked first.
    ASSERT_GE(source, 0) << commands.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(commands.indexOf(QStringLiteral("bg_run")), source + 1);

    // A block that does all the work leaves no analysis for the second step.
    rig.engine.onBgRun = [](FakeEngine& e) {
        e.startBackground([](FakeEngine& engine) {
            engine.events->engineOutput(QStringLiteral("stderr Warning: No job (tran, ac, op etc.) defined:"));
        });
    };
    // The warning that fails a plain run is accepted here, as the block itself counts as work.
    // This run also reads the netlist anew, which makes two circuits in all.
    EXPECT_TRUE(rig.simulator.run(5000, &err)) << err.toStdString();
    EXPECT_EQ(rig.engine.circuits().size(), 2);
}

TEST(SpiceSimulator, RunAfterRefusedNetlistDoesNotReadTheOneBefore)
{
    Rig rig;
    QString err;
    ASSERT_TRUE(rig.simulator.loadCircuit(kBlockCircuit, &err)) << err.toStdString();
    // This refusal must also forget the first netlist, which is still waiting to be read by run.
    EXPECT_FALSE(rig.simulator.loadCircuit({QStringLiteral("device"), QStringLiteral(".include /dev/zero")}, &err));
    rig.engine.onBgRun = finishingRun;
    EXPECT_TRUE(rig.simulator.run(5000, &err)) << err.toStdString();
    EXPECT_FALSE(rig.engine.commands().join(QLatin1Char('|')).contains(QLatin1String("bg_source")));
}
