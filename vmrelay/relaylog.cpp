#include "relaylog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace vmrelay {

void relayPrint(const char* format, ...)
{
    // Formatted first and written in one call, so lines from several threads never interleave.
    std::va_list args;
    va_start(args, format);
    std::va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line = "[vmrelay] ";
    if (length > 0) {
        const std::size_t prefix = line.size();
        line.resize(prefix + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data() + prefix, static_cast<std::size_t>(length) + 1, format, args);
        line.resize(prefix + static_cast<std::size_t>(length));
    }
    va_end(args);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace vmrelay
