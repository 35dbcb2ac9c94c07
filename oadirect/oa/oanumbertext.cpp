#include "oanumbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace oa {

namespace {

// Room for a text made here: a sign, 15 digits, a point and the zeros of
// 0.000ddd or an exponent such as e-308.
constexpr int kTextRoom = 32;

// A double's shortest round-trip digits, without trailing zeros, and the
// decimal exponent of the first: 2.5e-3 has the digits "25" and exponent -3.
// They lie in `room` from `first` on, where they were simplest to write.
struct ShortestDigits {
    char room[20];
    int first;
    int count;
    int exponent;

    const char* digits() const { return room + first; }
};

// 5^0 to 5^27, the powers of five below 2^64.
constexpr std::uint64_t kPowersOfFive[] = {1ull,
                                           5ull,
                                           25ull,
                                           125ull,
                                           625ull,
                                           3125ull,
                                           15625ull,
                                           78125ull,
                                           390625ull,
                                           1953125ull,
                                           9765625ull,
                                           48828125ull,
                                           244140625ull,
                                           1220703125ull,
                                           6103515625ull,
                                           30517578125ull,
                                           152587890625ull,
                                           762939453125ull,
                                           3814697265625ull,
                                           19073486328125ull,
                                           95367431640625ull,
                                           476837158203125ull,
                                           2384185791015625ull,
                                           11920928955078125ull,
                                           59604644775390625ull,
                                           298023223876953125ull,
                                           1490116119384765625ull,
                                           7450580596923828125ull};
constexpr int kLargestPowerOfFive = 27;
// "00" to "99", each two digits in a row.
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";
constexpr std::uint64_t kSixteenDigitsEnd = 10000000000000000ull;

// The shortest digits of a positive normal `magnitude` where they are at
// most 15 and it lies between about 1e-27 and 1e15 (0.18, 1e-06, 2.5, 300,
// 1.2345e-19); false where this does not find them.
//
// The value is M * 2^q (M of 53 bits), and m is the integer nearest to
// value * 10^k. k is 14 - E', with E' the decimal exponent or one below it,
// so that m has 15 digits or 16 below 2 * 10^15; but at most 27, where 5^k
// would pass 2^64, which leaves 28 + E digits below 1e-13. The decimal
// m * 10^-k reads back as the value when it lies within half the double
// step 2^q of it (a quarter below a power of two, where the step below is
// half as wide); with the exact integers X = m * 2^-(q + k) and
// Y = M * 5^k, that is |X - Y| < 5^k / 2 (or / 4). 5^k is odd, so no tie
// arises. A decimal of at most 15 digits that reads back as the value is
// its only one: such decimals lie at least 10^-15 of their size apart, over
// four times a double's step. So m's digits without its trailing zeros, if
// at most 15, are the shortest ones, with no other of their length, as
// to_chars gives them. Where the value has such a decimal of no more digits
// than m, m is that decimal scaled: half a step times 10^k is at most
// 2^-53 * 2 * 10^15, under a quarter.
bool shortDecimalDigits(double magnitude, ShortestDigits& out)
{
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    constexpr std::uint64_t hiddenBit = 1ull << 52;
    const std::uint64_t significand = (bits & (hiddenBit - 1)) | hiddenBit;
    const int binaryExponent = int(bits >> 52) - 1023; // the value is in [2^e, 2^(e+1))
    // E' = floor(e * log10(2)), exact for every double's e.
    const int decimalExponentBelow = (binaryExponent * 78913) >> 18;
    const int k = std::min(kLargestPowerOfFive, 14 - decimalExponentBelow);
    const int shift = 52 - binaryExponent - k; // -(q + k): value * 10^k is Y / 2^shift
    // With these, Y + 2^(shift - 1) below stays under 2^128.
    if (k < 0 || shift < 1 || shift > 127)
        return false;

    using Wide = unsigned __int128;
    const std::uint64_t power = kPowersOfFive[k];
    const Wide scaled = Wide(significand) * power; // Y, under 2^116
    const Wide nearest = (scaled + (Wide(1) << (shift - 1))) >> shift;
    if (nearest >= kSixteenDigitsEnd)
        return false;
    std::uint64_t m = std::uint64_t(nearest);
    const Wide back = Wide(m) << shift; // X
    const bool below = back < scaled;
    const Wide off = below ? scaled - back : back - scaled;
    if (off > (below && significand == hiddenBit ? power >> 2 : power >> 1))
        return false;

    // m is below 10^16 and not zero (it reads back as a normal value), so it
    // has at most 15 trailing zeros: 8 + 4 + 2 + 1 of them cover every count.
    int trailingZeros = 0;
    for (const auto& [divisor, zeros] : {std::pair{100000000ull, 8}, {10000ull, 4}, {100ull, 2}, {10ull, 1}}) {
        if (m % divisor == 0) {
            m /= divisor;
            trailingZeros += zeros;
        }
    }
    // Two digits a step, from the last.
    char* const end = out.room + sizeof out.room;
    char* first = end;
    for (; m >= 10; m /= 100) {
        first -= 2;
        std::memcpy(first, kDigitPairs + 2 * (m % 100), 2);
    }
    if (m != 0)
        *--first = char('0' + m);
    const int count = int(end - first);
    if (count > 15)
        return false;
    out.first = int(first - out.room);
    out.count = count;
    out.exponent = count + trailingZeros - 1 - k;
    return true;
}

// The shortest digits of a positive finite `magnitude` from to_chars.
bool toCharsDigits(double magnitude, ShortestDigits& out)
{
    // "d.ddde+XX": the shortest digits that read back as `magnitude`.
    char sci[32];
    const std::to_chars_result done = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific);
    if (done.ec != std::errc())
        return false;
    const char* const end = done.ptr;
    const char* const e = static_cast<const char*>(std::memchr(sci, 'e', size_t(end - sci)));
    if (e == nullptr)
        return false;
    out.first = 0;
    out.count = 0;
    for (const char* p = sci; p < e; ++p)
        if (*p != '.')
            out.room[out.count++] = *p;
    out.exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, out.exponent);
    return true;
}

