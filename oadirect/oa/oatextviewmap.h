#pragma once

// A map from texts to small values for the table decoder's per-row lookups
// (a net's name among those already kept, a default name among connect
// definitions). One flat array probed linearly: a lookup touches one or two
// neighbouring slots, where node-based maps chase a pointer per entry and Qt's
// string hash alone costs more than decoding the row.
//
// The map keeps views: every text it is given must stay where it is, unchanged,
// while the map is used.

#include <QStringView>

#include <string_view>
#include <utility>
#include <vector>

namespace oa {

// FNV-1a over a text's UTF-16 units: the hashes of all prefixes of a text
// come from one pass over it.
class TextHash {
public:
    void add(char16_t unit) { m_value = (m_value ^ unit) * 0x100000001b3u; }
    size_t value() const { return m_value; }

    static size_t of(QStringView text)
    {
        TextHash hash;
        for (QChar c : text)
            hash.add(c.unicode());
        return hash.value();
    }

private:
    size_t m_value = 0xcbf29ce484222325u;
};

template <typename Value>
class TextViewMap {
public:
    explicit TextViewMap(size_t expected = 0) { m_slots.resize(capacityFor(expected)); }

    // Adds `key` with `value` unless the map holds it; true when added.
    bool insert(QStringView key, Value value)
    {
        const std::u16string_view text = view(key);
        const size_t hash = TextHash::of(key);
        if (m_slots[slotOf(text, hash)].used)
            return false;
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        m_slots[slotOf(text, hash)] = {text, hash, true, std::move(value)};
        ++m_count;
        return true;
    }

    // The value kept for `key`, or null; `hash` is TextHash::of(key).
    const Value* find(QStringView key, size_t hash) const
    {
        const Slot& slot = m_slots[slotOf(view(key), hash)];
        return slot.used ? &slot.value : nullptr;
    }

private:
    struct Slot {
        std::u16string_view key;
        size_t hash = 0;
        bool used = false;
        Value value{};
    };

    static std::u16string_view view(QStringView text)
    {
        return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
    }

    // At most half the slots used, a power of two, at least 16.
    static size_t capacityFor(size_t count)
    {
        size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        return capacity;
    }

    // The slot holding `text`, else the empty slot where it would go (there
    // always is one: at most half are used). The first slot probed comes from
    // the hash's high bits after a multiplication that spreads FNV's weak low
    // bits over all of them.
    size_t slotOf(std::u16string_view text, size_t hash) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t((hash * 0x9e3779b97f4a7c15u) >> 32) & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.used || (slot.hash == hash && slot.key == text))
                return i;
        }
    }

    void grow()
    {
        std::vector<Slot> old(2 * m_slots.size());
        old.swap(m_slots);
        for (Slot& slot : old)
            if (slot.used)
                m_slots[slotOf(slot.key, slot.hash)] = std::move(slot);
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

} // namespace oa
