#include "oatextviewmap.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using oa::TextHash;
using oa::TextViewMap;

namespace {

// Texts that differ only late, only in length (a unit 0 added too) or only in
// a non-Latin unit, in numbers that take the map through several growths from
// its smallest size.
TEST(TextViewMap, KeepsTheFirstValueOfEachTextThroughGrowth)
{
    QStringList texts{QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("net_1"),
        QStringLiteral("net_10"), QString::fromUtf8("n\xc3\xa9t"), QStringLiteral("net"), QString(QChar(0)),
        QStringLiteral("ab") + QChar(0), QStringLiteral("net_1") + QChar(0)};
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

// The connect-definition lookup hashes some of a name's prefixes, shortest
// first, in one walk over it: each prefix's hash must equal the hash of the
// prefix on its own, whichever lengths the walk asks for, inside a word of
// four units or at its end, past a non-Latin unit.
TEST(TextViewMap, HashOfAPrefixIsTheHashOfThePrefix)
{
    const QString name = QString::fromUtf8("vdd_\xc3\xa9_core_12");
    const struct {
        const char* what;
        QList<qsizetype> lengths;
    } cases[] = {
        {"every length", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"word ends only", {4, 8, 12}},
        {"skipping words", {1, 9, 13}},
        {"one length twice", {3, 3, 7}},
        {"the whole name", {13}},
    };
    for (const auto& c : cases) {
        TextHash walk(name);
        for (qsizetype length : c.lengths)
            EXPECT_EQ(walk.ofPrefix(length), TextHash::of(QStringView(name).left(length))) << c.what << ' ' << length;
    }
}

} // namespace
