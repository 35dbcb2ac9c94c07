/*
 * Checks how SpiceMonitor turns engine events into a log, a status, a running state and an exit,
 * and how NgspiceLibrary's static callbacks forward to an EngineEvents object. Most tests play the
 * engine themselves by calling the engine methods directly, then read the result through the log,
 * waitStep, runOutcome or the status callback. Some use real threads, since engine events can
 * arrive while another thread waits. A wait of 0 ms serves to look at the current state without
 * blocking.
 */
#include "statusrecord.h"
#include "ngspicelibrary.h"
#include "spicemonitor.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using spice::SpiceMonitor;

namespace {

// Records what the engine's callbacks forward.
struct RecordingEvents : spice::EngineEvents {
    // One entry per event in order of arrival, so a single comparison checks content, order and
    // the absence of extra calls.
    QStringList calls;
    void engineOutput(const QString& line) override { calls << QStringLiteral("output ") + line; }
    void engineStatus(const QString& text) override { calls << QStringLiteral("status ") + text; }
    void engineExit(int status, bool quit) override { calls << QStringLiteral("exit %1%2").arg(status).arg(quit ? " quit" : ""); }
    void engineBackground(bool running) override { calls << QStringLiteral("background %1").arg(running); }
};

} // namespace

// Seven rounds give four calls: the initial state, 10%, 20.5% and the finished state. The repeats,
// and the 10% text with a "stdout " prefix, parse to a status already sent and stay silent.
TEST(SpiceMonitor, CallsStatusCallbackOnlyOnChange)
{
    SpiceMonitor monitor;
    QList<StatusCall> calls;
    monitor.setStatusCallback(&recordStatus, &calls);
    monitor.beginRun();
    // A null entry fires without any new status, which shows what is sent before the engine has
    // reported: an empty text and -1 percent.
    const char* texts[] = {nullptr, "tran: 10%", "tran: 10%", "stdout tran: 10%", "tran: 20.5%", "--ready--", "--ready--"};
    for (const char* text : texts) {
        if (text)
            monitor.engineStatus(QString::fromUtf8(text));
        monitor.fireStatusIfChanged();
    }
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].status, QString());
    EXPECT_EQ(calls[0].percent, -1.0);
    EXPECT_EQ(calls[1].status, QStringLiteral("tran"));
    EXPECT_EQ(calls[1].percent, 10.0);
    EXPECT_EQ(calls[2].percent, 20.5);
    // "--ready--" carries no name of its own, so the last one, "tran", is kept and the percentage
    // becomes 100.
    EXPECT_EQ(calls[3].status, QStringLiteral("tran"));
    EXPECT_EQ(calls[3].percent, 100.0);
    for (const StatusCall& call : calls)
        EXPECT_EQ(call.thread, QThread::currentThreadId());
    // Status texts are logged as output lines are.
    EXPECT_EQ(monitor.log(), QStringLiteral("tran: 10%\ntran: 10%\nstdout tran: 10%\ntran: 20.5%\n--ready--\n--ready--"));
}

TEST(SpiceMonitor, NewCallbackGetsCurrentStatusAgain)
{
    SpiceMonitor monitor;
    QList<StatusCall> first, second;
    monitor.setStatusCallback(&recordStatus, &first);
    monitor.noteStat(QStringLiteral("ac: 50%"));
    monitor.fireStatusIfChanged();
    // Setting a callback also forgets what was last sent. Otherwise the unchanged 50% would never
    // reach the new receiver; the second fire below shows that it then gets it just once.
    monitor.setStatusCallback(&recordStatus, &second);
    monitor.fireStatusIfChanged();
    monitor.fireStatusIfChanged();
    EXPECT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].status, QStringLiteral("ac"));
}

TEST(SpiceMonitor, NoCallbackRecordsNothingAsSent)
{
    SpiceMonitor monitor;
    monitor.noteStat(QStringLiteral("tran: 5%"));
    monitor.fireStatusIfChanged(); // nothing to call, nothing recorded
    QList<StatusCall> calls;
    monitor.setStatusCallback(&recordStatus, &calls);
    monitor.fireStatusIfChanged();
    // With the callback removed, the 6% below goes nowhere and the count stays at one.
    monitor.setStatusCallback(nullptr, nullptr);
    monitor.noteStat(QStringLiteral("tran: 6%"));
    monitor.fireStatusIfChanged();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].percent, 5.0);
}

// NaN is unequal to itself, so comparing with the last sent percentage finds a change at each
// fire, even without a new text.
TEST(SpiceMonitor, NanPercentIsAlwaysSent)
{
    SpiceMonitor monitor;
    QList<StatusCall> calls;
    monitor.setStatusCallback(&recordStatus, &calls);
    monitor.noteStat(QStringLiteral("tran: nan%"));
    monitor.fireStatusIfChanged();
    monitor.fireStatusIfChanged();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(std::isnan(calls[1].percent));
}

