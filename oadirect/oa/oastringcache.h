#pragma once

// The table decoder's look-ups in the string table, each text made once. A
// string table makes a new text at every look-up, and the tables look the
// same keys up again and again: every property of a kind has the same name,
// many values are the same few strings. One flat array probed linearly finds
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
        size_t at = slotOf(key);
        if (m_slots[at].text != kEmpty)
            return m_texts[m_slots[at].text];
        if (2 * (m_texts.size() + 1) > m_slots.size()) {
            grow();
            at = slotOf(key);
        }
        m_slots[at] = {key, quint32(m_texts.size())};
        m_texts.push_back(m_lookup.exactly(key));
        return m_texts.back();
    }

private:
    static constexpr size_t kFirstCapacity = 64;
    static constexpr quint32 kEmpty = 0xFFFFFFFFu;

    // The texts made so far lie in m_texts, where they stay: a slot is 16
    // bytes, and growing the map moves no text.
    struct Slot {
        quint64 key = 0;
        quint32 text = kEmpty; // position in m_texts
    };

    // The slot holding `key`, else the empty slot where it would go (at most
    // half are used). Keys are byte offsets: the multiplication spreads them.
    size_t slotOf(quint64 key) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t((key * 0x9e3779b97f4a7c15u) >> 32) & mask;; i = (i + 1) & mask)
            if (m_slots[i].text == kEmpty || m_slots[i].key == key)
                return i;
    }

    void grow() const
    {
        std::vector<Slot> old(2 * m_slots.size());
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.text != kEmpty)
                m_slots[slotOf(slot.key)] = slot;
    }

    StringLookup m_lookup;
    mutable std::vector<Slot> m_slots;
    mutable std::vector<QString> m_texts;
};

} // namespace oa
