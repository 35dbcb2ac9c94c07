#include "oatextviewmap.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using oa::TextHash;
using oa::TextViewMap;

namespace {

// Texts that differ only late, only in length or only in a non-Latin unit, in
// numbers that take the map through several growths from its smallest size.
TEST(TextViewMap, KeepsTheFirstValueOfEachTextThroughGrowth)
{
    QStringList texts{QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("net_1"),
        QStringLiteral("net_10"), QString::fromUtf8("n\xc3\xa9t"), QStringLiteral("net")};
    for (int i = 0; i < 1000; ++i)
        texts << QStringLiteral("bus<%1>").arg(i);

    TextViewMap<int> map;
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(map.insert(texts[i], int(i))) << qPrintable(texts[i]);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_FALSE(map.insert(texts[i], -1)) << qPrintable(texts[i]);
        const int* found = map.find(texts[i], TextHash::of(texts[i]));
        ASSERT_NE(found, nullptr) << qPrintable(texts[i]);
        EXPECT_EQ(*found, int(i));
    }
    for (const QString& absent : {QStringLiteral("net_"), QStringLiteral("bus<1000>"), QStringLiteral("abc")})
        EXPECT_EQ(map.find(absent, TextHash::of(absent)), nullptr) << qPrintable(absent);
}

// The connect-definition lookup hashes a name's prefixes in one pass: each
// prefix's running hash must equal the hash of the prefix on its own.
TEST(TextViewMap, RunningHashOfAPrefixIsTheHashOfThePrefix)
{
    const QString name = QString::fromUtf8("vdd_\xc3\xa9_core");
    TextHash running;
    for (qsizetype length = 0; length <= name.size(); ++length) {
        EXPECT_EQ(running.value(), TextHash::of(QStringView(name).left(length))) << length;
        if (length < name.size())
            running.add(name[length].unicode());
    }
}

} // namespace
