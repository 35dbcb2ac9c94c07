#include "oanumbertext.h"

#include "oastrings.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace oa {

namespace {

// Room for a text made here: to_chars's scientific form (at most 32 characters
// in its buffer below) or the fixed form (at most 21).
constexpr int kTextRoom = 32;

// Writes the text significantDigitsText gives into `out` where it is made
// from the shortest digits; its length, or -1 where Qt makes the text.
int writeSignificantDigits(double value, int precision, char (&out)[kTextRoom])
{
    constexpr int viaQt = -1;
    if (precision < 1 || precision > 15 || !std::isnormal(value))
        return viaQt;

    // "-d.ddde+XX": the shortest digits that read back as `value`.
    char sci[32];
    const std::to_chars_result done = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    if (done.ec != std::errc())
        return viaQt;
    const char* const end = done.ptr;
    const char* const e = static_cast<const char*>(std::memchr(sci, 'e', size_t(end - sci)));
    if (e == nullptr)
        return viaQt;
    const bool negative = sci[0] == '-';
    const char* const lead = sci + (negative ? 1 : 0);
    char digits[20];
    int count = 0;
    for (const char* p = lead; p < e; ++p)
        if (*p != '.')
            digits[count++] = *p;
    if (count > precision)
        return viaQt;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);

    // Scientific where %g would use it: the form is then the one to_chars gave.
    if (exponent < -4 || exponent >= precision) {
        std::memcpy(out, sci, size_t(end - sci));
        return int(end - sci);
    }

    char* at = out;
    if (negative)
        *at++ = '-';
    if (exponent < 0) {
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

} // namespace

QString significantDigitsText(double value, int precision)
{
    char text[kTextRoom];
    const int length = writeSignificantDigits(value, precision, text);
    return length >= 0 ? QString::fromLatin1(text, length) : QString::number(value, 'g', precision);
}

QString significantDigitsText(double value, int precision, TextBlocks& blocks)
{
    char text[kTextRoom];
    const int length = writeSignificantDigits(value, precision, text);
    return length >= 0 ? blocks.ascii(text, length) : QString::number(value, 'g', precision);
}

} // namespace oa
