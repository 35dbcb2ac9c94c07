#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <unordered_map>

namespace pyapi {

// Stand-ins for Korvane's objects, each with a unique address. The registry
// knows which objects were made for the script (owned: must be freed exactly
// once, through the deleter of their own class) and which Korvane keeps
// (borrowed: must never be freed), and notes every free that breaks that.
class FakeObjects {
public:
    // A new object; `label` names it in transcripts (default "<class>#<n>").
    void* make(const QString& className, bool owned, const QString& label = QString());
    // The deleter of `deleterClass` was called with `object`.
    void free(const void* object, const QString& deleterClass);

    // The object's label, "null", or "unknown 0x..." for an address it did not make.
    QString describe(const void* object) const;
    int timesFreed(const void* object) const;
    bool isKnown(const void* object) const;

    // Double frees, frees of borrowed or unknown objects, frees through another class's deleter.
    QStringList violations() const { return m_violations; }
    // Owned objects not freed (yet).
    QStringList unfreed() const;
    int ownedCount() const;

private:
    struct Entry {
        QString className, label;
        bool owned = false;
        int frees = 0;
    };
    const Entry* find(const void* object) const;

    std::deque<Entry> m_entries; // an entry's address is the object's address
    std::unordered_map<const void*, Entry*> m_byAddress;
    QStringList m_violations;
};

} // namespace pyapi
