#pragma once

// The table decoder's look-ups in the string table, each text made once. A
// string table makes a new text at every look-up, and the tables look the
// same keys up again and again: every property of a kind has the same name,
// many values are the same few strings. One flat array probed linearly holds
// the texts made so far.

#include "oastrings.h"

#include <QString>

#include <utility>
#include <vector>

namespace oa {

class StringCache {
public:
    StringCache() : m_slots(kFirstCapacity) {}
    explicit StringCache(const StringList& strings) : m_lookup(strings), m_slots(kFirstCapacity) {}

    // As lookupString: the text stored exactly at `key`, or an empty text.
    QString exactly(quint64 key) const
    {
        const size_t at = slotOf(key);
        if (m_slots[at].used)
            return m_slots[at].text;
        if (2 * (m_count + 1) > m_slots.size()) {
            grow();
            return insert(slotOf(key), key);
        }
        return insert(at, key);
    }

private:
    static constexpr size_t kFirstCapacity = 64;

    struct Slot {
        quint64 key = 0;
        bool used = false;
        QString text;
    };

    // The slot holding `key`, else the empty slot where it would go (at most
    // half are used). Keys are byte offsets: the multiplication spreads them.
    size_t slotOf(quint64 key) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t((key * 0x9e3779b97f4a7c15u) >> 32) & mask;; i = (i + 1) & mask)
            if (!m_slots[i].used || m_slots[i].key == key)
                return i;
    }

    QString insert(size_t at, quint64 key) const
    {
        m_slots[at] = {key, true, m_lookup.exactly(key)};
        ++m_count;
        return m_slots[at].text;
    }

    void grow() const
    {
        std::vector<Slot> old(2 * m_slots.size());
        old.swap(m_slots);
        for (Slot& slot : old)
            if (slot.used)
                m_slots[slotOf(slot.key)] = std::move(slot);
    }

    StringLookup m_lookup;
    mutable std::vector<Slot> m_slots;
    mutable size_t m_count = 0;
};

} // namespace oa
