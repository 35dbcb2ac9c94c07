/*
 * Supplies the netlists and helpers with which tests drive the simulator through its plug-in
 * interface. loadSpice fills a LoadedSpice, loadAndRun passes a netlist through netlistLines to
 * the engine and runs it, and realValues then reads a result by name.
 */
#include "spicefixture.h"

namespace spicetest {

// The pulse stays high for 1 s, so within the 5 ms simulated it acts as a plain step.
const char kRcTransient[] = "rc step response\n"
                            "v1 in 0 pulse(0 1 0 1n 1n 1 2)\n"
                            "r1 in out 1k\n"
                            "c1 out 0 1u\n"
                            ".tran 10u 5m\n"
                            ".end\n";

const char kRcAcSweep[] = "rc ac sweep\n"
                          "v1 in 0 dc 0 ac 1\n"
                          "r1 in out 1k\n"
                          "c1 out 0 1u\n"
                          ".ac dec 10 1 1meg\n"
                          ".end\n";

// 50 ms at a 10 ns step makes 5,000,000 steps.
const char kLongTransient[] = "long transient\n"
                              "v1 in 0 pulse(0 1 0 1n 1n 0.5m 1m)\n"
                              "r1 in out 1k\n"
                              "c1 out 0 100n\n"
                              ".tran 10n 50m\n"
                              ".end\n";

const char kSecondTransient[] = "second transient\n"
                                "v1 in 0 pulse(0 1 0 1n 1n 0.5m 1m)\n"
                                "r1 in out 1k\n"
                                "c1 out 0 100n\n"
                                ".tran 10n 3m\n"
                                ".end\n";

void loadSpice(LoadedSpice& loaded, bool start)
{
    // ASSERT_* returns from this helper alone, so a caller that doesn't check for fatal failures
    // goes on with a null spice.
    QString error;
    ASSERT_TRUE(loaded.handle.load(QStringLiteral("spicesim"), &error)) << error.toStdString();
    loaded.spice = loaded.handle.as<ngspicePlugIn>();
    ASSERT_NE(loaded.spice, nullptr);
    loaded.spice->setResourceDir(QStringLiteral(SPICESIM_RESOURCE_DIR));
    if (start) {
        ASSERT_TRUE(loaded.spice->init(&error)) << error.toStdString();
    }
}

void loadAndRun(ngspicePlugIn& spice, const char* netlist, int timeoutMs)
{
    QString error;
    ASSERT_TRUE(spice.loadCircuit(netlistLines(netlist), &error)) << error.toStdString() << "\n" << spice.log().toStdString();
    ASSERT_TRUE(spice.run(timeoutMs, &error)) << error.toStdString() << "\n" << spice.log().toStdString();
}

QStringList netlistLines(const char* netlist)
{
    // The final newline yields an empty last element: "a\n.end\n" becomes "a", ".end" and "".
    return QString::fromUtf8(netlist).split(QLatin1Char('\n'));
}

QList<double> realValues(ngspicePlugIn& spice, const QString& name)
{
    ngspiceVector vector;
    // ASSERT_* can't be used in a function that returns a value, so a missing vector is recorded
    // as a failure and the caller still gets a list.
    EXPECT_TRUE(spice.vectorData(name, &vector)) << "no vector " << name.toStdString();
    return vector.realValues;
}

} // namespace spicetest