// Writes %g's layout of `shortest` (which fit the precision) into `out`:
// the scientific form where the exponent is below -4 or reaches the
// precision, with a signed exponent of at least two digits; its length.
int layOutAsG(bool negative, const ShortestDigits& shortest, int precision, char (&out)[kTextRoom])
{
    const char* const digits = shortest.digits();
    const int count = shortest.count;
    const int exponent = shortest.exponent;
    char* at = out;
    if (negative)
        *at++ = '-';
    if (exponent < -4 || exponent >= precision) {
        *at++ = digits[0];
        if (count > 1) {
            *at++ = '.';
            std::memcpy(at, digits + 1, size_t(count - 1));
            at += count - 1;
        }
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        const int size = exponent < 0 ? -exponent : exponent;
        if (size >= 100)
            *at++ = char('0' + size / 100);
        std::memcpy(at, kDigitPairs + 2 * (size % 100), 2);
        at += 2;
    } else if (exponent < 0) {
        *at++ = '0';
        *at++ = '.';
        for (int i = -1; i > exponent; --i)
            *at++ = '0';
        std::memcpy(at, digits, size_t(count));
        at += count;
    } else {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i)
            *at++ = i < count ? digits[i] : '0';
        if (count > whole) {
            *at++ = '.';
            std::memcpy(at, digits + whole, size_t(count - whole));
            at += count - whole;
        }
    }
    return int(at - out);
}

// Writes the text significantDigitsText gives into `out` where it is made
// here; its length, or -1 where Qt makes the text.
int writeSignificantDigits(double value, int precision, char (&out)[kTextRoom])
{
    constexpr int viaQt = -1;
    if (precision < 1 || precision > 15 || !std::isnormal(value))
        return viaQt;
    const double magnitude = std::fabs(value);
    ShortestDigits shortest;
    if (!shortDecimalDigits(magnitude, shortest) && !toCharsDigits(magnitude, shortest))
        return viaQt;
    if (shortest.count <= precision)
        return layOutAsG(std::signbit(value), shortest, precision, out);
    // More digits than the precision: to_chars gives the nearest ones, as Qt
    // does, but for a value halfway between two, which it rounds to even and
    // Qt away from zero. Such a value is a decimal of one digit more ending
    // in 5, and below 15 digits that decimal is its shortest one (no other
    // of at most 15 digits reads back as it): those go to Qt.
    if (precision > 14 || (shortest.count == precision + 1 && shortest.digits()[precision] == '5'))
        return viaQt;
    const std::to_chars_result done = std::to_chars(out, out + kTextRoom, value, std::chars_format::general, precision);
    return done.ec == std::errc() ? int(done.ptr - out) : viaQt;
}

} // namespace

QString significantDigitsText(double value, int precision)
{
    char text[kTextRoom];
    const int length = writeSignificantDigits(value, precision, text);
    return length >= 0 ? QString::fromLatin1(text, length) : QString::number(value, 'g', precision);
}

} // namespace oa
