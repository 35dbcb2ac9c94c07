/*
 * Checks the cbind_stdlib plug-in through a loaded session: first its registration table, then the
 * results of calls made by name. The calls cover ordinary values, null text, text that holds no
 * number, and both ends of the integer ranges.
 */
#include "bindingtesting.h"

#include <climits>

using namespace cbindtest;

namespace {

TEST(StdlibBinding, RegistersItsTable)
{
    auto bindings = loadBindings("cbind_stdlib");
    ASSERT_TRUE(bindings);
    // strtol and labs have result code 3 where atoi and abs have 2, and strtol takes two
    // arguments, without the end pointer of C.
    EXPECT_TRUE(matchesTable(bindings->host().registrations(),
                             {function("atoi", 2, {5}), function("atof", 4, {5}), function("strtol", 3, {5, 2}),
                              function("abs", 2, {2}), function("labs", 3, {3})}));
}

TEST(StdlibBinding, ConvertsAndTakesMagnitudes)
{
    auto bindings = loadBindings("cbind_stdlib");
    ASSERT_TRUE(bindings);
    const MacroValue null = MacroValue::null();
    auto text = [](const char* t) { return MacroValue::text(t); };
    // Base 0 lets the prefix choose, so "0x1f" is read as hexadecimal 31. Text beyond the 64-bit
    // range stops at LLONG_MAX, and " -7 apples" is read up to the first character that is no
    // digit.
    const struct {
        const char* function;
        std::vector<MacroValue> args;
        MacroValue result;
    } cases[] = {
        {"atoi", {text("42")}, MacroValue::integer(42)},
        {"atoi", {text(" -7 apples")}, MacroValue::integer(-7)},
        {"atoi", {text("none")}, MacroValue::integer(0)},
        {"atoi", {null}, MacroValue::integer(0)},
        {"atof", {text("2.5e1")}, MacroValue::real(25)},
        {"atof", {null}, MacroValue::real(0)},
        {"strtol", {text("ff"), MacroValue::integer(16)}, MacroValue::int64(255)},
        {"strtol", {text("0x1f"), MacroValue::integer(0)}, MacroValue::int64(31)},
        {"strtol", {text("-9223372036854775808"), MacroValue::integer(10)}, MacroValue::int64(LLONG_MIN)},
        {"strtol", {text("99999999999999999999"), MacroValue::integer(10)}, MacroValue::int64(LLONG_MAX)},
        {"strtol", {null, MacroValue::integer(10)}, MacroValue::int64(0)},
        {"abs", {MacroValue::integer(-5)}, MacroValue::integer(5)},
        {"abs", {MacroValue::integer(INT_MAX)}, MacroValue::integer(INT_MAX)},
        {"abs", {MacroValue::integer(INT_MIN)}, MacroValue::integer(INT_MIN)},
        {"labs", {MacroValue::int64(-7)}, MacroValue::int64(7)},
        {"labs", {MacroValue::int64(LLONG_MIN)}, MacroValue::int64(LLONG_MIN)},
    };
    // The failure message prints args[0], so a row needs at least one argument.
    for (const auto& c : cases)
        EXPECT_TRUE(returns(bindings->host().callFunction(c.function, c.args), c.result))
            << c.function << "(" << c.args[0].toString() << ")";
}

} // namespace
