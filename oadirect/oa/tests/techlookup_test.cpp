#include "oatechlookup.h"

#include <gtest/gtest.h>

namespace {

// A look-up extended after rows were appended answers as one built from the
// whole list: the first row of an index or number wins, also when a later
// row repeats it across the point where the list was extended.
TEST(TechNameLookup, ExtendedAnswersAsBuiltFromTheWholeList)
{
    const QList<oa::TechNameRecord> first{{1, 10, "m1"}, {2, 20, "m2"}, {3, 10, "m1again"}};
    const QList<oa::TechNameRecord> later{{4, 20, "m2again"}, {2, 40, "sameIndex"}, {5, 50, "m5"}};
    QList<oa::TechNameRecord> list = first;
    oa::TechNameLookup extended(list);
    list += later;
    extended.extend();
    const oa::TechNameLookup built(list);
    const oa::TechNameLookup* const lookups[] = {&extended, &built};
    for (quint32 key : {0u, 1u, 2u, 3u, 4u, 5u, 10u, 20u, 40u, 50u, 60u}) {
        for (const oa::TechNameLookup* lookup : lookups) {
            // The answers of a walk over the list in order.
            qsizetype firstIndex = -1;
            qsizetype firstNumber = -1;
            qsizetype firstEither = -1;
            for (qsizetype i = list.size() - 1; i >= 0; --i) {
                if (list.at(i).index == key)
                    firstIndex = firstEither = i;
                if (quint32(list.at(i).number) == key)
                    firstNumber = firstEither = i;
            }
            EXPECT_EQ(lookup->byIndex(key), firstIndex < 0 ? nullptr : &list.at(firstIndex)) << key;
            EXPECT_EQ(lookup->byNumber(key), firstNumber < 0 ? nullptr : &list.at(firstNumber)) << key;
            EXPECT_EQ(lookup->byNumberOrIndex(key), firstEither < 0 ? nullptr : &list.at(firstEither)) << key;
        }
    }
}

} // namespace
