#include "oanumbertext.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace oa {

QString significantDigitsText(double value, int precision)
{
    const auto viaQt = [&] { return QString::number(value, 'g', precision); };
    if (precision < 1 || precision > 15 || !std::isnormal(value))
        return viaQt();

    // "-d.ddde+XX": the shortest digits that read back as `value`.
    char sci[32];
    const std::to_chars_result done = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    if (done.ec != std::errc())
        return viaQt();
    const char* const end = done.ptr;
    const char* const e = static_cast<const char*>(std::memchr(sci, 'e', size_t(end - sci)));
    if (e == nullptr)
        return viaQt();
    const bool negative = sci[0] == '-';
    const char* const lead = sci + (negative ? 1 : 0);
    char digits[20];
    int count = 0;
    for (const char* p = lead; p < e; ++p)
        if (*p != '.')
            digits[count++] = *p;
    if (count > precision)
        return viaQt();
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);

    // Scientific where %g would use it: the form is then the one to_chars gave.
    if (exponent < -4 || exponent >= precision)
        return QString::fromLatin1(sci, end - sci);

    char fixed[40];
    char* out = fixed;
    if (negative)
        *out++ = '-';
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i)
            *out++ = '0';
        std::memcpy(out, digits, size_t(count));
        out += count;
    } else {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i)
            *out++ = i < count ? digits[i] : '0';
        if (count > whole) {
            *out++ = '.';
            std::memcpy(out, digits + whole, size_t(count - whole));
            out += count - whole;
        }
    }
    return QString::fromLatin1(fixed, out - fixed);
}

} // namespace oa
