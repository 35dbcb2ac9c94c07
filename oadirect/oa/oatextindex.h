#pragma once

// The first position of each text in a caller's list, for the table decoder's
// per-row look-ups (a net's name among the nets kept, a default name among
// connect definitions, a layer's name among the layers). One flat array of
// positions probed linearly: a look-up touches one or two neighbouring slots,
// where node-based maps chase a pointer per entry and Qt's string hash alone
// costs more than decoding the row.
//
// The index keeps no texts: it asks the caller for the text at a position,
// and the caller's texts must stay where they are, unchanged, while the index
// is used.

#include <QStringView>

#include <cstring>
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

// `TextAt` gives the text at a caller's position: QStringView(quint32).
template <typename TextAt>
class TextIndex {
public:
    static constexpr quint32 kAbsent = 0xFFFFFFFFu;

    TextIndex(size_t expected, TextAt textAt)
        : m_slots(capacityFor(expected)), m_mask(m_slots.size() - 1), m_textAt(std::move(textAt))
    {
    }

    // The position held for `text`, whose hash is `hash` (TextHash::of);
    // when none, holds `position` for it and answers kAbsent.
    quint32 insert(quint32 position, QStringView text, size_t hash)
    {
        size_t at = slotOf(text, hash);
        if (m_slots[at].tag != 0)
            return m_slots[at].position;
        if (2 * (m_count + 1) > m_mask + 1) {
            grow();
            at = emptySlotFor(hash);
        }
        m_slots[at] = {tagOf(hash), position};
        ++m_count;
        return kAbsent;
    }

    // The position held for `text` (of hash `hash`), or kAbsent.
    quint32 find(QStringView text, size_t hash) const
    {
        const Slot& slot = m_slots[slotOf(text, hash)];
        return slot.tag != 0 ? slot.position : kAbsent;
    }

    // Starts loading the slot a look-up of a text with `hash` probes first:
    // in a large index that is a cache miss, which a caller that knows its
    // texts ahead lets overlap with other work.
    void prefetch(size_t hash) const { __builtin_prefetch(&m_slots[firstSlot(hash)]); }

private:
    // A probed slot holds only a tag of the hash and the position, so that a
    // probe touches 8 bytes and a large index stays in cache. A tag that
    // matches is a text that matches but once in billions; the text is
    // compared all the same.
    struct Slot {
        quint32 tag = 0; // 0: empty
        quint32 position = 0;
    };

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
    size_t slotOf(QStringView text, size_t hash) const
    {
        const Slot* const table = m_slots.data();
        const quint32 tag = tagOf(hash);
        for (size_t i = firstSlot(hash);; i = (i + 1) & m_mask) {
            const Slot& slot = table[i];
            if (slot.tag == 0)
                return i;
            if (slot.tag == tag && sameText(m_textAt(slot.position), text))
                return i;
        }
    }

    // One memcmp: the standard comparison walks the texts a unit at a time.
    static bool sameText(QStringView a, QStringView b)
    {
        return a.size() == b.size()
            && (a.isEmpty() || std::memcmp(a.utf16(), b.utf16(), size_t(a.size()) * sizeof(char16_t)) == 0);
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

    // Rare: callers give the count they expect. The texts are hashed again.
    void grow()
    {
        std::vector<Slot> held(2 * m_slots.size());
        held.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& slot : held) {
            if (slot.tag != 0)
                m_slots[emptySlotFor(TextHash::of(m_textAt(slot.position)))] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask; // m_slots.size() - 1, kept: every probe step masks with it
    size_t m_count = 0; // slots used
    TextAt m_textAt;
};

} // namespace oa
