/*
 * Hands out addresses that stand for objects and checks how they are freed. Each object is an
 * entry in a deque, its address is the handle, and a map leads from the handle back to the entry.
 * Entries are never erased, so a freed object can still be named and a second free recognised.
 * Broken rules are collected as text and do not stop the program.
 */
#include "fakeobjects.h"

namespace pyapi {

void* FakeObjects::make(const QString& className, bool owned, const QString& label)
{
    // A deque does not move its elements when it grows at the end, so the address returned here
    // stays valid; a vector would invalidate it.
    Entry& entry = m_entries.emplace_back();
    entry.className = className;
    entry.owned = owned;
    // The size already includes the new entry, and one count serves all classes: a layout made
    // after two strans objects is layout#3.
    entry.label = label.isEmpty() ? QStringLiteral("%1#%2").arg(className).arg(m_entries.size()) : label;
    m_byAddress.emplace(&entry, &entry);
    return &entry;
}

void FakeObjects::free(const void* object, const QString& deleterClass)
{
    if (!object) {
        m_violations << QStringLiteral("the deleter of %1 was called with a null pointer").arg(deleterClass);
        return;
    }
    auto found = m_byAddress.find(object);
    if (found == m_byAddress.end()) {
        m_violations << QStringLiteral("the deleter of %1 was called with %2").arg(deleterClass, describe(object));
        return;
    }
    Entry& entry = *found->second;
    ++entry.frees;
    // Borrowed is tested first, so a borrowed object freed by the wrong class gives one note, not
    // two.
    if (!entry.owned)
        m_violations << QStringLiteral("%1 is Korvane's own and was freed through the deleter of %2").arg(entry.label, deleterClass);
    else if (entry.className != deleterClass)
        m_violations << QStringLiteral("%1 was freed through the deleter of %2").arg(entry.label, deleterClass);
    // Equality limits this to one note per object: a third free only raises the count.
    if (entry.frees == 2)
        m_violations << QStringLiteral("%1 was freed twice").arg(entry.label);
}

const FakeObjects::Entry* FakeObjects::find(const void* object) const
{
    auto found = m_byAddress.find(object);
    return found == m_byAddress.end() ? nullptr : found->second;
}

QString FakeObjects::describe(const void* object) const
{
    if (!object)
        return QStringLiteral("null");
    if (const Entry* entry = find(object))
        return entry->label;
    return QStringLiteral("unknown 0x%1").arg(quintptr(object), 0, 16);
}

int FakeObjects::timesFreed(const void* object) const
{
    const Entry* entry = find(object);
    return entry ? entry->frees : 0;
}

bool FakeObjects::isKnown(const void* object) const
{
    return find(object) != nullptr;
}

QStringList FakeObjects::unfreed() const
{
    QStringList labels;
    for (const Entry& entry : m_entries)
        if (entry.owned && entry.frees == 0)
            labels << entry.label;
    return labels;
}

int FakeObjects::ownedCount() const
{
    int count = 0;
    for (const Entry& entry : m_entries)
        count += entry.owned ? 1 : 0;
    return count;
}

} // namespace pyapi
