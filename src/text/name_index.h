#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/large_pages.h"

namespace piyomaru {

/// A name of at most `kKeyedName` bytes as 16 bytes: its bytes, zeros after
/// them, and its length last. Two such names are the same bytes exactly when
/// their keys are; a longer name's key holds only the length 0xFF.
struct NameKey {
  unsigned char bytes[16];
};
inline constexpr std::size_t kKeyedName = 15;
inline constexpr unsigned char kLongName = 0xFF;

inline NameKey nameKeyOf(std::string_view name) {
  NameKey key{};
  if (name.size() <= kKeyedName) {
    if (!name.empty()) std::memcpy(key.bytes, name.data(), name.size());
    key.bytes[15] = static_cast<unsigned char>(name.size());
  } else {
    key.bytes[15] = kLongName;
  }
  return key;
}

inline bool sameNameKey(const NameKey& a, const NameKey& b) {
  uint64_t a1, a2, b1, b2;
  std::memcpy(&a1, a.bytes, 8);
  std::memcpy(&a2, a.bytes + 8, 8);
  std::memcpy(&b1, b.bytes, 8);
  std::memcpy(&b2, b.bytes + 8, 8);
  return ((a1 ^ b1) | (a2 ^ b2)) == 0;
}

namespace name_hash {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;

// The hash of a short name from the two words of its key.
inline uint32_t hashWords(uint64_t low, uint64_t high, uint32_t seed) {
  uint64_t h = (low ^ seed) * kMultiplier;
  h ^= h >> 29;
  h = (h ^ high) * kMultiplier;
  // The high half of a product is where all the bytes have mixed.
  return static_cast<uint32_t>(h >> 32);
}

template <typename T>
inline T load(const char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace name_hash

/// The hash of a name of at most `kKeyedName` bytes from its key: the same
/// as `hashName` of the name.
inline uint32_t hashNameKey(const NameKey& key, uint32_t seed = 0) {
  uint64_t low, high;
  std::memcpy(&low, key.bytes, 8);
  std::memcpy(&high, key.bytes + 8, 8);
  return name_hash::hashWords(low, high, seed);
}

/// A hash of a name's bytes; `seed` chains names (the owner's hash as the
/// seed of the pilot's makes one hash of the pair).
inline uint32_t hashName(std::string_view name, uint32_t seed = 0) {
  using name_hash::load;
  const char* p = name.data();
  const std::size_t n = name.size();
  if (n <= kKeyedName) {
    if constexpr (std::endian::native != std::endian::little) return hashNameKey(nameKeyOf(name), seed);
    // The words of the name's key, gathered in registers: a key built in
    // memory byte by byte and read back at once would stall the loads.
    uint64_t low = 0, high = 0;
    if (n >= 8) {
      low = load<uint64_t>(p);
      if (n > 8) high = load<uint64_t>(p + n - 8) >> (8 * (16 - n));
    } else if (n >= 4) {
      low = load<uint32_t>(p) | static_cast<uint64_t>(load<uint32_t>(p + n - 4)) << (8 * (n - 4));
    } else if (n > 0) {
      const auto byte = [p](std::size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
      low = byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
    }
    return name_hash::hashWords(low, high | static_cast<uint64_t>(n) << 56, seed);
  }
  // A longer name: eight bytes at a time, then the eight that end it.
  constexpr uint64_t kMultiplier = name_hash::kMultiplier;
  uint64_t h = (seed ^ (static_cast<uint64_t>(n) << 32)) * kMultiplier;
  std::size_t left = n;
  for (; left >= 8; p += 8, left -= 8) {
    h = (h ^ load<uint64_t>(p)) * kMultiplier;
    h ^= h >> 29;
  }
  if (left > 0) h = (h ^ load<uint64_t>(name.data() + n - 8)) * kMultiplier;
  return static_cast<uint32_t>(h >> 32);
}

/// True when two names are the same bytes. Names are short: one of 8 to 16
/// bytes is told by two overlapping eight-byte words, without a call.
inline bool sameName(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16) {
    uint64_t a1, a2, b1, b2;
    std::memcpy(&a1, a.data(), 8);
    std::memcpy(&b1, b.data(), 8);
    std::memcpy(&a2, a.data() + n - 8, 8);
    std::memcpy(&b2, b.data() + n - 8, 8);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  return n == 0 || std::memcmp(a.data(), b.data(), n) == 0;
}

/// An open-addressing index from name hashes to numbers (table slots, record
/// positions). It keeps a number with the hash of its name and nothing else:
/// when a hash matches, the caller tells whether the number's name is the
/// one looked up. Several numbers may be kept for names of the same hash.
/// The cells are one flat array, kept at most half full, so that a lookup
/// touches one or two cache lines; a large one lies in large pages, as the
/// lookups land anywhere in it.
struct NameIndex {
  struct Cell {
    uint32_t hash = 0;
    int32_t number = -1;  ///< -1 in an empty cell
  };
  LargePageVector<Cell> cells;  ///< a power of two of them, or none
  std::size_t count = 0;
};

/// The first number kept with `hash` for which `isName(number)` holds; -1 when
/// there is none.
template <typename IsName>
int32_t findName(const NameIndex& index, uint32_t hash, IsName isName) {
  if (index.count == 0) return -1;
  const std::size_t mask = index.cells.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const NameIndex::Cell& cell = index.cells[i];
    if (cell.number < 0) return -1;
    if (cell.hash == hash && isName(cell.number)) return cell.number;
  }
}

/// Fetches the cell where a lookup of `hash` starts into the cache, ahead of
/// the lookup itself.
inline void prefetchName(const NameIndex& index, uint32_t hash) {
  // (Written with data() rather than cells[]: g++ 12 drops the prefetch of
  // the subscripted form.)
  if (!index.cells.empty()) __builtin_prefetch(index.cells.data() + (hash & (index.cells.size() - 1)));
}

/// The first number kept with `hash`, whatever its name, or -1: a guess at
/// what a lookup will find, so that what the number stands for can be
/// fetched into the cache ahead of time too.
inline int32_t peekName(const NameIndex& index, uint32_t hash) {
  return findName(index, hash, [](int32_t) { return true; });
}

/// Keeps `number` under `hash`.
void insertName(NameIndex& index, uint32_t hash, int32_t number);

/// Forgets `number`, kept under `hash`; nothing when it is not kept.
void eraseName(NameIndex& index, uint32_t hash, int32_t number);

/// Forgets every number.
void clearNames(NameIndex& index);

}  // namespace piyomaru
