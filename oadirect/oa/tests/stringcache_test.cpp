#include "oastringcache.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// Enough texts to take the cache through several growths, looked up twice in
// an order far from the keys' own, with keys between the stored ones: every
// answer must be the string table's own.
TEST(StringCache, AnswersAsTheStringTableThroughGrowth)
{
    oa::StringEntries entries;
    for (quint64 i = 0; i < 500; ++i)
        entries.append({8 * i + 1, QStringLiteral("text_%1").arg(i)});
    const oa::StringList strings(entries);
    const oa::StringCache cache(strings);
    for (int round = 0; round < 2; ++round)
        for (quint64 step = 0; step < 4100; ++step) {
            const quint64 key = (step * 2654435761u) % 4100;
            EXPECT_EQ(cache.exactly(key), oa::lookupString(strings, key)) << key << " round " << round;
        }
}

} // namespace
