#pragma once

// A map from 32-bit keys (row ids, layer numbers, value ids) to 32-bit values
// (mostly positions in a record list) for the table decoder's look-ups. One
// flat array of 8-byte slots probed linearly: a look-up costs a multiplication
// and a probe or two, where Qt's hash allocates a node span per few entries
// and costs more to fill than the few rows a small table looks up. The same
// map with 64-bit keys (the bits of a double) has 16-byte slots. A map takes
// its slots at its first key: a decode keeps many maps that most files leave
// empty.

#include <QtGlobal>

#include <vector>

namespace oa {

template <typename Key>
class IdMapOf {
public:
    // What find() gives for a key without a value; never stored.
    static constexpr quint32 kAbsent = 0xFFFFFFFFu;

    explicit IdMapOf(size_t expected = 0) { reserve(expected); }

    // Keeps `value` for `key` unless the map holds the key; true when kept.
    // `value` must not be kAbsent.
    bool insert(Key key, quint32 value)
    {
        if (m_slots.empty())
            rehash(capacityFor(1));
        size_t at = slotOf(key);
        if (m_slots[at].value != kAbsent)
            return false;
        if (2 * (m_count + 1) > m_slots.size()) {
            rehash(2 * m_slots.size());
            at = slotOf(key);
        }
        m_slots[at] = {key, value};
        ++m_count;
        return true;
    }

    // Makes room for `count` keys in all at once, so that adding them does
    // not grow the map step by step.
    void reserve(size_t count)
    {
        if (count > 0 && capacityFor(count) > m_slots.size())
            rehash(capacityFor(count));
    }

    // Sets the value of `key`, kept or not.
    void set(Key key, quint32 value)
    {
        if (!insert(key, value))
            m_slots[slotOf(key)].value = value;
    }

    // The value kept for `key`, or kAbsent.
    quint32 find(Key key) const { return m_slots.empty() ? kAbsent : m_slots[slotOf(key)].value; }
    bool contains(Key key) const { return find(key) != kAbsent; }

private:
    struct Slot {
        Key key = 0;
        quint32 value = kAbsent;
    };

    // At most half the slots used, a power of two, at least 16.
    static size_t capacityFor(size_t count)
    {
        size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        return capacity;
    }

    // The slot holding `key`, else the empty slot where it would go (at most
    // half are used), in a map that has slots. Keys are often consecutive:
    // the multiplication spreads them. A wide key's high half is folded in
    // first: doubles differ there.
    size_t slotOf(Key key) const
    {
        const size_t mask = m_slots.size() - 1;
        const quint64 folded = quint64(key) ^ (quint64(key) >> 32);
        for (size_t i = size_t((folded * 0x9e3779b97f4a7c15u) >> 32) & mask;; i = (i + 1) & mask)
            if (m_slots[i].value == kAbsent || m_slots[i].key == key)
                return i;
    }

    void rehash(size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.value != kAbsent)
                m_slots[slotOf(slot.key)] = slot;
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

using IdMap = IdMapOf<quint32>;

} // namespace oa
