/*
 * Loads the cbind_math plug-in and checks it in two ways: the recorded registrations against a
 * table written out by hand, then the results of calls against expected values. Both tests load
 * the bindings anew and stop if that fails, since everything after it needs the host.
 */
#include "bindingtesting.h"

#include <cmath>
#include <limits>

using namespace cbindtest;

namespace {

TEST(MathBinding, RegistersItsTable)
{
    auto bindings = loadBindings("cbind_math");
    ASSERT_TRUE(bindings);
    // In function() and functions() the first number is the result code and the braces hold the
    // parameter codes, with 4 for double and 1 for bool: isnan is therefore 1, {4} and atan2 is 4,
    // {4, 4}.
    EXPECT_TRUE(matchesTable(bindings->host().registrations(),
                             table({{define("M_E", "2.71828182845904523536"), define("M_LOG2E", "1.44269504088896340736"),
                                     define("M_LOG10E", "0.434294481903251827651"),
                                     define("M_LN2", "0.693147180559945309417"),
                                     define("M_LN10", "2.30258509299404568402"),
                                     define("M_PI", "3.14159265358979323846"),
                                     define("M_PI_2", "1.57079632679489661923"),
                                     define("M_PI_4", "0.785398163397448309616"),
                                     define("M_SQRT2", "1.41421356237309504880"),
                                     define("M_SQRT1_2", "0.707106781186547524401")},
                                    functions({"sin", "cos", "tan", "asin", "acos", "atan"}, 4, {4}),
                                    {function("atan2", 4, {4, 4})},
                                    functions({"sinh", "cosh", "tanh", "exp", "log", "log10"}, 4, {4}),
                                    {function("pow", 4, {4, 4}), function("sqrt", 4, {4}), function("hypot", 4, {4, 4})},
                                    functions({"floor", "ceil", "trunc", "round", "fabs"}, 4, {4}),
                                    functions({"fmod", "fmin", "fmax"}, 4, {4, 4}),
                                    functions({"isnan", "isinf", "isfinite"}, 1, {4})})));
}

TEST(MathBinding, CallsBehaveAsTheCLibrary)
{
    auto bindings = loadBindings("cbind_math");
    ASSERT_TRUE(bindings);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Several inputs separate similar behaviours: round moves halves away from zero (-2.5 gives
    // -3), trunc drops the fraction (-1.5 gives -1) while floor goes down (-2), and fmin and fmax
    // ignore a single NaN. atan2(1, -1) is three quarters of pi; with its arguments swapped it
    // would be minus a quarter of pi.
    const struct {
        const char* function;
        std::vector<double> args;
        MacroValue result;
    } cases[] = {
        {"sqrt", {2}, MacroValue::real(std::sqrt(2.0))},
        {"round", {-2.5}, MacroValue::real(-3)},
        {"round", {2.5}, MacroValue::real(3)},
        {"trunc", {-1.5}, MacroValue::real(-1)},
        {"floor", {-1.5}, MacroValue::real(-2)},
        {"fmin", {nan, 1}, MacroValue::real(1)},
        {"fmax", {1, nan}, MacroValue::real(1)},
        {"atan2", {1, -1}, MacroValue::real(std::atan2(1.0, -1.0))},
        {"pow", {2, 10}, MacroValue::real(1024)},
        {"hypot", {3, 4}, MacroValue::real(5)},
        {"fmod", {7, 3}, MacroValue::real(1)},
        {"log", {0}, MacroValue::real(-inf)},
        {"sqrt", {-1}, MacroValue::real(nan)},
        {"isnan", {nan}, MacroValue::boolean(true)},
        {"isinf", {-inf}, MacroValue::boolean(true)},
        {"isfinite", {inf}, MacroValue::boolean(false)},
        {"isfinite", {1}, MacroValue::boolean(true)},
    };
    for (const auto& c : cases) {
        std::vector<MacroValue> args;
        for (double a : c.args)
            args.push_back(MacroValue::real(a));
        // The sqrt(-1) case expects NaN, which a plain == on doubles would never match.
        EXPECT_TRUE(returns(bindings->host().callFunction(c.function, args), c.result)) << c.function;
    }
}

} // namespace
