#include "oaidmap.h"

#include <QList>

#include <gtest/gtest.h>

#include <cstring>

using oa::IdMap;

namespace {

// Consecutive ids (as row ids are), ids far apart and 0, in numbers that take
// the map through several growths from its smallest size: insert keeps the
// first value of a key, set the last, and absent keys stay absent.
TEST(IdMap, KeepsTheFirstInsertedAndTheLastSetValueThroughGrowth)
{
    IdMap map;
    for (quint32 id = 0; id < 3000; ++id)
        EXPECT_TRUE(map.insert(id, id + 7)) << id;
    for (quint32 id : {0x10000u, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu})
        EXPECT_TRUE(map.insert(id, 1)) << id;
    for (quint32 id = 0; id < 3000; ++id) {
        EXPECT_FALSE(map.insert(id, 0)) << id;
        EXPECT_EQ(map.find(id), id + 7) << id;
    }
    map.set(5, 50);
    map.set(4000, 40);
    EXPECT_EQ(map.find(5), 50u);
    EXPECT_EQ(map.find(4000), 40u);
    EXPECT_EQ(map.find(0xFFFFFFFFu), 1u);
    for (quint32 absent : {3000u, 3999u, 0x10001u, 0x7FFFFFFFu})
        EXPECT_FALSE(map.contains(absent)) << absent;
    EXPECT_EQ(map.find(3001), IdMap::kAbsent);
}

// Maps that hold no key yet (made without room, with room for none, or
// given room for none) answer every key as absent, and then take keys as any
// map does; the wide-key map alike.
TEST(IdMap, AMapWithoutKeysAnswersAbsentAndTakesKeys)
{
    struct Case {
        const char* name;
        IdMap map;
    };
    Case cases[] = {{"made empty", IdMap()}, {"made for none", IdMap(0)}, {"given room for none", IdMap()}};
    cases[2].map.reserve(0);
    for (Case& c : cases) {
        for (quint32 id : {0u, 1u, 0xFFFFFFFEu, 0xFFFFFFFFu})
            EXPECT_EQ(c.map.find(id), IdMap::kAbsent) << c.name << ' ' << id;
        c.map.set(7, 70);
        EXPECT_TRUE(c.map.insert(0, 1)) << c.name;
        EXPECT_FALSE(c.map.insert(7, 71)) << c.name;
        EXPECT_EQ(c.map.find(7), 70u) << c.name;
        EXPECT_EQ(c.map.find(0), 1u) << c.name;
        EXPECT_FALSE(c.map.contains(1)) << c.name;
    }
    oa::IdMapOf<quint64> wide;
    EXPECT_FALSE(wide.contains(quint64(1) << 40));
    wide.set(quint64(1) << 40, 3);
    EXPECT_EQ(wide.find(quint64(1) << 40), 3u);
    EXPECT_FALSE(wide.contains(0));
}

// Room made for more keys than the map holds keeps what it holds, room for
// fewer changes nothing, and keys added afterwards are kept as before.
TEST(IdMap, ReservingRoomKeepsTheKeysHeld)
{
    IdMap map;
    for (quint32 id = 0; id < 20; ++id)
        map.insert(id * 1000, id);
    for (size_t count : {size_t(5), size_t(20), size_t(5000)}) {
        map.reserve(count);
        for (quint32 id = 0; id < 20; ++id)
            EXPECT_EQ(map.find(id * 1000), id) << count << ' ' << id;
        EXPECT_FALSE(map.contains(1)) << count;
    }
    for (quint32 id = 20; id < 5000; ++id)
        EXPECT_TRUE(map.insert(id * 1000, id)) << id;
    EXPECT_FALSE(map.insert(0, 99));
    EXPECT_EQ(map.find(0), 0u);
    EXPECT_EQ(map.find(4999000), 4999u);
}

// Wide keys as the value readers use them, the bits of doubles: many differ
// only in their high half, so the map must keep each key whole (cut to its
// low word they would be one key); a key met twice (0.0 and 0 << 40) keeps
// its first value.
TEST(IdMap, WideKeysDifferingOnlyInTheirHighHalfStayApart)
{
    oa::IdMapOf<quint64> map;
    QList<quint64> keys;
    for (int i = 0; i < 1000; ++i) {
        double d = 0.05 * i;
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        keys.append(bits);
        keys.append(quint64(i) << 40); // low half all zero
    }
    for (qsizetype i = 0; i < keys.size(); ++i)
        map.insert(keys[i], quint32(i));
    for (qsizetype i = 0; i < keys.size(); ++i)
        EXPECT_EQ(map.find(keys[i]), quint32(keys.indexOf(keys[i]))) << i;
    EXPECT_FALSE(map.contains(quint64(1000) << 40));
    EXPECT_FALSE(map.contains(quint64(0x7FF8000000000000))); // a NaN's bits
}

} // namespace
