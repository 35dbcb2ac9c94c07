// The name/value item.
#include "propertyitem2.h"

#include <QList>

#include <gtest/gtest.h>

// Checks propertyItem2, which pairs a name, given as text or as a number, with a value that may be
// text, an int or a float. The tests go from names and the numbers read from them, through setting
// and reading values, to copies that must outlive their source. Each test builds its own items, so
// none depends on another.
TEST(PropertyItem, NumbersFromTextNames)
{
    // The digits of the name are joined and everything else is dropped: "a1b2" gives 12 and "-5"
    // gives 5. Without digits, or with more than an int holds as in "99999999999", the result is
    // 0.
    const std::pair<const char*, int> cases[] = {{"net12", 12}, {"a1b2", 12}, {"abc", 0},
                                                 {"-5", 5},     {"99999999999", 0}, {"", 0}};
    for (const auto& [name, number] : cases) {
        const propertyItem2 item{QString::fromLatin1(name)};
        EXPECT_EQ(item.getNum(), number) << name;
        // isNum tells how the name was given, not what it looks like: "99999999999" is all digits
        // and still a text name.
        EXPECT_FALSE(item.isNum()) << name;
    }
    const propertyItem2 numbered(3, QStringLiteral("inv"));
    EXPECT_TRUE(numbered.isNum());
    EXPECT_EQ(numbered.getNum(), 3);
    EXPECT_EQ(numbered.getString(), QStringLiteral("3"));
    EXPECT_EQ(numbered.getValueString(), QStringLiteral("inv"));
    EXPECT_TRUE(propertyItem2().getString().isNull());
    EXPECT_EQ(propertyItem2().getNum(), 0);
}

TEST(PropertyItem, ValuesAndTheirTexts)
{
    propertyItem2 item(QStringLiteral("w"));
    // An item without a value reads as one space and as -1, so -1 alone does not tell a missing
    // int from a stored one.
    EXPECT_EQ(item.getValueString(), QStringLiteral(" "));
    EXPECT_EQ(item.getValueInt(), -1);

    item.setValue(QStringLiteral("12"));
    EXPECT_EQ(item.getValueInt(), -1) << "a text that holds digits is no int";
    item.setValue(2.5f);
    EXPECT_EQ(item.getValueString(), QStringLiteral("2.5"));
    EXPECT_EQ(item.getValueInt(), -1);
    item.setValue(7);
    EXPECT_EQ(item.getValueInt(), 7);
    EXPECT_EQ(item.getValueString(), QStringLiteral("7"));
    item.setValue(1234567.0f);
    // Floats are written with six significant digits, so 1234567 loses its last digit.
    EXPECT_EQ(item.getValueString(), QStringLiteral("1.23457e+06"));
    item.setValue(QStringLiteral("a"));
    item.setValue(QStringLiteral("b"));
    EXPECT_EQ(item.getValueString(), QStringLiteral("b"));

    item.setName(QStringLiteral("x"));
    EXPECT_EQ(item.getString(), QStringLiteral("x"));
    propertyItem2 renamed(4);
    // Giving a text name to a numbered item makes it a text item.
    renamed.setName(QStringLiteral("y"));
    EXPECT_FALSE(renamed.isNum());
    EXPECT_EQ(propertyItem2(1, 5).getValueInt(), 5);
}

TEST(PropertyItem, CopiesOwnTheirTexts)
{
    auto* first = new propertyItem2(QStringLiteral("name"), QStringLiteral("value"));
    const propertyItem2 copy(*first);
    propertyItem2 assigned(9);
    assigned = *first;
    // The source goes before the copies are read, so a copy that only pointed at its texts would
    // fail here.
    delete first;
    EXPECT_EQ(copy.getString(), QStringLiteral("name"));
    EXPECT_EQ(copy.getValueString(), QStringLiteral("value"));
    EXPECT_EQ(assigned.getValueString(), QStringLiteral("value"));

    QList<propertyItem2> list;
    // A hundred appends and an insertion at the front make the list move its items, which puts
    // copying and destruction to work.
    for (int i = 0; i < 100; ++i)
        list << propertyItem2(QStringLiteral("p%1").arg(i), QString::number(i));
    list.insert(0, propertyItem2(1, QStringLiteral("lib")));
    EXPECT_EQ(list.last().getString(), QStringLiteral("p99"));
    EXPECT_EQ(list.first().getValueString(), QStringLiteral("lib"));
}
