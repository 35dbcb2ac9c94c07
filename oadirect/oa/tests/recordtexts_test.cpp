#include "oarecordtexts.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace {

// Texts added past the room reserved, the slack given back and a copy
// added to: every position keeps its text, and neither copy sees the
// other's additions.
TEST(RecordTexts, PositionsKeepTheirTextsThroughGrowthSlackAndCopies)
{
    oa::RecordTexts texts;
    EXPECT_TRUE(texts.text(oa::RecordText{}).isNull());
    texts.reserveMore(3);
    QList<oa::RecordText> at;
    for (int i = 0; i < 1000; ++i)
        at.append(texts.add(QStringLiteral("t%1").arg(i)));
    texts.reserveMore(100000);
    oa::RecordTexts copy = texts; // shares the room reserved
    const oa::RecordText added = copy.add(QStringLiteral("copy's own"));
    at.append(texts.add(QStringLiteral("t1000")));
    texts.releaseSlack();
    for (int i = 0; i <= 1000; ++i)
        EXPECT_EQ(texts.text(at[i]), QStringLiteral("t%1").arg(i)) << i;
    EXPECT_EQ(copy.text(added), QStringLiteral("copy's own"));
    EXPECT_EQ(copy.text(at[999]), QStringLiteral("t999"));
    EXPECT_EQ(added.at, at[1000].at) << "both added at the same place, each in its own texts";
    EXPECT_TRUE(texts.text(oa::RecordText{at[1000].at + 1}).isNull()) << "a position never given";
}

} // namespace
