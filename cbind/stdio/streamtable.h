#pragma once

#include <cstdio>
#include <mutex>
#include <unordered_set>

// The streams the bindings opened and closed. Macros hold streams as raw
// pointers; a stream closed through the bindings would be freed a second time
// by another "fclose" (and read after free by any other call), so a closed
// stream is refused until "fopen" hands out the same address again.
class StreamTable {
public:
    void opened(std::FILE* stream);
    // True when the caller may close `stream` now; false when the bindings
    // already closed it. Streams the bindings never opened are let through.
    bool beginClose(std::FILE* stream);
    // False for a null stream and for one the bindings closed.
    bool usable(std::FILE* stream) const;

private:
    mutable std::mutex m_mutex;
    std::unordered_set<std::FILE*> m_open;
    std::unordered_set<std::FILE*> m_closed;
};
