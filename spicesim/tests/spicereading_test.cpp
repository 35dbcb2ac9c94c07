// The simulator on the real engine with read time-outs short enough to pass
// while the engine reads. Every test runs in its own process.
#include "ngspicelibrary.h"
#include "ownprocess.h"
#include "spicesimulator.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using spice::SpiceSimulator;

namespace {

const QString kReadTimedOut = QString::fromLatin1(spice::kReadTimedOut);
const QString kHaltFailed = QString::fromLatin1(spice::kHaltFailed);

// With 1k and 1u the time constant is 1 ms, so the 5 ms transient covers five of them. The pulse
// stays high for 1 s, so the source does not fall again within the run.
const char kRcTransient[] = "rc step response\n"
                            "v1 in 0 pulse(0 1 0 1n 1n 1 2)\n"
                            "r1 in out 1k\n"
                            "c1 out 0 1u\n"
                            ".tran 10u 5m\n"
                            ".end";

// A divider whose subcircuits, ten to a level, expand to 10^depth resistors
// while the engine reads it.
QStringList nestedDivider(int depth)
{
    QStringList lines = {QStringLiteral("nested divider"), QStringLiteral(".subckt s0 a b"), QStringLiteral("r1 a b 1k"),
                         QStringLiteral(".ends")};
    // Level n wraps ten instances of level n-1, so depth 5 gives 10^5 = 100,000 resistors from
    // only 4 + 5 * 12 + 3 = 67 lines; depth 0 leaves the single resistor of s0.
    for (int level = 1; level <= depth; ++level) {
        lines << QStringLiteral(".subckt s%1 a b").arg(level);
        for (int i = 0; i < 10; ++i)
            lines << QStringLiteral("x%1 a b s%2").arg(i).arg(level - 1);
        lines << QStringLiteral(".ends");
    }
    lines << QStringLiteral("v1 1 0 1") << QStringLiteral("xtop 1 0 s%1").arg(depth) << QStringLiteral(".op");
    return lines;
}

// The caller's pointer owns the simulator, and the returned reference is valid only until that
// pointer is reset. A failed init is recorded without leaving the function, as ASSERT_TRUE cannot
// be used where a value is returned.
SpiceSimulator& startedSimulator(std::unique_ptr<SpiceSimulator>& simulator, int readTimeoutMs)
{
    spice::ProcessEngine& engine = spice::processEngine();
    simulator = std::make_unique<SpiceSimulator>(engine.library, engine.monitor, readTimeoutMs);
    simulator->setResourceDir(QStringLiteral(SPICESIM_RESOURCE_DIR));
    QString error;
    EXPECT_TRUE(simulator->init(&error)) << error.toStdString();
    return *simulator;
}

} // namespace

TEST(SpiceReading, ReadBeyondItsTimeOutFailsAndLeavesEngineReady)
{
    SPICE_TEST_IN_OWN_PROCESS();
    const struct {
        const char* what;
        QStringList netlist;
        int readTimeoutMs;
    } cases[] = {
        {"small netlist, time-out of zero", QString::fromLatin1(kRcTransient).split(QLatin1Char('\n')), 0},
        {"100,000 resistors, 100 ms", nestedDivider(5), 100},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SpiceSimulator> hurried;
        SpiceSimulator& simulator = startedSimulator(hurried, c.readTimeoutMs);
        QString error;
        EXPECT_FALSE(simulator.loadCircuit(c.netlist, &error)) << c.what;
        // The engine's halt gives up on a read that goes on for more than
        // about a second; the read then ends in its own time.
        if (error == kReadTimedOut + QLatin1Char('\n') + kHaltFailed) {
            EXPECT_TRUE(simulator.isRunning()) << c.what;
        } else {
            EXPECT_EQ(error, kReadTimedOut) << c.what << ": " << error.toStdString() << "\n" << simulator.log().toStdString();
        }
        // Both simulators drive the one engine of this process, so the impatient one goes before
        // the next is made; the reference simulator is not usable from here on.
        hurried.reset();

        std::unique_ptr<SpiceSimulator> patient;
        SpiceSimulator& later = startedSimulator(patient, spice::kReadTimeoutMs);
        const QStringList rc = QString::fromLatin1(kRcTransient).split(QLatin1Char('\n'));
        QElapsedTimer waited;
        waited.start();
        bool reloaded = false;
        // Only a failed halt is worth another try, as the old read may still be going on; any
        // other error, or 120 seconds, ends the loop.
        while (!(reloaded = later.loadCircuit(rc, &error)) && error == kHaltFailed && waited.elapsed() < 120000)
            QThread::msleep(100);
        ASSERT_TRUE(reloaded) << c.what << ": " << error.toStdString() << "\n" << later.log().toStdString();
        ASSERT_TRUE(later.run(60000, &error)) << c.what << ": " << error.toStdString() << "\n" << later.log().toStdString();
        // The name is tran1 in the second case as well, although the first has already run a
        // transient in the same process.
        EXPECT_EQ(later.currentPlot(), QStringLiteral("tran1")) << c.what;
    }
}
