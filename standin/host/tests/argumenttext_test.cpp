/*
 * Checks the text argumentText gives for a QVariant by comparing it with a fixed string. One table
 * drives the test: a row pairs a label and a value with the expected text, and the loop adds the
 * label to the message of a row that fails.
 */
#include "argumenttext.h"

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QStringList>

#include <gtest/gtest.h>

using kvhost::argumentText;

TEST(ArgumentText, EveryKindPrintsStably)
{
    // Text prints in quotes with its own escapes, so its literals here are escaped twice: the four
    // characters a"b\c must print as "a\"b\\c".
    const struct {
        const char* what;
        QVariant value;
        const char* expected;
    } cases[] = {
        {"plain text", QStringLiteral("abc"), "\"abc\""},
        {"quote and backslash escaped", QStringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\""},
        {"control characters escaped", QStringLiteral("l1\nl2\r\t\x01"), "\"l1\\nl2\\r\\t\\x01\""},
        {"non-ASCII kept", QString::fromUtf8("Ωµ"), "\"Ωµ\""},
        {"empty text", QString(), "\"\""},
        {"text list", QStringList{QStringLiteral("a"), QString()}, "[\"a\", \"\"]"},
        {"empty list", QStringList{}, "[]"},
        {"true", true, "true"},
        {"false", false, "false"},
        {"int", -42, "-42"},
        {"double shortest form", 0.1, "0.1"},
        {"double integral", 2.0, "2"},
        {"point", QPoint(3, -4), "(3,-4)"},
        {"polygon", QPolygon({QPoint(0, 0), QPoint(1, 2)}), "[(0,0) (1,2)]"},
        {"number list", QVariant::fromValue(QList<int>{3, -1}), "[3, -1]"},
        {"rect", QRect(1, 2, 30, 40), "rect(1,2,30,40)"},
        {"null image", QImage(), "image(null)"},
        {"image", QImage(4, 3, QImage::Format_RGB32), "image(4x3)"},
        {"bytes", QByteArray("\x01\xff", 2), "bytes(01ff)"},
        {"invalid", QVariant(), "<invalid>"},
    };
    // EXPECT, not ASSERT, so one wrong row does not hide the ones after it.
    for (const auto& c : cases)
        EXPECT_EQ(argumentText(c.value).toStdString(), c.expected) << c.what;
}
