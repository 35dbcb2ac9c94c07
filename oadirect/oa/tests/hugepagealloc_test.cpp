// The huge-page allocator: a buffer at or over the threshold lies on a huge
// page's boundary, one under it does not need to, and elements survive a
// list's growth from one kind of buffer into the other (a buffer freed the
// wrong way is what the sanitizer build reports).

#include "oahugepagealloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Words = std::vector<std::uint64_t, oa::HugePageAllocator<std::uint64_t>>;

constexpr std::size_t kThresholdWords = oa::kHugePageListBytes / sizeof(std::uint64_t);

bool onHugePageBoundary(const void* data)
{
    return reinterpret_cast<std::uintptr_t>(data) % oa::kHugePageBytes == 0;
}

TEST(HugePageAllocator, ABufferAtTheThresholdOrOverStartsOnAHugePage)
{
    const struct {
        const char* what;
        std::size_t words;
        bool huge;
    } cases[] = {
        {"one word", 1, false},
        {"a word under the threshold", kThresholdWords - 1, false},
        {"the threshold", kThresholdWords, true},
        {"a huge page and a word", oa::kHugePageBytes / sizeof(std::uint64_t) + 1, true},
        {"three huge pages", 3 * oa::kHugePageBytes / sizeof(std::uint64_t), true},
    };
    for (const auto& c : cases) {
        Words words;
        words.reserve(c.words);
        if (c.huge) {
            EXPECT_TRUE(onHugePageBoundary(words.data())) << c.what;
        }
        for (std::size_t i = 0; i < c.words; ++i)
            words.push_back(i * 3 + 1);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < c.words; ++i)
            wrong += words[i] != i * 3 + 1;
        EXPECT_EQ(wrong, 0u) << c.what;
    }
}

TEST(HugePageAllocator, ElementsSurviveGrowthAcrossTheThresholdAndBack)
{
    Words words;
    for (std::size_t i = 0; i < 2 * kThresholdWords; ++i)
        words.push_back(i ^ 0x5a5a);
    EXPECT_TRUE(onHugePageBoundary(words.data()));
    words.resize(10);
    words.shrink_to_fit();
    ASSERT_EQ(words.size(), 10u);
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(words[i], i ^ 0x5a5a) << i;
}

// Counts whose bytes, with the room around them, would pass the top of the
// address space are refused before anything is taken, never wrapped into a
// small block.
TEST(HugePageAllocator, ACountTooLargeToPlaceIsRefused)
{
    oa::HugePageAllocator<char> bytes;
    oa::HugePageAllocator<std::uint64_t> words;
    EXPECT_THROW(bytes.allocate(std::size_t(-1)), std::bad_array_new_length);
    EXPECT_THROW(bytes.allocate(std::size_t(-1) - oa::kHugePageBytes), std::bad_array_new_length);
    EXPECT_THROW(words.allocate(std::size_t(-1) / 8), std::bad_array_new_length);
}

} // namespace
