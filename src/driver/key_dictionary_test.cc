#include "driver/key_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "text/name_index.h"

namespace piyomaru {
namespace {

int32_t numberOf(KeyDictionary& keys, const std::string& owner, const std::string& pilot, uint32_t hash) {
  MergeKey key;
  EXPECT_TRUE(makeMergeKey(owner, pilot, &key)) << owner << "/" << pilot;
  return keyNumberOf(keys, key, hash);
}

int32_t numberOf(KeyDictionary& keys, const std::string& owner, const std::string& pilot = "") {
  return numberOf(keys, owner, pilot, hashName(pilot, hashName(owner)));
}

// Has `number(t, i)` run for every key i below `keys` on `threads` threads at
// once, thread t taking the keys in a shuffled order of its own (from `seed`
// + t), and `done(t)` after its last key.
template <typename Number, typename Done>
void numberInThreads(int threads, int keys, unsigned seed, Number number, Done done) {
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      std::vector<int> order(static_cast<std::size_t>(keys));
      for (int i = 0; i < keys; ++i) order[static_cast<std::size_t>(i)] = i;
      std::shuffle(order.begin(), order.end(), std::mt19937(seed + static_cast<unsigned>(t)));
      for (int i : order)
        if (!number(t, i)) break;
      done(t);
    });
  }
  for (std::thread& thread : running) thread.join();
}

// A key is numbered once; keys that differ in a byte, in length or in the
// pilot alone are told apart, even under one hash.
TEST(KeyDictionary, NumbersEachKeyOnce) {
  KeyDictionary keys;
  const int32_t a = numberOf(keys, "OWNER");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(numberOf(keys, "OWNER"), a);
  const std::vector<std::pair<std::string, std::string>> others = {
      {"OWNEr", ""}, {"OWNER ", ""}, {"OWNER", "P"}, {"OWNER", "Q"}, {"", ""}, {"", "P"},
      {std::string(14, 'x'), std::string(16, 'y')}, {std::string("O\0R", 3), ""}};
  std::vector<int32_t> numbers = {a};
  for (const auto& [owner, pilot] : others) {
    // One hash for all of them: only the bytes tell them apart.
    const int32_t n = numberOf(keys, owner, pilot, 7);
    EXPECT_EQ(numberOf(keys, owner, pilot, 7), n) << owner << "/" << pilot;
    numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
  EXPECT_EQ(keys.distinct.load(), others.size() + 1);
}

// An owner given as its name key makes the key its bytes make.
TEST(KeyDictionary, AnOwnersNameKeyMakesTheSameKey) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"A", ""}, {"OWNER", "PILOT"}, {std::string(14, 'O'), std::string(16, 'P')},
      {"\x83\x4E\x83\x8C", "\x83\x4E"}, {std::string("A\0B", 3), ""}};
  for (const auto& [owner, pilot] : cases) {
    MergeKey fromBytes, fromKey;
    // What the other bytes of the key held before does not matter.
    std::memset(fromKey.bytes, 0x5A, sizeof fromKey.bytes);
    ASSERT_TRUE(makeMergeKey(owner, pilot, &fromBytes));
    makeMergeKey(nameKeyOf(owner), pilot, &fromKey);
    EXPECT_EQ(std::memcmp(fromBytes.bytes, fromKey.bytes, sizeof fromKey.bytes), 0) << owner << "/" << pilot;
  }
}

TEST(KeyDictionary, NamesLongerThanAKeyHoldsAreNoKeys) {
  MergeKey key;
  EXPECT_FALSE(makeMergeKey(std::string(15, 'o'), "", &key));
  EXPECT_FALSE(makeMergeKey("o", std::string(17, 'p'), &key));
  EXPECT_TRUE(makeMergeKey(std::string(14, 'o'), std::string(16, 'p'), &key));
}

// Threads that number the same keys in their own orders, at once, agree on
// every number, and no key is numbered twice.
TEST(KeyDictionary, ThreadsAgreeOnTheNumbers) {
  constexpr int kKeys = 5000, kThreads = 6;
  KeyDictionary keys;
  std::vector<std::vector<int32_t>> seen(kThreads, std::vector<int32_t>(kKeys, -1));
  numberInThreads(
      kThreads, kKeys, 0,
      [&](int t, int i) {
        MergeKey key;
        const std::string owner = "K" + std::to_string(i);
        if (!makeMergeKey(owner, "", &key)) return false;
        // Few hashes, so that the threads race for the same cells.
        seen[t][i] = keyNumberOf(keys, key, hashName(owner) & 0xFF0000FFu);
        return true;
      },
      [](int) {});
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]) << t;
  std::vector<int32_t> numbers = seen[0];
  std::sort(numbers.begin(), numbers.end());
  EXPECT_GE(numbers.front(), 0);
  EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
  EXPECT_EQ(keys.distinct.load(), static_cast<uint32_t>(kKeys));
}

