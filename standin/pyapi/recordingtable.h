#pragma once

// A script-API table of Korvane's shape for tests and kvhost: each slot whose
// signature the catalogue knows records its index and its arguments, as plain
// C++ values, and returns a configurable result. Pointer results are fake
// objects of the registry; deleter slots free through it. Slots the catalogue
// does not know yet are empty (null).

#include "fakeobjects.h"

#include <QColor>
#include <QMutex>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <type_traits>
#include <variant>
#include <vector>

namespace pyapi {

constexpr int kSlotCount = 1701;

// The number in a pointerInt or pointerDouble box, read when the slot was called.
struct BoxedInt {
    int value;
};
struct BoxedDouble {
    double value;
};

using Value = std::variant<std::monostate, int, short, unsigned, bool, double, QString, QStringList, QPoint, QRect,
                           QColor, const void*, BoxedInt, BoxedDouble>;

struct Call {
    int slot;
    std::vector<Value> args;
};

// What a pointer a slot returns or takes means to the registry.
struct SlotRole {
    enum Kind { Plain, Makes, Keeps, Frees } kind = Plain;
    QString className; // Makes / Frees
};
inline SlotRole makes(const QString& className) { return {SlotRole::Makes, className}; }
inline SlotRole keeps() { return {SlotRole::Keeps, QString()}; }
inline SlotRole frees(const QString& className) { return {SlotRole::Frees, className}; }

class RecordingTable {
public:
    // Fills the slots of the catalogue. One table may be alive at a time.
    RecordingTable();
    ~RecordingTable();
    RecordingTable(const RecordingTable&) = delete;
    RecordingTable& operator=(const RecordingTable&) = delete;

    // What Korvane hands to setApi.
    const void* table() const { return m_slots; }

    std::vector<Call> calls() const;
    void clearCalls();
    // Called with each call as it is recorded (kvhost's trace).
    void setObserver(std::function<void(const Call&)> observer) { m_observer = std::move(observer); }

    // The result of `slot` from now on; a `const void*` null makes a pointer slot return null.
    void setResult(int slot, const Value& value);
    // The value the slot returns by default (its kind tells the slot's result type).
    Value defaultResult(int slot) const;
    // Replaces a slot's function (null empties it).
    void setSlot(int slot, void* function) { m_slots[slot] = function; }
    bool isCatalogued(int slot) const { return m_infos.count(slot) != 0; }

    FakeObjects& objects() { return m_objects; }
    const FakeObjects& objects() const { return m_objects; }

    // One line per value: "int 5", "QString \"a\"", "ptr stringList#3"...
    QString describe(const Value& value) const;
    QString describe(const Call& call) const;

    // The table the recorders report to.
    static RecordingTable& active();

    template <int Slot, class Sig>
    void install(const SlotRole& role = SlotRole());
    template <class R>
    R result(int slot);
    void record(int slot, std::vector<Value> args);

private:
    struct SlotInfo {
        SlotRole role;
        Value sample; // default result, of the slot's result type
    };
    void installCatalogue();

    void* m_slots[kSlotCount] = {};
    std::map<int, SlotInfo> m_infos;
    std::map<int, Value> m_results;
    mutable QMutex m_mutex;
    std::vector<Call> m_calls;
    std::function<void(const Call&)> m_observer;
    FakeObjects m_objects;
};

namespace recording {

template <class T>
Value toValue(T value)
{
    if constexpr (std::is_same_v<T, void*>)
        return static_cast<const void*>(value);
    else if constexpr (std::is_same_v<T, int*>)
        return value ? Value(BoxedInt{*value}) : Value(static_cast<const void*>(nullptr));
    else if constexpr (std::is_same_v<T, double*>)
        return value ? Value(BoxedDouble{*value}) : Value(static_cast<const void*>(nullptr));
    else
        return value;
}

// The default result of a slot returning T: values that name the slot, so
// that a transcript shows which slot answered.
template <class T>
Value sampleResult(int slot)
{
    if constexpr (std::is_void_v<T>)
        return std::monostate();
    else if constexpr (std::is_same_v<T, void*>)
        return static_cast<const void*>(nullptr);
    else if constexpr (std::is_same_v<T, bool>)
        return true;
    else if constexpr (std::is_same_v<T, double>)
        return slot + 0.5;
    else if constexpr (std::is_same_v<T, QString>)
        return QStringLiteral("r%1").arg(slot);
    else if constexpr (std::is_same_v<T, QStringList>)
        return QStringList{QStringLiteral("r%1a").arg(slot), QStringLiteral("r%1b").arg(slot)};
    else if constexpr (std::is_same_v<T, QPoint>)
        return QPoint(slot, -slot);
    else if constexpr (std::is_same_v<T, QRect>)
        return QRect(QPoint(slot, slot + 1), QPoint(slot + 2, slot + 3));
    else if constexpr (std::is_same_v<T, QColor>)
        return QColor(slot % 256, (slot / 256) % 256, 7);
    else
        return T(slot);
}

template <int Slot, class Sig>
struct Recorder;
template <int Slot, class R, class... A>
struct Recorder<Slot, R(A...)> {
    static R call(A... args)
    {
        RecordingTable& table = RecordingTable::active();
        table.record(Slot, {toValue<A>(args)...});
        if constexpr (!std::is_void_v<R>)
            return table.result<R>(Slot);
    }
};

} // namespace recording

template <int Slot, class Sig>
void RecordingTable::install(const SlotRole& role)
{
    using Result = typename std::function<Sig>::result_type;
    static_assert(Slot >= 0 && Slot < kSlotCount);
    m_slots[Slot] = reinterpret_cast<void*>(&recording::Recorder<Slot, Sig>::call);
    m_infos[Slot] = {role, recording::sampleResult<Result>(Slot)};
}

template <class R>
R RecordingTable::result(int slot)
{
    QMutexLocker lock(&m_mutex);
    auto configured = m_results.find(slot);
    if constexpr (std::is_same_v<R, void*>) {
        if (configured != m_results.end())
            return const_cast<void*>(std::get<const void*>(configured->second));
        const SlotRole& role = m_infos[slot].role;
        if (role.kind == SlotRole::Makes)
            return m_objects.make(role.className, true);
        return m_objects.make(QStringLiteral("kept"), false);
    } else {
        return std::get<R>(configured != m_results.end() ? configured->second : m_infos[slot].sample);
    }
}

} // namespace pyapi