TEST(SpiceMonitor, ExitRequestEndsRunAndKeepsNonZeroStatus)
{
    const struct {
        // A non-zero status, negative ones included, leaves a message. Status 0 leaves it empty,
        // so callers must use the exited flag to learn that the engine asked to exit.
        int status;
        const char* message;
    } cases[] = {{3, "ngspice exit 3"}, {-1, "ngspice exit -1"}, {0, ""}};
    for (const auto& c : cases) {
        SpiceMonitor monitor;
        monitor.setBgRunning(true);
        // No engineBackground(false) comes first, so the exit request alone has to clear the
        // running state.
        monitor.engineExit(c.status, false);
        EXPECT_FALSE(monitor.isBgRunning()) << c.status;
        EXPECT_TRUE(monitor.waitStep(0).exited) << c.status;
        EXPECT_EQ(monitor.runOutcome().exitMessage, QString::fromUtf8(c.message)) << c.status;
        // Clearing the log also drops the exit flag and its message, so an old exit can't end a
        // later run.
        monitor.clearLog();
        EXPECT_FALSE(monitor.waitStep(0).exited) << c.status;
        EXPECT_EQ(monitor.runOutcome().exitMessage, QString()) << c.status;
    }
}

TEST(SpiceMonitor, ClearLogKeepsBackgroundState)
{
    SpiceMonitor monitor;
    monitor.engineOutput(QStringLiteral("stdout line"));
    // The running state describes the engine's thread rather than the log, so it has to outlast
    // clearLog.
    monitor.engineBackground(true);
    monitor.clearLog();
    EXPECT_EQ(monitor.log(), QString());
    EXPECT_TRUE(monitor.isBgRunning());
}

TEST(SpiceMonitor, ResetForgetsCallbackAndLogButNotEngineThread)
{
    SpiceMonitor monitor;
    QList<StatusCall> calls;
    monitor.setStatusCallback(&recordStatus, &calls);
    monitor.engineOutput(QStringLiteral("stdout banner"));
    monitor.engineBackground(true);
    monitor.engineExit(4, false);
    // The exit request above cleared the running state, so it is set again to show that reset
    // leaves it alone.
    monitor.engineBackground(true);
    monitor.reset();
    monitor.noteStat(QStringLiteral("tran: 1%"));
    monitor.fireStatusIfChanged();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(monitor.log(), QString());
    EXPECT_EQ(monitor.runOutcome().exitMessage, QString());
    EXPECT_TRUE(monitor.isBgRunning());
}

TEST(SpiceMonitor, WaitStepWakesOnBackgroundChange)
{
    SpiceMonitor monitor;
    monitor.beginRun();
    std::thread engine([&monitor] {
        QThread::msleep(20);
        monitor.engineBackground(true);
    });
    // A step may end without the change awaited, so the loop repeats until the start has been
    // seen; 100 rounds bound it.
    SpiceMonitor::WaitStep step;
    // Generous wait: the wake-up, not the time-out, ends the step.
    for (int i = 0; i < 100 && !step.sawRunning; ++i)
        step = monitor.waitStep(60000);
    // The thread holds a reference to monitor, and destroying a std::thread that is still joinable
    // terminates the program, so join comes before the checks.
    engine.join();
    EXPECT_TRUE(step.sawRunning);
    EXPECT_TRUE(step.bgRunning);
    EXPECT_FALSE(step.exited);
}

TEST(SpiceMonitor, RemembersBackgroundRunThatAlreadyEnded)
{
    SpiceMonitor monitor;
    monitor.engineBackground(true);
    monitor.beginRun(); // forgets what ran before the run
    // The engine hasn't reported an end, yet sawRunning is false: it records a start reported
    // since beginRun, not the current state.
    EXPECT_FALSE(monitor.waitStep(0).sawRunning);
    // A short run can start and end between two waits. sawRunning keeps the start, so the waiter
    // can tell "already finished" from "not started yet".
    monitor.engineBackground(true);
    monitor.engineBackground(false);
    const SpiceMonitor::WaitStep step = monitor.waitStep(0);
    EXPECT_TRUE(step.sawRunning);
    EXPECT_FALSE(step.bgRunning);
    EXPECT_FALSE(step.exited);
}

