/*
 * Keeps the log of slot calls and the results that slots give back. A recorder finds the living
 * table through g_active, passes its arguments to record and, unless it returns void, then asks
 * result for a value. The mutex guards the log, the configured results and the registry during
 * these steps. Since there is one global pointer, tables must live one after another.
 */
#include "recordingtable.h"

#include <cstdio>
#include <cstdlib>

namespace pyapi {

namespace {

RecordingTable* g_active = nullptr;

QString quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes go first: after the quotes, they would double the ones just added, turning x"y
    // into x\\"y instead of x\"y.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

RecordingTable::RecordingTable()
{
    if (g_active) {
        std::fprintf(stderr, "pyapi: a second recording table while one is alive\n");
        std::abort();
    }
    g_active = this;
    installCatalogue();
}

RecordingTable::~RecordingTable()
{
    g_active = nullptr;
}

// Needs a living table: a slot pointer called after the table's end would dereference null here.
RecordingTable& RecordingTable::active()
{
    return *g_active;
}

void RecordingTable::record(int slot, std::vector<Value> args)
{
    Call call{slot, std::move(args)};
    // The observer is copied under the lock and called after it is released. An observer may call
    // describe, as kvhost's trace does, and that locks the same non-recursive mutex, so calling it
    // inside would deadlock.
    std::function<void(const Call&)> observer;
    {
        QMutexLocker lock(&m_mutex);
        // Only Frees slots touch the registry here. Their first parameter must be a pointer, since
        // std::get throws on another kind.
        auto info = m_infos.find(slot);
        if (info != m_infos.end() && info->second.role.kind == SlotRole::Frees && !call.args.empty())
            m_objects.free(std::get<const void*>(call.args.front()), info->second.role.className);
        m_calls.push_back(call);
        observer = m_observer;
    }
    if (observer)
        observer(call);
}

std::vector<Call> RecordingTable::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

// Empties the log only; configured results, objects and violations stay.
void RecordingTable::clearCalls()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}

// The kind is not checked here: result reads the value with std::get, so a short stored for an int
// slot throws when that slot is called.
void RecordingTable::setResult(int slot, const Value& value)
{
    QMutexLocker lock(&m_mutex);
    m_results[slot] = value;
}

// Ignores setResult. An uncatalogued slot gives monostate, just as a void one does.
Value RecordingTable::defaultResult(int slot) const
{
    QMutexLocker lock(&m_mutex);
    auto info = m_infos.find(slot);
    return info == m_infos.end() ? Value() : info->second.sample;
}

QString RecordingTable::describe(const Value& value) const
{
    // Has an overload for each kind in Value. A new kind needs its own, or std::visit fails to
    // compile or picks another through an implicit conversion.
    struct Describe {
        const FakeObjects& objects;
        QString operator()(std::monostate) const { return QStringLiteral("void"); }
        QString operator()(int v) const { return QStringLiteral("int %1").arg(v); }
        QString operator()(short v) const { return QStringLiteral("short %1").arg(v); }
        QString operator()(unsigned v) const { return QStringLiteral("unsigned %1").arg(v); }
        QString operator()(bool v) const { return v ? QStringLiteral("bool true") : QStringLiteral("bool false"); }
        // Seventeen significant digits identify a double exactly, so 0.1 appears as
        // 0.10000000000000001.
        QString operator()(double v) const { return QStringLiteral("double %1").arg(v, 0, 'g', 17); }
        QString operator()(const QString& v) const { return QStringLiteral("QString ") + quoted(v); }
        QString operator()(const QStringList& v) const
        {
            QStringList items;
            for (const QString& item : v)
                items << quoted(item);
            return QStringLiteral("QStringList [%1]").arg(items.join(QLatin1String(", ")));
        }
        QString operator()(const QPoint& v) const { return QStringLiteral("QPoint (%1,%2)").arg(v.x()).arg(v.y()); }
        QString operator()(const QRect& v) const
        {
            // Prints corners, not a size: QRect(0, 0, 10, 5) gives (0,0,9,4).
            return QStringLiteral("QRect (%1,%2,%3,%4)").arg(v.left()).arg(v.top()).arg(v.right()).arg(v.bottom());
        }
        QString operator()(const QColor& v) const
        {
            return v.isValid() ? QStringLiteral("QColor %1").arg(v.name()) : QStringLiteral("QColor invalid");
        }
        QString operator()(const void* v) const { return QStringLiteral("ptr ") + objects.describe(v); }
        QString operator()(BoxedInt v) const { return QStringLiteral("int* -> %1").arg(v.value); }
        QString operator()(BoxedDouble v) const { return QStringLiteral("double* -> %1").arg(v.value, 0, 'g', 17); }
    };
    QMutexLocker lock(&m_mutex);
    return std::visit(Describe{m_objects}, value);
}

// Must not hold the lock itself, because describing each argument takes it.
QString RecordingTable::describe(const Call& call) const
{
    QStringList args;
    for (const Value& value : call.args)
        args << describe(value);
    return QStringLiteral("slot %1 (%2)").arg(call.slot).arg(args.join(QLatin1String(", ")));
}

} // namespace pyapi
