/*
 * Wraps four C memory functions so that null pointers and lengths below 1 get defined answers,
 * then registers the wrappers under the C names. The three writers return the target whether or
 * not they wrote.
 */
#include "cstringbindings.h"

#include "kvbind.h"

#include <cstring>

namespace {

// Null pointers and lengths of 0 or less never reach the C library.
void* copy(void* target, const void* source, int length)
{
    if (target && source && length > 0)
        std::memcpy(target, source, std::size_t(length));
    return target;
}

void* move(void* target, const void* source, int length)
{
    if (target && source && length > 0)
        std::memmove(target, source, std::size_t(length));
    return target;
}

void* fill(void* target, int value, int length)
{
    if (target && length > 0)
        std::memset(target, value & 0xff, std::size_t(length));
    return target;
}

int compare(const void* first, const void* second, int length)
{
    if (length <= 0)
        return 0;
    if (first && second)
        return std::memcmp(first, second, std::size_t(length));
    // Two nulls compare equal and a lone null sorts before a non-null pointer: compare(null, p, 4)
    // gives -1.
    if (!first && !second)
        return 0;
    return first ? 1 : -1;
}

} // namespace

void kvbind_module_body_Cstring(kvbind::module& m)
{
    m.function("memcpy", &copy).function("memmove", &move).function("memset", &fill).function("memcmp", &compare);
}
