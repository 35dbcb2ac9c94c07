/*
 * Listens to signals chosen at run time by giving each connection a slot number of its own, which
 * Qt hands back to qt_metacall. That counts the emission and, when needed, calls record() to build
 * the arguments, write the transcript line and run the hooks. m_signals, m_names and m_tallies
 * grow together and share the slot index, so their entries must stay in step and in place while
 * connections exist. Hooks are kept by signal name and so serve all attached sources.
 */
#include "signalrecorder.h"

#include "argumenttext.h"

#include <algorithm>

namespace kvhost {

QStringList signalDeclarations(const QMetaObject* metaObject)
{
    QStringList declarations;
    // Starting past QObject's own methods leaves out destroyed and objectNameChanged but keeps
    // signals from classes in between.
    for (int i = QObject::staticMetaObject.methodCount(); i < metaObject->methodCount(); ++i) {
        const QMetaMethod method = metaObject->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        QStringList parameters;
        const QList<QByteArray> types = method.parameterTypes();
        const QList<QByteArray> names = method.parameterNames();
        for (int p = 0; p < types.size(); ++p) {
            QString parameter = QString::fromLatin1(types[p]);
            // A signal may declare a parameter without a name; then the type stands alone.
            if (p < names.size() && !names[p].isEmpty())
                parameter += QLatin1Char(' ') + QString::fromLatin1(names[p]);
            parameters << parameter;
        }
        declarations << QStringLiteral("%1(%2)").arg(QString::fromLatin1(method.name()), parameters.join(QLatin1String(", ")));
    }
    return declarations;
}

SignalRecorder::SignalRecorder(QObject* parent)
    : QObject(parent)
    , m_firstSlot(QObject::staticMetaObject.methodCount())
{
}

int SignalRecorder::attach(QObject* source)
{
    const QMetaObject* metaObject = source->metaObject();
    int connected = 0;
    for (int i = QObject::staticMetaObject.methodCount(); i < metaObject->methodCount(); ++i) {
        const QMetaMethod method = metaObject->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // Our slots have no meta-object entry: qt_metacall below receives
        // indices past QObject's own methods and maps them to m_signals.
        const int slot = m_firstSlot + int(m_signals.size());
        // A number is used up only when the connection succeeds, so a failed one leaves no gap in
        // the vectors.
        if (QMetaObject::connect(source, i, this, slot, Qt::AutoConnection)) {
            m_signals.push_back(method);
            m_names.push_back(QString::fromLatin1(method.name()));
            // Picks up hooks registered before this attach; onSignal marks the slots that already
            // exist, so the two calls may come in either order. m_names must be extended first, as
            // back() is the new name.
            m_tallies.push_back({0, std::any_of(m_hooks.begin(), m_hooks.end(),
                                                [&](const auto& h) { return h.first == m_names.back(); })});
            ++connected;
        }
    }
    return connected;
}

void SignalRecorder::onSignal(const QString& name, Hook hook)
{
    m_hooks.emplace_back(name, std::move(hook));
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name)
            m_tallies[i].hooked = true;
}

// Adds up all slots of this name, since overloads and further sources have their own: 3 emissions
// from one object and 2 from another give 5.
int SignalRecorder::count(const QString& name) const
{
    int n = 0;
    for (size_t i = 0; i < m_names.size(); ++i)
        n += m_names[i] == name ? m_tallies[i].count : 0;
    return n;
}

// Resets results only; connections and hooks stay in force.
void SignalRecorder::clear()
{
    m_transcript.clear();
    for (Tally& tally : m_tallies)
        tally.count = 0;
    m_total = 0;
}

int SignalRecorder::qt_metacall(QMetaObject::Call call, int id, void** argv)
{
    // An emission with recording off and no hook stops at its count: a
    // layout read sends millions.
    const int slot = id - m_firstSlot;
    // Ids below m_firstSlot belong to QObject. If m_firstSlot were 5, id 7 would be slot 2.
    if (call != QMetaObject::InvokeMetaMethod || slot < 0)
        return QObject::qt_metacall(call, id, argv);
    if (slot < int(m_tallies.size())) {
        ++m_total;
        Tally& tally = m_tallies[size_t(slot)];
        ++tally.count;
        // tally must not be used after this call, because a hook that attaches a source can
        // reallocate m_tallies.
        if (m_recording || tally.hooked)
            record(size_t(slot), argv);
    }
    // A negative result tells Qt that the call has been handled.
    return -1;
}

void SignalRecorder::record(size_t slot, void** argv)
{
    // Copies: a hook may attach another source.
    const QMetaMethod signal = m_signals[slot];
    const QString name = m_names[slot];
    QVariantList args;
    args.reserve(signal.parameterCount());
    // argv[0] is the place for a return value, so argument p is at argv[p + 1]. QVariant copies
    // the value.
    for (int p = 0; p < signal.parameterCount(); ++p)
        args << QVariant(signal.parameterMetaType(p), argv[p + 1]);
    if (m_recording) {
        QStringList texts;
        for (const QVariant& arg : args)
            texts << argumentText(arg);
        m_transcript << QStringLiteral("%1(%2)").arg(name, texts.join(QLatin1String(", ")));
    }
    // Runs with recording off too; hooks of the same name run in the order they were added.
    for (const auto& [hookName, hook] : m_hooks)
        if (hookName == name)
            hook(args);
}

} // namespace kvhost
