#include "oanumbertext.h"
#include "oastrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using oa::significantDigitsText;

namespace {

// Qt's own formatting is the reference for every value and precision, for
// the text made on its own and the one made in blocks. One maker serves every
// check, so that its texts fill blocks and go on in new ones.
void expectAsQt(double value, int precision)
{
    static oa::TextBlocks blocks;
    const std::string expected = QString::number(value, 'g', precision).toStdString();
    EXPECT_EQ(significantDigitsText(value, precision).toStdString(), expected)
        << "value " << value << " precision " << precision;
    EXPECT_EQ(significantDigitsText(value, precision, blocks).toStdString(), expected)
        << "value " << value << " precision " << precision << ", in blocks";
}

// Where the fixed and the scientific forms meet (10^-5, 10^-4, 10^(p-1),
// 10^p), on both sides of each, in both signs; the precision's last digit;
// one digit more than the precision (Qt rounds then, and rounds a tie such
// as 1234567890125 away from zero where %g rounds it to even); zero and
// negative zero (Qt writes "0" for both), infinities, NaN, the smallest
// subnormal and the largest double.
TEST(SignificantDigitsText, MatchesQtAtTheFormBoundariesAndSpecialValues)
{
    const double special[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(), 1234567890125.0, 0.5, 2.5, 1.0 / 3, 0.1,
                              100.0, 1e-300, 5e-7, 6.02214076e23};
    for (int precision : {1, 2, 6, 8, 12, 15}) {
        for (double value : special) {
            expectAsQt(value, precision);
            expectAsQt(-value, precision);
        }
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

// Values as stored files hold them: decimals of 1 to 17 digits at every
// decimal exponent a double reaches, and arbitrary bit patterns (most need
// all 17 digits and go to Qt; some are subnormal, infinite or NaN).
TEST(SignificantDigitsText, MatchesQtOnDecimalsOfEveryLengthAndOnArbitraryBits)
{
    std::mt19937_64 random(20261219);
    for (int i = 0; i < 60000; ++i) {
        const int digits = 1 + int(random() % 17);
        std::string text = random() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d)
            text += char('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
        text += "e" + std::to_string(int(random() % 640) - 330);
        const double decimal = std::strtod(text.c_str(), nullptr);
        quint64 bits = random();
        double arbitrary;
        std::memcpy(&arbitrary, &bits, sizeof arbitrary);
        for (int precision : {8, 12, 15}) {
            expectAsQt(decimal, precision);
            expectAsQt(arbitrary, precision);
        }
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
