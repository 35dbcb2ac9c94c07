/*
 * Ties regions of bytes to the owner that keeps their memory alive, and adds up the region sizes
 * on request.
 */
#include "content.h"

#include <numeric>

namespace vmrelay {

Content::Content(std::vector<Region> regions, std::shared_ptr<const void> owner)
    : regions_(std::move(regions)), owner_(std::move(owner))
{
}

Content Content::fromBlock(std::unique_ptr<char[]> block, std::size_t size)
{
    // The array deleter must be named, as a pointer to plain char would otherwise be freed with
    // delete.
    std::shared_ptr<const char> owner(block.release(), std::default_delete<char[]>());
    const char* data = owner.get();
    return Content({Region{data, size}}, std::move(owner));
}

std::size_t Content::size() const
{
    return std::accumulate(regions_.begin(), regions_.end(), std::size_t{0},
                           [](std::size_t sum, const Region& region) { return sum + region.size; });
}

} // namespace vmrelay
