#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace piyomaru {

/// A hash of a name's bytes; `seed` chains names (the owner's hash as the
/// seed of the pilot's makes one hash of the pair).
inline uint32_t hashName(std::string_view name, uint32_t seed = 0) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  uint64_t h = (seed ^ (static_cast<uint64_t>(name.size()) << 32)) * kMultiplier;
  const char* p = name.data();
  std::size_t n = name.size();
  // Eight bytes at a time, then the last few packed into one more word.
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * kMultiplier;
    h ^= h >> 29;
  }
  if (n > 0) {
    // The last bytes: with eight or more in all, the eight that end the name
    // in one load (some taken twice, which does the hash no harm); a shorter
    // name's bytes are gathered in a register. Either way no word is built
    // in memory byte by byte and read back at once, which stalls the load.
    uint64_t word = 0;
    if (name.size() >= 8) {
      std::memcpy(&word, name.data() + name.size() - 8, 8);
    } else {
      for (std::size_t i = 0; i < n; ++i) word |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    h = (h ^ word) * kMultiplier;
  }
  // The high half of a product is where all the bytes have mixed.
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
/// touches one or two cache lines.
struct NameIndex {
  struct Cell {
    uint32_t hash = 0;
    int32_t number = -1;  ///< -1 in an empty cell
  };
  std::vector<Cell> cells;  ///< a power of two of them, or none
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
int32_t peekName(const NameIndex& index, uint32_t hash);

/// Keeps `number` under `hash`.
void insertName(NameIndex& index, uint32_t hash, int32_t number);

/// Forgets `number`, kept under `hash`; nothing when it is not kept.
void eraseName(NameIndex& index, uint32_t hash, int32_t number);

/// Forgets every number.
void clearNames(NameIndex& index);

}  // namespace piyomaru
