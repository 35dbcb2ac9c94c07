#include "oanumbertext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using oa::significantDigitsText;

namespace {

// Qt's own formatting is the reference for every value and precision.
void expectAsQt(double value, int precision)
{
    const std::string expected = QString::number(value, 'g', precision).toStdString();
    EXPECT_EQ(significantDigitsText(value, precision).toStdString(), expected)
        << "value " << value << " precision " << precision;
}

void expectAsQtAtEveryPrecision(double value)
{
    for (int precision = 1; precision <= 15; ++precision)
        expectAsQt(value, precision);
}

// A random decimal of 1 to `maxDigits` digits, in either sign, times 10^e
// for e from `lowestExponent` on, `exponents` of them, read as a double.
double randomDecimal(std::mt19937_64& random, int maxDigits, int lowestExponent, int exponents)
{
    const int digits = 1 + int(random() % unsigned(maxDigits));
    std::string text = random() % 2 ? "-" : "";
    for (int d = 0; d < digits; ++d)
        text += char('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
    text += "e" + std::to_string(int(random() % unsigned(exponents)) + lowestExponent);
    return std::strtod(text.c_str(), nullptr);
}

// Values whose text is decided at an edge, each in both signs.
TEST(SignificantDigitsText, MatchesQtOnEdgeValues)
{
    struct Case {
        const char* what;
        double value;
    };
    const double smallPowerOfTwo = std::ldexp(1.0, -60);
    const Case cases[] = {
        {"zero (Qt writes 0 in either sign)", 0.0},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"the smallest subnormal", std::numeric_limits<double>::denorm_min()},
        {"the smallest normal", std::numeric_limits<double>::min()},
        {"the largest double", std::numeric_limits<double>::max()},
        {"a tie at 13 digits, which Qt rounds away from zero and %g to even", 1234567890125.0},
        {"a tie at one digit", 2.5},
        {"a whole number ending in zeros", 100.0},
        {"one digit in the scientific form", 5e-7},
        {"one half", 0.5},
        {"a third, 16 digits", 1.0 / 3},
        {"0.1, stored above the decimal", 0.1},
        {"0.3, stored below the decimal", 0.3},
        {"0.1 + 0.2, 17 digits that round to 0.3 at 15", 0.1 + 0.2},
        {"15 nines", 999999999999999.0},
        {"10^15, a 16th digit", 1e15},
        {"16 digits", 1234567890123456.0},
        {"10^22, the largest power of ten a double holds", 1e22},
        {"10^23, which it does not", 1e23},
        {"a three-digit exponent", 1e-300},
        {"eight digits at a large exponent", 6.02214076e23},
        {"five digits below 1e-17, as stored properties often are", 1.2345e-19},
        {"nine digits below 1e-18", 1.23456789e-19},
        {"ten digits below 1e-18", 1.234567891e-19},
        {"15 digits below 1e-18", 1.23456789012345e-19},
        {"six digits at 1e-22", 4.56789e-22},
        {"15 digits at 1e-27", 9.87654321098765e-27},
        {"one digit at 1e-28", 3e-28},
        {"15 digits at 1e-13", 1.23456789012345e-13},
        {"15 digits at 1e-14", 1.23456789012345e-14},
        {"a power of two, whose step below is half the one above", smallPowerOfTwo},
        {"the double below that power of two", std::nextafter(smallPowerOfTwo, 0.0)},
        {"the double above that power of two", std::nextafter(smallPowerOfTwo, 1.0)},
        {"a small power of two with an exact short decimal", 0.0625},
        {"two to the 49th", std::ldexp(1.0, 49)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectAsQtAtEveryPrecision(c.value);
        expectAsQtAtEveryPrecision(-c.value);
    }
}

// Where the fixed and the scientific forms meet (10^-5, 10^-4, 10^(p-1),
// 10^p), on both sides of each, in both signs, at the precision's last digit
// and at one digit more than the precision (Qt rounds then).
TEST(SignificantDigitsText, MatchesQtAtTheFormBoundaries)
{
    for (int precision = 1; precision <= 15; ++precision) {
        for (int exponent : {-6, -5, -4, -3, precision - 2, precision - 1, precision, precision + 1}) {
            for (const char* mantissa : {"1", "9.5", "1.25", "9.99999999999999", "1.000000000000001"}) {
                const double value = std::strtod((std::string(mantissa) + "e" + std::to_string(exponent)).c_str(),
                                                 nullptr);
                expectAsQt(value, precision);
                expectAsQt(-value, precision);
            }
        }
    }
}

// Short decimals m * 10^k as files mostly hold them, from 10^-30 to 10^22,
// with the doubles one step above and below each (their shortest digits are
// 16 or 17 long, so the text is then the one Qt rounds).
TEST(SignificantDigitsText, MatchesQtOnShortDecimalsAndTheirNeighbours)
{
    std::mt19937_64 random(20261220);
    for (int i = 0; i < 20000; ++i) {
        const double decimal = randomDecimal(random, 7, -30, 53);
        expectAsQtAtEveryPrecision(decimal);
        expectAsQtAtEveryPrecision(std::nextafter(decimal, std::numeric_limits<double>::infinity()));
        expectAsQtAtEveryPrecision(std::nextafter(decimal, -std::numeric_limits<double>::infinity()));
    }
}

// Decimals of 1 to 17 digits at every decimal exponent a double reaches, and
// arbitrary bit patterns (most need all 17 digits and go to Qt; some are
// subnormal, infinite or NaN).
TEST(SignificantDigitsText, MatchesQtOnDecimalsOfEveryLengthAndOnArbitraryBits)
{
    std::mt19937_64 random(20261219);
    for (int i = 0; i < 60000; ++i) {
        const double decimal = randomDecimal(random, 17, -330, 640);
        quint64 bits = random();
        double arbitrary;
        std::memcpy(&arbitrary, &bits, sizeof arbitrary);
        expectAsQtAtEveryPrecision(decimal);
        expectAsQtAtEveryPrecision(arbitrary);
    }
}

// Precisions outside 1 to 15 are Qt's to format as well.
TEST(SignificantDigitsText, LeavesOtherPrecisionsToQt)
{
    for (int precision : {-1, 0, 16, 17, 30})
        for (double value : {1.5, 123456.0, 1e-7, 0.1})
            expectAsQt(value, precision);
}

} // namespace
