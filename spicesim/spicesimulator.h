#pragma once

#include "engineapi.h"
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
    // an earlier simulator started.
    SpiceSimulator(EngineApi& engine, SpiceMonitor& monitor);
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
    // Keeps the netlist in a file for `run` to have the engine read.
    bool deferNetlist(const QList<QByteArray>& lines, QString* err);
    // Sends a command that runs on the engine's thread and follows it to its
    // end, within what is left of `timeoutMs` on `timer`.
    bool runInBackground(const QString& bgCommand, const QElapsedTimer& timer, int timeoutMs, bool noJobFails, QString* err);
    // True when the log holds no fatal line; else writes it, annotated.
    bool checkLog(const QString& log, QString* err) const;
    static QStringList fromNgspiceList(char** list);

    EngineApi& m_engine;
    SpiceMonitor& m_monitor;
    QString m_resourceDir;
    bool m_inRun = false;
    int m_stops = 0; // successful halts, so that a run knows whether it was stopped
    // The loaded netlist when it has a command block; null otherwise.
    std::unique_ptr<QTemporaryFile> m_deferredNetlist;
};

} // namespace spice
