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

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace oa {

// A hash of a text that takes its UTF-16 units four at a time. One walk over
// a text gives the hashes of several of its prefixes, each equal to the hash
// of that prefix on its own: a text's hash is its whole words' running hash
// finished with the units left over and the length.
class TextHash {
public:
    static size_t of(QStringView text) { return TextHash(text).ofPrefix(text.size()); }

    // Over `text`, which stays where it is while this is used.
    explicit TextHash(QStringView text) : m_units(text.utf16()) {}

    // The hash of the text's first `length` units; each call's `length` at
    // least the last one's, so that no word is hashed twice.
    size_t ofPrefix(qsizetype length)
    {
        const size_t units = size_t(length);
        const size_t words = units / 4;
        // Worked on in locals: the members may stay in memory across a call.
        quint64 state = m_state;
        for (size_t word = m_words; word < words; ++word)
            state = mix(state ^ wordAt(word), kWordFactor);
        if (words > m_words) {
            m_state = state;
            m_words = words;
        }
        return mix(state ^ partialWordAt(words, units % 4), kEndFactor ^ quint64(units));
    }

private:
    static constexpr quint64 kWordFactor = 0x9e3779b97f4a7c15u;
    static constexpr quint64 kEndFactor = 0xa0761d6478bd642fu;

    // Both halves of the product folded: every input bit reaches every output bit.
    static quint64 mix(quint64 a, quint64 b)
    {
        const unsigned __int128 product = (unsigned __int128)a * b;
        return quint64(product) ^ quint64(product >> 64);
    }

    quint64 wordAt(size_t word) const
    {
        quint64 value;
        std::memcpy(&value, m_units + 4 * word, sizeof value);
        return value;
    }

    // The first `count` (0 to 3) units of word `word`, read without passing them.
    quint64 partialWordAt(size_t word, size_t count) const
    {
        const char16_t* units = m_units + 4 * word;
        quint64 value = 0;
        if (count & 2) {
            quint32 pair;
            std::memcpy(&pair, units, sizeof pair);
            value = pair;
        }
        if (count & 1)
            value |= quint64(units[count & 2]) << (16 * (count & 2));
        return value;
    }

    const char16_t* m_units;
    size_t m_words = 0; // words taken into m_state
    quint64 m_state = 0x8ebc6af09c88c6e3u;
};

template <typename Value>
class TextViewMap {
public:
    explicit TextViewMap(size_t expected = 0) : m_slots(capacityFor(expected)), m_mask(m_slots.size() - 1)
    {
        m_entries.reserve(expected);
    }

    // Adds `key` with `value` unless the map holds it; true when added.
    bool insert(QStringView key, Value value) { return insert(key, TextHash::of(key), std::move(value)); }
    // As above, `hash` being TextHash::of(key).
    bool insert(QStringView key, size_t hash, Value value)
    {
        const std::u16string_view text = view(key);
        size_t at = slotOf(text, hash);
        if (m_slots[at].tag != 0)
            return false;
        const size_t count = m_entries.size();
        if (2 * (count + 1) > m_mask + 1) {
            grow();
            at = emptySlotFor(hash);
        }
        m_slots[at] = {tagOf(hash), quint32(count)};
        m_entries.emplace_back(text.data(), text.size(), std::move(value));
        return true;
    }

    // The value kept for `key`, or null; `hash` is TextHash::of(key).
    const Value* find(QStringView key, size_t hash) const
    {
        const Slot& slot = m_slots[slotOf(view(key), hash)];
        return slot.tag != 0 ? &m_entries[slot.entry].value : nullptr;
    }

    // Starts loading the slot a look-up of a text with `hash` probes first:
    // in a large map that is a cache miss, which a caller that knows its
    // texts ahead lets overlap with other work.
    void prefetch(size_t hash) const { __builtin_prefetch(&m_slots[firstSlot(hash)]); }

private:
    // A probed slot holds only a tag of the hash and where the entry is, so
    // that a probe touches 8 bytes and a large map's slots stay in cache. An
    // entry keeps no hash: a tag that matches is a text that matches but
    // once in billions, and growing, which is rare, hashes the texts again.
    struct Slot {
        quint32 tag = 0; // 0: empty
        quint32 entry = 0;
    };
    // Built in place from the text's parts: an entry built aside and copied
    // in is written as words and read back as one wider load, which waits
    // for the words to be stored.
    struct Entry {
        Entry(const char16_t* units, size_t length, Value value) : key(units, length), value(std::move(value)) {}
        std::u16string_view key;
        Value value;
    };

    static std::u16string_view view(QStringView text)
    {
        return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
    }

    // The hash's low half, never 0 (the empty slot's tag).
    static quint32 tagOf(size_t hash) { return quint32(hash) | 1u; }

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
    // the hash's high half, the tag from its low half.
    size_t slotOf(std::u16string_view text, size_t hash) const
    {
        const Slot* const table = m_slots.data();
        const quint32 tag = tagOf(hash);
        for (size_t i = firstSlot(hash);; i = (i + 1) & m_mask) {
            const Slot& slot = table[i];
            if (slot.tag == 0)
                return i;
            if (slot.tag == tag && sameText(m_entries[slot.entry].key, text))
                return i;
        }
    }

    // One memcmp: the standard comparison walks the texts a unit at a time.
    static bool sameText(std::u16string_view a, std::u16string_view b)
    {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
    }

    size_t firstSlot(size_t hash) const { return size_t(hash >> 32) & m_mask; }

    // The first empty slot from where `hash` starts, for a text known to be absent.
    size_t emptySlotFor(size_t hash) const
    {
        size_t i = firstSlot(hash);
        while (m_slots[i].tag != 0)
            i = (i + 1) & m_mask;
        return i;
    }

    void grow()
    {
        m_slots.assign(2 * m_slots.size(), Slot());
        m_mask = m_slots.size() - 1;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const std::u16string_view key = m_entries[i].key;
            const size_t hash = TextHash::of(QStringView(key.data(), qsizetype(key.size())));
            m_slots[emptySlotFor(hash)] = {tagOf(hash), quint32(i)};
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask; // m_slots.size() - 1, kept: every probe step masks with it
    std::vector<Entry> m_entries; // in the order they were added
};

} // namespace oa
