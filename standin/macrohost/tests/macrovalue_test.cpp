/*
 * Checks MacroValue both ways: a table of command line texts goes through fromText with a numeric
 * parameter type, and a few finished values go through toString.
 */
#include "macrovalue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using kvmacro::MacroValue;

namespace {

TEST(MacroValue, ReadsCommandLineTextsAsParameterTypes)
{
    const struct {
        const char* text;
        std::int32_t type;
        MacroValue value; // Void: refused
    } cases[] = {
        {"true", 1, MacroValue::boolean(true)},
        {"0", 1, MacroValue::boolean(false)},
        {"yes", 1, MacroValue()},
        {"-2147483648", 2, MacroValue::integer(INT_MIN)},
        {"2147483648", 2, MacroValue()},
        {"12abc", 2, MacroValue()},
        {"", 2, MacroValue()},
        {"-9223372036854775808", 3, MacroValue::int64(-9223372036854775807LL - 1)},
        {"2.5e3", 4, MacroValue::real(2500)},
        {"nan", 4, MacroValue::real(std::nan(""))},
        {"1,5", 4, MacroValue()},
        {"hello", 5, MacroValue::text("hello")},
        {"NULL", 5, MacroValue::null()},
        {"NULL", 6, MacroValue::null()},
        {"0", 6, MacroValue::null()},
        {"0x7ffe0000", 6, MacroValue()},
        {"bytes", 7, MacroValue::text("bytes")},
        {"x", 0, MacroValue()},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so an error left by one refusal cannot satisfy the check of the
        // next.
        MacroValue value;
        std::string error;
        const bool ok = MacroValue::fromText(c.text, c.type, &value, &error);
        // The expected kind doubles as the expected result, so a text to be refused needs only
        // MacroValue() in its row.
        EXPECT_EQ(ok, c.value.kind() != MacroValue::Kind::Void) << c.text << " as " << c.type << ": " << error;
        if (ok)
            EXPECT_EQ(value, c.value) << c.text << " as " << c.type;
        else
            EXPECT_FALSE(error.empty()) << c.text;
    }
}

TEST(MacroValue, PrintsAsKvhostShowsResults)
{
    // Seventeen significant digits let a double be read back as the same number, while a whole
    // real such as -3 prints without a decimal point.
    EXPECT_EQ(MacroValue::real(std::sqrt(2.0)).toString(), "1.4142135623730951");
    EXPECT_EQ(MacroValue::real(-3).toString(), "-3");
    // Written as a subtraction because 9223372036854775808 alone does not fit a long long.
    EXPECT_EQ(MacroValue::int64(-9223372036854775807LL - 1).toString(), "-9223372036854775808");
    EXPECT_EQ(MacroValue::boolean(false).toString(), "false");
    EXPECT_EQ(MacroValue::pointer(nullptr).toString(), "NULL");
    EXPECT_EQ(MacroValue().toString(), "void");
}

} // namespace
