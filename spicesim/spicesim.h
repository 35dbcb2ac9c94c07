/*
 * Declares the object through which Korvane reaches the simulator, with one override per interface
 * operation and no state besides that simulator.
 */
#pragma once

#include "spicesimulator.h"

#include <ngspicePlugIn.h>

#include <QObject>

// The plug-in's root object: Korvane's ngspicePlugIn on the process's ngspice
// engine. It only delegates; no exception leaves an operation.
class spicesim : public QObject, public ngspicePlugIn {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ngspicePlugIn_iid FILE "spicesim.json")
    Q_INTERFACES(ngspicePlugIn)

public:
    spicesim();
    ~spicesim() override;

    void setResourceDir(const QString& dir) override;
    bool init(QString* err) override;
    QString log() const override;
    void clearLog() override;
    bool loadCircuit(const QStringList& lines, QString* err) override;
    bool command(const QString& command, QString* err) override;
    // With `timeoutMs` 0 the background command is still sent, then a halt is tried and the run
    // fails as timed out.
    bool run(int timeoutMs, QString* err) override;
    // False also when the engine has not been started or has quit.
    bool stop() override;
    bool isRunning() override;
    QString currentPlot() override;
    QStringList plots() override;
    QStringList vectors(const QString& plot) override;
    bool vectorData(const QString& name, ngspiceVector* out) override;
    void setStatusCallback(ngspiceStatusCallback callback, void* user) override;

private:
    spice::SpiceSimulator m_simulator;
};
