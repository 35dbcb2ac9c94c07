// Time of one transient through spicesim (loadCircuit + run, engine already
// started) against ngspice's batch mode ("ngspice -b -r FILE", a whole process)
// on the same netlist. Target: plug-in within 1.1 x engine + 50 ms.
#include "pluginhandle.h"

#include <ngspicePlugIn.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 3;

const char kNetlist[] = "benchmark transient\n"
                        "v1 in 0 pulse(0 1 0 1n 1n 0.5m 1m)\n"
                        "r1 in out 1k\n"
                        "c1 out 0 100n\n"
                        ".tran 10n 3m\n"
                        ".end\n";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of one plug-in run, or a negative value on failure.
double timePlugin(ngspicePlugIn& spice)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!spice.loadCircuit(QString::fromLatin1(kNetlist).split(QLatin1Char('\n')), &error) || !spice.run(600000, &error)) {
        std::fprintf(stderr, "plug-in run failed: %s\n", qPrintable(error));
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds of one "ngspice -b" process, or a negative value on failure.
// Batch mode simulates only when its results go somewhere: a raw file.
double timeBatch(const QString& netlistPath, const QString& rawPath)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(NGSPICE_PROGRAM), {QStringLiteral("-b"), QStringLiteral("-r"), rawPath, netlistPath});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "ngspice -b failed: %s\n", process.readAll().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString netlistPath = dir.filePath(QStringLiteral("bench.cir"));
    QFile file(netlistPath);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(kNetlist) < 0)
        return 1;
    file.close();

    kvhost::PluginHandle handle;
    QString error;
    if (!handle.load(QStringLiteral("spicesim"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ngspicePlugIn* spice = handle.as<ngspicePlugIn>();
    spice->setResourceDir(QStringLiteral(SPICESIM_RESOURCE_DIR));
    QElapsedTimer startTimer;
    startTimer.start();
    if (!spice->init(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double startMs = startTimer.nsecsElapsed() / 1e6;

    std::vector<double> plugin, batch;
    for (int round = 0; round < kRounds; ++round) {
        plugin.push_back(timePlugin(*spice));
        batch.push_back(timeBatch(netlistPath, dir.filePath(QStringLiteral("bench.raw"))));
        if (plugin.back() < 0 || batch.back() < 0)
            return 1;
    }
    const double pluginMs = median(plugin), batchMs = median(batch);
    const double limitMs = 1.1 * batchMs + 50;
    std::printf("engine start in plug-in:   %8.1f ms (once per process)\n", startMs);
    std::printf("plug-in loadCircuit + run: %8.1f ms (median of %d)\n", pluginMs, kRounds);
    std::printf("ngspice -b (whole process):%8.1f ms (median of %d)\n", batchMs, kRounds);
    std::printf("ratio plug-in / batch:     %8.3f\n", pluginMs / batchMs);
    std::printf("target plug-in <= 1.1 x batch + 50 ms = %.1f ms: %s\n", limitMs, pluginMs <= limitMs ? "met" : "NOT met");
    return 0;
}
