#include "oatextindex.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using oa::TextHash;

namespace {

struct TextAt {
    const QStringList* texts;
    QStringView operator()(quint32 position) const { return texts->at(position); }
};
using Index = oa::TextIndex<TextAt>;

// Texts that differ only late, only in length (a unit 0 added too) or only in
// a non-Latin unit, in numbers that take the index through several growths
// from its smallest size; each text is held again later in the list, where it
// finds its first position.
TEST(TextIndex, KeepsTheFirstPositionOfEachTextThroughGrowth)
{
    QStringList texts{QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("net_1"),
        QStringLiteral("net_10"), QString::fromUtf8("n\xc3\xa9t"), QStringLiteral("net"), QString(QChar(0)),
        QStringLiteral("ab") + QChar(0), QStringLiteral("net_1") + QChar(0)};
    for (int i = 0; i < 1000; ++i)
        texts << QStringLiteral("bus<%1>").arg(i);
    const qsizetype distinct = texts.size();
    texts += texts;

    Index index(0, TextAt{&texts});
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const quint32 held = index.insert(quint32(i), texts[i], TextHash::of(texts[i]));
        EXPECT_EQ(held, i < distinct ? Index::kAbsent : quint32(i - distinct)) << qPrintable(texts[i]);
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(index.find(texts[i], TextHash::of(texts[i])), quint32(i % distinct)) << qPrintable(texts[i]);
    for (const QString& absent : {QStringLiteral("net_"), QStringLiteral("bus<1000>"), QStringLiteral("abc")})
        EXPECT_EQ(index.find(absent, TextHash::of(absent)), Index::kAbsent) << qPrintable(absent);
}

// The connect-definition lookup hashes some of a name's prefixes, shortest
// first, in one walk over it: each prefix's hash must equal the hash of the
// prefix on its own, whichever lengths the walk asks for, inside a word of
// four units or at its end, past a non-Latin unit.
TEST(TextIndex, HashOfAPrefixIsTheHashOfThePrefix)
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
