#include "oastringcache.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// Enough texts to fill many rows, looked up twice in an order far from the
// keys' own, with keys between the stored ones, in a table made of texts and
// in one read from string data: every answer must be the string table's own.
TEST(StringCache, AnswersAsTheStringTable)
{
    oa::StringEntries entries;
    QByteArray data;
    for (quint64 i = 0; i < 500; ++i) {
        entries.append({8 * i + 1, QStringLiteral("text_%1").arg(i)});
        data += QByteArray(1, '\0') + QStringLiteral("tx_%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
    }
    const oa::StringList tables[] = {oa::StringList(entries), oa::StringList(data, 0, data.size())};
    for (const oa::StringList& strings : tables) {
        const oa::StringCache cache(strings);
        for (int round = 0; round < 2; ++round)
            for (quint64 step = 0; step < 4100; ++step) {
                const quint64 key = (step * 2654435761u) % 4100;
                EXPECT_EQ(cache.exactly(key), oa::lookupString(strings, key)) << key << " round " << round;
            }
    }
}

} // namespace
