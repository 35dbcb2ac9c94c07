/*
 * Fills a module with the math constants and functions of one table. Constants go in as text,
 * functions as captureless lambdas that module::function turns into plain function pointers. The
 * parameter and return types of each lambda then decide its type codes, so changing a signature
 * changes what the host is told.
 */
#include "mathbindings.h"

#include "kvbind.h"

#include <cmath>

// The constants must stay quoted: constant() has no double overload, so an unquoted 3.14 would
// convert to int and be defined as "3". The isnan group states bool as its return type so that the
// result gets the bool code whatever type the library call has. Arguments are passed on unchecked
// and special values come from the library, for example NaN for sqrt(-1). atan2 takes y before x,
// as in C.
void kvbind_module_body_Math(kvbind::module& m)
{
    // The texts as written, not computed, so macros see every digit.
    m.constant("M_E", "2.71828182845904523536")
        .constant("M_LOG2E", "1.44269504088896340736")
        .constant("M_LOG10E", "0.434294481903251827651")
        .constant("M_LN2", "0.693147180559945309417")
        .constant("M_LN10", "2.30258509299404568402")
        .constant("M_PI", "3.14159265358979323846")
        .constant("M_PI_2", "1.57079632679489661923")
        .constant("M_PI_4", "0.785398163397448309616")
        .constant("M_SQRT2", "1.41421356237309504880")
        .constant("M_SQRT1_2", "0.707106781186547524401");

    // <cmath> overloads every name, so each binding picks the double form.
    m.function("sin", [](double x) { return std::sin(x); })
        .function("cos", [](double x) { return std::cos(x); })
        .function("tan", [](double x) { return std::tan(x); })
        .function("asin", [](double x) { return std::asin(x); })
        .function("acos", [](double x) { return std::acos(x); })
        .function("atan", [](double x) { return std::atan(x); })
        .function("atan2", [](double y, double x) { return std::atan2(y, x); })
        .function("sinh", [](double x) { return std::sinh(x); })
        .function("cosh", [](double x) { return std::cosh(x); })
        .function("tanh", [](double x) { return std::tanh(x); })
        .function("exp", [](double x) { return std::exp(x); })
        .function("log", [](double x) { return std::log(x); })
        .function("log10", [](double x) { return std::log10(x); })
        .function("pow", [](double base, double exponent) { return std::pow(base, exponent); })
        .function("sqrt", [](double x) { return std::sqrt(x); })
        .function("hypot", [](double x, double y) { return std::hypot(x, y); })
        .function("floor", [](double x) { return std::floor(x); })
        .function("ceil", [](double x) { return std::ceil(x); })
        .function("trunc", [](double x) { return std::trunc(x); })
        .function("round", [](double x) { return std::round(x); })
        .function("fabs", [](double x) { return std::fabs(x); })
        .function("fmod", [](double x, double y) { return std::fmod(x, y); })
        .function("fmin", [](double x, double y) { return std::fmin(x, y); })
        .function("fmax", [](double x, double y) { return std::fmax(x, y); })
        .function("isnan", [](double x) -> bool { return std::isnan(x); })
        .function("isinf", [](double x) -> bool { return std::isinf(x); })
        .function("isfinite", [](double x) -> bool { return std::isfinite(x); });
}
