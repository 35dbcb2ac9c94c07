#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <vector>

namespace kvhost {

// Declarations of the signals a class adds to QObject, in meta-object order, as
// "name(Type name, ...)".
QStringList signalDeclarations(const QMetaObject* metaObject);

// Records every emission of the signals of the objects it is attached to, in
// order, one transcript line per emission: "name(arg, arg)" with arguments as
// argumentText prints them. Hooks run during the emission, after recording, so
// a test can answer a plug-in's question synchronously the way Korvane does.
// Emissions from other threads are queued to the recorder's thread.
class SignalRecorder : public QObject {
public:
    using Hook = std::function<void(const QVariantList& args)>;

    explicit SignalRecorder(QObject* parent = nullptr);

    // Connects every signal that `source`'s class adds to QObject; returns how many.
    int attach(QObject* source);

    // Runs `hook` on each emission of the signal with this name.
    void onSignal(const QString& name, Hook hook);

    // With recording off only counts are kept (for benchmarks).
    void setRecording(bool on) { m_recording = on; }

    const QStringList& transcript() const { return m_transcript; }
    int count(const QString& name) const;
    int total() const { return m_total; }
    void clear();

    int qt_metacall(QMetaObject::Call call, int id, void** argv) override;

private:
    // An emission that is recorded or hooked: its arguments, its transcript line, its hooks.
    void record(size_t slot, void** argv);

    // Our slots have no meta-object entry: they are numbered on from QObject's own methods.
    int m_firstSlot;
    // What an emission looks at: the signal's emissions so far and whether a
    // hook runs on it, side by side, so that one with recording off and no
    // hook costs a count.
    struct Tally {
        int count = 0;
        bool hooked = false;
    };
    // Indexed by our dynamic slot number: the signal, its name and its tally.
    std::vector<QMetaMethod> m_signals;
    std::vector<QString> m_names;
    std::vector<Tally> m_tallies;
    std::vector<std::pair<QString, Hook>> m_hooks;
    QStringList m_transcript;
    int m_total = 0;
    bool m_recording = true;
};

} // namespace kvhost
