/*
 * Registers text-to-number conversions and absolute values under their C names, with 0 for null
 * text.
 */
#include "stdlibbindings.h"

#include "kvbind.h"

#include <cstdlib>

namespace {

int toInt(const char* text)
{
    return text ? std::atoi(text) : 0;
}

double toDouble(const char* text)
{
    return text ? std::atof(text) : 0.0;
}

long long toLong(const char* text, int base)
{
    // strtoll gives 64 bits even where long has 32.
    return text ? std::strtoll(text, nullptr, base) : 0;
}

// Negating through unsigned arithmetic: the most negative value comes back
// unchanged, where std::abs would be undefined.
int magnitude(int value)
{
    // For INT_MIN, 0u - 2147483648u is again 2147483648u, which converts back to INT_MIN.
    return value < 0 ? static_cast<int>(0u - static_cast<unsigned>(value)) : value;
}

long long magnitude64(long long value)
{
    return value < 0 ? static_cast<long long>(0ull - static_cast<unsigned long long>(value)) : value;
}

} // namespace

void kvbind_module_body_Stdlib(kvbind::module& m)
{
    m.function("atoi", &toInt)
        .function("atof", &toDouble)
        .function("strtol", &toLong)
        .function("abs", &magnitude)
        .function("labs", &magnitude64);
}
