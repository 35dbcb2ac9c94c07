#pragma once

#include "oadirectsink.h"
#include "oaPlugInSignals.h"
#include "oasignalemitter.h"
#include "signalrecorder.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

// What Korvane connects to, without a plug-in behind it.
class SignalTarget : public QObject {
    Q_OBJECT

signals:
    OA_PLUGIN_SIGNALS
};

// A sink that lets a reader or writer run without a plug-in object: what it
// sends is recorded in order, one line a signal, and Korvane's side is the
// test's: the settings, the library directories by name, and the cells
// Korvane holds (those it was sent, and the pcells it was told to evaluate),
// from which existCell is answered.
class RecordingSink final : public OaSignalEmitter<SignalTarget, OaDirectSink> {
public:
    RecordingSink();

    bool existCellAnswer() const override { return answer; }
    const OaHostSettings& settings() const override { return hostSettings; }
    QString resolveLibPath(const QString& name, const QString& path) override;

    std::string transcript() const;

    OaHostSettings hostSettings;
    QHash<QString, QString> libraries; // name -> directory
    QSet<QString> cells;
    kvhost::SignalRecorder recorder;

private:
    SignalTarget target;
    bool answer = false;
};
