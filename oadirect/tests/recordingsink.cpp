/*
 * Plays the host's side of the signals: slots on the target collect cell names and leave the reply
 * to existCell in `answer`, since a signal itself brings none back.
 */
#include "recordingsink.h"

#include <QVariantList>

RecordingSink::RecordingSink() : OaSignalEmitter(&target)
{
    recorder.attach(&target);
    const auto hold = [this](const QVariantList& args) { cells.insert(args.value(0).toString()); };
    recorder.onSignal(QStringLiteral("addCell"), hold);
    recorder.onSignal(QStringLiteral("pcellPluginMissing"), hold);
    recorder.onSignal(QStringLiteral("existCell"),
                      [this](const QVariantList& args) { answer = cells.contains(args.value(0).toString()); });
}

QString RecordingSink::resolveLibPath(const QString& name, const QString& path)
{
    // A name without an entry keeps the path passed in.
    return libraries.value(name, path);
}

std::string RecordingSink::transcript() const
{
    return recorder.transcript().join(QLatin1Char('\n')).toStdString();
}
