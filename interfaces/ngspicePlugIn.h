#pragma once

#include "korvaneiid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtPlugin>

// Korvane's status callback: called on Korvane's own thread while `run` waits,
// only when the status text or percent changed. Korvane owns `user`.
typedef void (*ngspiceStatusCallback)(const QString& status, double percent, void* user);

// One result vector, allocated by Korvane and filled by `vectorData`.
struct ngspiceVector {
    QString name;
    QString type; // "time", "frequency", "voltage", "current", else the engine's type number
    bool isScale = false;
    bool isComplex = false;
    QList<double> realValues; // value, or real part of a complex value
    QList<double> imagValues; // imaginary parts; empty for a real vector
};

// Korvane's SPICE simulator interface. An `err` may be null; a failing operation
// writes its message there, a succeeding one leaves it untouched.
class ngspicePlugIn {
public:
    virtual ~ngspicePlugIn() = default;
    virtual void setResourceDir(const QString& dir) = 0;
    virtual bool init(QString* err) = 0;
    virtual QString log() const = 0;
    virtual void clearLog() = 0;
    virtual bool loadCircuit(const QStringList& lines, QString* err) = 0;
    virtual bool command(const QString& command, QString* err) = 0;
    virtual bool run(int timeoutMs, QString* err) = 0;
    virtual bool stop() = 0;
    virtual bool isRunning() = 0;
    virtual QString currentPlot() = 0;
    virtual QStringList plots() = 0;
    virtual QStringList vectors(const QString& plot) = 0;
    virtual bool vectorData(const QString& name, ngspiceVector* out) = 0;
    virtual void setStatusCallback(ngspiceStatusCallback callback, void* user) = 0;
};

#define ngspicePlugIn_iid KORVANE_IID("ngspicePlugIn/1.1")
Q_DECLARE_INTERFACE(ngspicePlugIn, ngspicePlugIn_iid)