TEST(SpiceMonitor, EngineGivingUpHasNotEndedUntilItAsksToExit)
{
    // ngspice 39 gives up on its thread by printing its give-up line, saying
    // that the thread has ended and only then asking to exit.
    const struct {
        const char* what;
        const char* line;
        // Says whether the line counts as a give-up. The text alone isn't enough: it must come
        // from stderr, since a netlist can print the same words to stdout.
        bool givesUp;
    } cases[] = {
        {"the engine's give-up", "stderr Error: ngspice.dll cannot recover and awaits to be detached", true},
        {"the same text echoed by a netlist", "stdout Error: ngspice.dll cannot recover and awaits to be detached", false},
        {"another error", "stderr Error: unknown subckt: x1", false},
    };
    for (const auto& c : cases) {
        SpiceMonitor monitor;
        monitor.beginRun();
        monitor.engineBackground(true);
        monitor.engineOutput(QString::fromUtf8(c.line));
        // After a give-up line this report is held back, and the engine counts as running until
        // engineExit arrives. In the other cases it takes effect at once.
        monitor.engineBackground(false);
        const SpiceMonitor::WaitStep before = monitor.waitStep(0);
        EXPECT_EQ(before.bgRunning, c.givesUp) << c.what;
        EXPECT_FALSE(before.exited) << c.what;
        EXPECT_EQ(monitor.isBgRunning(), c.givesUp) << c.what;
        // Neither a cleared log nor a new run forgets a give-up under way.
        monitor.clearLog();
        monitor.beginRun();
        EXPECT_EQ(monitor.isBgRunning(), c.givesUp) << c.what;
        // With no exit pending the call returns true at once; with a give-up under way and no time
        // to wait it returns false.
        EXPECT_EQ(monitor.awaitPendingExit(0), !c.givesUp) << c.what;

        std::thread engine([&monitor] {
            QThread::msleep(20);
            monitor.engineExit(1, false);
        });
        EXPECT_TRUE(monitor.awaitPendingExit(60000)) << c.what;
        // Without a give-up, awaitPendingExit returns before the thread has sent its exit. The
        // join makes sure the exit has arrived in every case before the state is read.
        engine.join();
        const SpiceMonitor::WaitStep after = monitor.waitStep(0);
        EXPECT_FALSE(after.bgRunning) << c.what;
        EXPECT_TRUE(after.exited) << c.what;
        EXPECT_FALSE(monitor.isBgRunning()) << c.what;
    }
}

TEST(SpiceMonitor, ConcurrentOutputKeepsEveryLine)
{
    SpiceMonitor monitor;
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&monitor, t] {
            for (int i = 0; i < kLines; ++i) {
                monitor.engineOutput(QStringLiteral("stdout t%1 line %2").arg(t).arg(i));
                monitor.engineStatus(QStringLiteral("tran: %1%").arg(i));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    const QStringList lines = monitor.log().split(QLatin1Char('\n'));
    // 4 threads send 500 outputs and 500 statuses each, and both kinds are logged: 2 * 4 * 500 =
    // 4000 lines. A newline after the last one would add an empty entry.
    EXPECT_EQ(lines.size(), 2 * kThreads * kLines);
    EXPECT_FALSE(lines.contains(QString()));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(lines.contains(QStringLiteral("stdout t%1 line %2").arg(t).arg(kLines - 1)));
}

TEST(EngineCallbacks, ForwardToEventsAndIgnoreNullPointers)
{
    using spice::NgspiceLibrary;
    RecordingEvents events;
    char text[] = "stdout hello";
    char status[] = "tran: 5%";
    // Null user pointer or null text: nothing happens.
    EXPECT_EQ(NgspiceLibrary::cbSendChar(text, 0, nullptr), 0);
    EXPECT_EQ(NgspiceLibrary::cbSendChar(nullptr, 0, &events), 0);
    EXPECT_EQ(NgspiceLibrary::cbSendStat(nullptr, 0, &events), 0);
    EXPECT_EQ(NgspiceLibrary::cbSendStat(status, 0, nullptr), 0);
    EXPECT_EQ(NgspiceLibrary::cbExit(1, false, true, 0, nullptr), 0);
    EXPECT_EQ(NgspiceLibrary::cbBg(false, 0, nullptr), 0);
    EXPECT_TRUE(events.calls.isEmpty());

    EXPECT_EQ(NgspiceLibrary::cbSendChar(text, 0, &events), 0);
    EXPECT_EQ(NgspiceLibrary::cbSendStat(status, 0, &events), 0);
    // The second argument isn't forwarded; the third is the quit flag, as "exit 2" and "exit 0
    // quit" show.
    EXPECT_EQ(NgspiceLibrary::cbExit(2, true, false, 0, &events), 0);
    EXPECT_EQ(NgspiceLibrary::cbExit(0, false, true, 0, &events), 0);
    // The engine's flag says that the thread is not running, so the callback inverts it: false
    // arrives as "background 1" and true as "background 0".
    EXPECT_EQ(NgspiceLibrary::cbBg(false, 0, &events), 0);
    EXPECT_EQ(NgspiceLibrary::cbBg(true, 0, &events), 0);
    EXPECT_EQ(events.calls, (QStringList{QStringLiteral("output stdout hello"), QStringLiteral("status tran: 5%"),
                                         QStringLiteral("exit 2"), QStringLiteral("exit 0 quit"), QStringLiteral("background 1"),
                                         QStringLiteral("background 0")}));
}
