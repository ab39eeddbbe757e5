#include "platform/large_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace piyomaru {
namespace {

// Values that tell every position apart.
uint32_t valueAt(std::size_t i) { return static_cast<uint32_t>(i * 2654435761u + 7); }

TEST(LargePageVector, HoldsWhatAPlainVectorHoldsThroughEveryGrowth) {
  // Past three large pages of 2 MiB one value at a time: the blocks move from
  // the ordinary allocator to large pages and through several of those.
  constexpr std::size_t kCount = (std::size_t{7} << 20) / sizeof(uint32_t);
  LargePageVector<uint32_t> large;
  std::vector<uint32_t> plain;
  for (std::size_t i = 0; i < kCount; ++i) {
    large.push_back(valueAt(i));
    plain.push_back(valueAt(i));
    if ((i & (i + 1)) == 0) {
      ASSERT_TRUE(std::equal(large.begin(), large.end(), plain.begin(), plain.end())) << i;
    }
  }
  EXPECT_TRUE(std::equal(large.begin(), large.end(), plain.begin(), plain.end()));

  // Shrunk, copied and filled again.
  large.resize(1000);
  large.shrink_to_fit();
  const LargePageVector<uint32_t> copy = large;
  ASSERT_EQ(copy.size(), 1000u);
  for (std::size_t i = 0; i < copy.size(); ++i) EXPECT_EQ(copy[i], valueAt(i)) << i;
  large.assign(kCount / 2, 5);
  EXPECT_EQ(large.front(), 5u);
  EXPECT_EQ(large.back(), 5u);
}

TEST(LargePageVector, LargeBlocksStartAtALargePage) {
  const std::size_t page = largePageSize();
  if (page == 0) GTEST_SKIP() << "no large pages on this system";
  for (std::size_t bytes : {page / 4, page - 1, page, page + 1, 3 * page + 5}) {
    LargePageVector<char> block(bytes, 'x');
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % page, 0u) << bytes;
    EXPECT_EQ(block.back(), 'x') << bytes;
  }
  // A small block is the ordinary allocator's, at no large page's cost.
  EXPECT_EQ(LargePageAllocator<char>::largeBytes(page / 4 - 1), 0u);
  EXPECT_EQ(LargePageAllocator<char>::largeBytes(page + 1), 2 * page);
}

}  // namespace
}  // namespace piyomaru