// A thread that claims its numbers in runs numbers keys as one that claims
// a number for each: on its own, the same numbers, run after run; the keys
// count once it counts them; and the dictionary fills at the same key.
TEST(KeyDictionary, NumbersClaimedInRunsAreTheNumbersClaimedOneByOne) {
  KeyDictionary byRuns, oneByOne;
  KeyClaims claims;
  const uint32_t keys = 3 * KeyClaims::kRun + 5;
  for (uint32_t i = 0; i < keys; ++i) {
    const std::string owner = "K" + std::to_string(i);
    MergeKey key;
    ASSERT_TRUE(makeMergeKey(owner, i % 3 == 0 ? "P" : "", &key));
    const uint32_t hash = hashName(owner);
    const int32_t number = keyNumberOf(byRuns, &claims, key, hash);
    ASSERT_EQ(number, keyNumberOf(oneByOne, key, hash)) << i;
    // Met again, with claims or without, a key keeps its number.
    ASSERT_EQ(keyNumberOf(byRuns, key, hash), number) << i;
    ASSERT_EQ(keyNumberOf(byRuns, &claims, key, hash), number) << i;
  }
  EXPECT_EQ(byRuns.distinct.load(), 0u);
  countNumberedKeys(byRuns, claims);
  EXPECT_EQ(byRuns.distinct.load(), keys);
  EXPECT_EQ(byRuns.claimed.load(), 4 * KeyClaims::kRun);
  countNumberedKeys(byRuns, claims);
  EXPECT_EQ(byRuns.distinct.load(), keys);

  KeyDictionary full;
  KeyClaims fullClaims;
  for (uint32_t i = 0; i < KeyDictionary::kMostKeys; ++i) {
    MergeKey key;
    ASSERT_TRUE(makeMergeKey(std::to_string(i), "", &key));
    ASSERT_EQ(keyNumberOf(full, &fullClaims, key, hashName(std::to_string(i))), static_cast<int32_t>(i));
  }
  MergeKey more;
  ASSERT_TRUE(makeMergeKey("one more", "", &more));
  EXPECT_EQ(keyNumberOf(full, &fullClaims, more, hashName("one more")), -1);
  EXPECT_EQ(keyNumberOf(full, more, hashName("one more")), -1);
  EXPECT_EQ(numberOf(full, "12345", "", hashName("12345")), 12345);
  countNumberedKeys(full, fullClaims);
  EXPECT_EQ(full.distinct.load(), KeyDictionary::kMostKeys);
}

// Threads that claim their numbers in runs and number the same keys in
// their own orders, racing for few cells, agree on every number; no number
// names two keys, each names the key it was given, and the keys counted are
// the keys numbered.
TEST(KeyDictionary, ThreadsClaimingRunsAgreeOnTheNumbers) {
  constexpr int kKeys = 5000, kThreads = 6;
  KeyDictionary keys;
  std::vector<std::vector<int32_t>> seen(kThreads, std::vector<int32_t>(kKeys, -1));
  std::vector<KeyClaims> claims(kThreads);
  numberInThreads(
      kThreads, kKeys, 100,
      [&](int t, int i) {
        MergeKey key;
        const std::string owner = "K" + std::to_string(i);
        const std::string pilot = i % 2 ? "P" + std::to_string(i) : "";
        if (!makeMergeKey(owner, pilot, &key)) return false;
        seen[t][i] = keyNumberOf(keys, &claims[t], key, hashName(owner) & 0xFF0000FFu);
        return true;
      },
      [&](int t) { countNumberedKeys(keys, claims[t]); });
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]) << t;
  for (int i = 0; i < kKeys; ++i) {
    const int32_t number = seen[0][i];
    ASSERT_GE(number, 0) << i;
    ASSERT_LT(static_cast<uint32_t>(number), keys.claimed.load()) << i;
    EXPECT_EQ(ownerOfKey(keys, static_cast<std::size_t>(number)), "K" + std::to_string(i));
    EXPECT_EQ(pilotOfKey(keys, static_cast<std::size_t>(number)), i % 2 ? "P" + std::to_string(i) : "");
  }
  std::vector<int32_t> numbers = seen[0];
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
  EXPECT_EQ(keys.distinct.load(), static_cast<uint32_t>(kKeys));
}

// A full dictionary numbers no further key, and still finds those it holds.
TEST(KeyDictionary, AFullDictionaryGivesNoNumber) {
  KeyDictionary keys;
  for (uint32_t i = 0; i < KeyDictionary::kMostKeys; ++i) ASSERT_EQ(numberOf(keys, std::to_string(i)), static_cast<int32_t>(i));
  EXPECT_EQ(numberOf(keys, "one more"), -1);
  EXPECT_EQ(numberOf(keys, "one more"), -1);
  EXPECT_EQ(numberOf(keys, "12345"), 12345);
  EXPECT_EQ(keys.distinct.load(), KeyDictionary::kMostKeys);
}

}  // namespace
}  // namespace piyomaru
