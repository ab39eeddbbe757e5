#include "text/name_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace piyomaru {
namespace {

// Random insertions and erasures against a plain map, with hashes drawn from
// a few values so that runs of colliding cells form, wrap around the end of
// the cells and are broken up by erasures.
TEST(NameIndex, KeepsEveryNumberThroughCollisionsAndErasures) {
  for (uint32_t distinctHashes : {3u, 50u, 100000u}) {
    std::mt19937 random(distinctHashes);
    NameIndex index;
    std::map<int32_t, uint32_t> kept;  // number -> its hash
    // Hashes near the top of the range wrap around the end of the cells.
    auto hashOf = [&](int32_t number) { return 0xFFFFFFFFu - static_cast<uint32_t>(number) % distinctHashes; };
    for (int step = 0; step < 20000; ++step) {
      const int32_t number = static_cast<int32_t>(random() % 3000);
      if (kept.count(number)) {
        eraseName(index, kept[number], number);
        kept.erase(number);
      } else {
        insertName(index, hashOf(number), number);
        kept[number] = hashOf(number);
      }
      if (step % 997 == 0 || step == 19999) {
        ASSERT_EQ(index.count, kept.size());
        for (int32_t n = 0; n < 3000; ++n) {
          const int32_t found = findName(index, hashOf(n), [n](int32_t candidate) { return candidate == n; });
          ASSERT_EQ(found, kept.count(n) ? n : -1) << "number " << n << " at step " << step;
        }
      }
    }
    eraseName(index, hashOf(7), 3001);  // never kept: nothing changes
    EXPECT_EQ(index.count, kept.size());
    clearNames(index);
    EXPECT_EQ(findName(index, hashOf(kept.begin()->first), [](int32_t) { return true; }), -1);
  }
}

TEST(NameIndex, FindsTheFirstNumberTheCallerAccepts) {
  NameIndex index;
  EXPECT_EQ(findName(index, 5, [](int32_t) { return true; }), -1);  // no cells at all
  insertName(index, 5, 10);
  insertName(index, 5, 11);
  insertName(index, 6, 12);
  EXPECT_EQ(findName(index, 5, [](int32_t n) { return n == 11; }), 11);
  EXPECT_EQ(findName(index, 5, [](int32_t n) { return n == 12; }), -1);  // kept under another hash
  EXPECT_EQ(findName(index, 6, [](int32_t) { return true; }), 12);
}

// A short name's hash is that of its key, whatever its length and wherever
// it lies; keys tell names apart by their bytes and their length alike
// (a name and the same name with a NUL after it, too).
TEST(NameKey, HashesAsItsNameAndTellsNamesApart) {
  const std::string bytes = std::string("\x82\xE2\x82\xDC\0\0 A-z\x81\x40\xFF\x01", 14) + "0123456789abcdefghij";
  std::map<std::pair<uint32_t, uint32_t>, std::string> seen;  // (seed, hash) -> name
  for (std::size_t from = 0; from < 8; ++from) {
    for (std::size_t n = 0; n <= kKeyedName; ++n) {
      const std::string_view name(bytes.data() + from, n);
      const NameKey key = nameKeyOf(name);
      for (uint32_t seed : {0u, 0x12345678u}) {
        const uint32_t hash = hashName(name, seed);
        ASSERT_EQ(hash, hashNameKey(key, seed)) << "from " << from << ", " << n << " bytes";
        const auto [at, added] = seen.emplace(std::make_pair(seed, hash), std::string(name));
        EXPECT_TRUE(added || at->second == name) << "the same hash for two names";
      }
      EXPECT_TRUE(sameNameKey(key, nameKeyOf(std::string(name))));
      EXPECT_FALSE(sameNameKey(key, nameKeyOf(std::string(name) + '\0')));
    }
  }
  EXPECT_EQ(nameKeyOf(std::string(16, 'x')).bytes[15], kLongName);
}

}  // namespace
}  // namespace piyomaru
