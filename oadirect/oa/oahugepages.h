#pragma once

// Advice to the system that a large buffer about to be filled should be
// backed by huge pages: a buffer of tens of megabytes otherwise takes a page
// fault for every 4 KB as it is first written, a third of the time of a
// pass that only fills it.

#include <cstddef>

namespace oa {

// Asks for huge pages behind the whole huge pages inside [data, data + size),
// so that a buffer under two of them is mostly left as it is. Advice only:
// where the system has no such pages or refuses, small pages serve.
void adviseHugePages(void* data, std::size_t size);

// Room for `count` elements in `list` (a QList or std::vector), with huge
// pages asked for behind it.
template <typename List>
void reserveOnHugePages(List& list, std::size_t count)
{
    list.reserve(decltype(list.size())(count));
    adviseHugePages(list.data(), std::size_t(list.capacity()) * sizeof(*list.data()));
}

} // namespace oa
