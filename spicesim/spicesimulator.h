#pragma once

#include "engineapi.h"
#include "spiceconstants.h"
#include "spicemonitor.h"

#include <ngspicePlugIn.h>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>

namespace spice {

// The SPICE operations Korvane calls, on one engine and the monitor its
// callbacks report to. Runs on Korvane's thread; `run` processes that thread's
// events while it waits, so operations can arrive from inside it.
class SpiceSimulator {
public:
    // Starts with an empty log and no status callback, also on an engine that
    // an earlier simulator started. `readTimeoutMs` bounds how long
    // `loadCircuit` waits for the engine to read a netlist.
    SpiceSimulator(EngineApi& engine, SpiceMonitor& monitor, int readTimeoutMs = kReadTimeoutMs);
    // Halts a background simulation; the engine itself lives on.
    ~SpiceSimulator();
    SpiceSimulator(const SpiceSimulator&) = delete;
    SpiceSimulator& operator=(const SpiceSimulator&) = delete;

    void setResourceDir(const QString& dir);
    bool init(QString* err);
    QString log() const;
    void clearLog();
    bool loadCircuit(const QStringList& lines, QString* err);
    bool command(const QString& command, QString* err);
    bool run(int timeoutMs, QString* err);
    bool stop();
    bool isRunning();
    QString currentPlot();
    QStringList plots();
    QStringList vectors(const QString& plot);
    bool vectorData(const QString& name, ngspiceVector* out);
    void setStatusCallback(ngspiceStatusCallback callback, void* user);

private:
    // Points the engine at the data tree below the resource directory.
    void setSpiceLibDir();
    // Turns the engine's quit, which would tear it down for good, into a message.
    void disarmQuit();
    // Asks the engine's background thread to stop; false when it still runs.
    bool haltEngine();
    // Started and not quit: the engine may be called.
    bool isUsable() const;
    // What the engine does on its background thread, which decides how the
    // end of the step is reported.
    enum class BackgroundStep {
        ReadNetlist, // reads a netlist without a command block, for `loadCircuit`
        Simulate,    // runs the analyses, or reads a netlist and runs its command block
        FinishBlock, // runs the analyses after a command block, which may have left none
    };

    // The netlist in a private temporary file for the engine to read; null,
    // with `err` set, when it cannot be written.
    std::unique_ptr<QTemporaryFile> writeNetlist(const QList<QByteArray>& lines, QString* err);
    // Has the engine read the netlist file on its background thread, within
    // the read time-out.
    bool readNetlist(QString* err);
    // Sends a command that runs on the engine's thread and follows it to its
    // end, within what is left of `timeoutMs` on `timer`.
    bool runInBackground(const QString& bgCommand, BackgroundStep step, const QElapsedTimer& timer, int timeoutMs,
                         QString* err);
    // How a finished read of a netlist went (`stopped`: by Korvane's stop).
    bool checkRead(const SpiceMonitor::RunOutcome& outcome, bool stopped, QString* err) const;
    // True when the log holds no fatal line; else writes it, annotated.
    bool checkLog(const QString& log, QString* err) const;
    static QStringList fromNgspiceList(char** list);

    EngineApi& m_engine;
    SpiceMonitor& m_monitor;
    QString m_resourceDir;
    const int m_readTimeoutMs;
    bool m_inRun = false; // a run, or the read of a netlist, waits for the engine
    int m_stops = 0; // successful halts, so that a run knows whether it was stopped
    // The loaded netlist's file, kept until no engine thread can still read it.
    std::unique_ptr<QTemporaryFile> m_netlistFile;
    bool m_sourceAtRun = false; // the netlist has a command block: `run` has the engine read it
};

} // namespace spice
