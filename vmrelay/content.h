#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace vmrelay {

// Bytes received from or handed to a TCP connection: one or more contiguous
// regions kept alive by an owner shared with whatever produced them (a block
// of ours, or the platform's own buffer). Empty content is a valid value: the
// final, complete part of a message carries none.
class Content {
public:
    struct Region {
        const char* data;
        std::size_t size;
    };

    Content() = default;
    Content(std::vector<Region> regions, std::shared_ptr<const void> owner);

    // Takes ownership of a block of `size` bytes; the block is freed when the
    // last copy of the content goes away.
    static Content fromBlock(std::unique_ptr<char[]> block, std::size_t size);

    const std::vector<Region>& regions() const { return regions_; }
    std::size_t size() const;
    bool empty() const { return size() == 0; }

private:
    std::vector<Region> regions_;
    std::shared_ptr<const void> owner_;
};

} // namespace vmrelay
