#include "dummybind.h"

#include <cstdint>

int plus(int a, int b)
{
    // Unsigned arithmetic wraps where signed overflow would be undefined.
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

int Counter::get() const
{
    return n_;
}

void Counter::set(int value)
{
    n_ = value;
}
