#pragma once

#include <atomic>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string_view>

#include "text/name_index.h"

namespace piyomaru {

/// A merge key as 32 bytes, compared as two 16-byte words: the owner's
/// length and bytes in the first 16, the pilot's length in the last byte of
/// those, and the pilot's bytes in the second 16 (zeros where a name ends,
/// and for a key without its pilot).
struct MergeKey {
  static constexpr std::size_t kOwnerBytes = 14;
  static constexpr std::size_t kPilotBytes = 16;
  unsigned char bytes[32];
};

/// The key of `owner` (and `pilot`, empty for a key of the owner alone).
/// False when a name is longer than a key holds (no layout and no quoted
/// record gives such an owner or pilot).
bool makeMergeKey(std::string_view owner, std::string_view pilot, MergeKey* key);

/// The same for an owner held as its name key (at most `MergeKey::kOwnerBytes`
/// bytes; zeros follow them in the key) and a pilot of at most
/// `MergeKey::kPilotBytes` bytes: the owner's bytes move up by one. (Inline:
/// every table line read ahead has its key made.)
inline void makeMergeKey(const NameKey& owner, std::string_view pilot, MergeKey* key) {
  std::memcpy(key->bytes + 1, owner.bytes, 15);
  key->bytes[0] = owner.bytes[15];
  key->bytes[15] = static_cast<unsigned char>(pilot.size());
  std::memset(key->bytes + 16, 0, 16);
  if (!pilot.empty()) std::memcpy(key->bytes + 16, pilot.data(), pilot.size());
}

/// The merge keys of a run's files read ahead, each numbered once and for
/// the whole run, so that folding a file and merging it compare and index
/// numbers instead of names. The threads that read the files ahead share it:
/// a key is looked up without a lock (once numbered, a key's cell never
/// changes), and a new one is numbered by claiming a number and then its
/// cell. The numbers are below `claimed`, from 0; a thread that claims them
/// in runs (`KeyClaims`) may leave some of its run unused. The dictionary
/// gives out no number from `kMostKeys` on, and a key it cannot number is
/// told as such.
struct KeyDictionary {
  static constexpr uint32_t kMostKeys = (uint32_t{1} << 16) - 1;
  static constexpr uint32_t kCells = uint32_t{1} << 17;
  /// Per cell: 0, or the high half of the key's hash in the high half and
  /// its number + 1 in the low (the low bits of the hash choose the cell).
  std::unique_ptr<std::atomic<uint32_t>[]> cells{new std::atomic<uint32_t>[kCells]()};
  /// By number, written once before its cell: the first half of each key
  /// (the owner and the pilot's length), and the second half of a key with
  /// a pilot, kept apart so that the halves that lookups compare lie close.
  struct alignas(16) Half {
    unsigned char bytes[16];
  };
  std::unique_ptr<Half[]> owners{new Half[kMostKeys]};
  std::unique_ptr<Half[]> pilots{new Half[kMostKeys]};
  /// Numbers claimed (some may go unused), and keys numbered and counted
  /// (see `countNumberedKeys`): each on a cache line of its own, away from
  /// what the lookups read.
  alignas(64) std::atomic<uint32_t> claimed{0};
  alignas(64) std::atomic<uint32_t> distinct{0};
  char pad[60];
};

/// The numbers one thread has claimed for its new keys, in runs of
/// `kRun`, and the keys it numbered but has not yet counted in `distinct`.
/// When many threads number new keys at once (the first files read ahead
/// have only new keys), a run each spares them a claim on one shared count
/// for every key, and their keys' halves, written by number, lie on cache
/// lines of their own instead of lines that every thread writes.
struct KeyClaims {
  static constexpr uint32_t kRun = 64;
  uint32_t next = 0;  ///< the next number of the run
  uint32_t end = 0;   ///< past the run's last number
  uint32_t numbered = 0;
};

/// Adds the keys that `claims` numbered to the dictionary's count of keys,
/// and starts their count again. A thread counts its keys before what it
/// numbered is told to another thread, so that the count is never below
/// the keys that the other thread may meet.
inline void countNumberedKeys(KeyDictionary& dictionary, KeyClaims& claims) {
  if (claims.numbered == 0) return;
  dictionary.distinct.fetch_add(claims.numbered, std::memory_order_relaxed);
  claims.numbered = 0;
}

/// Fetches into the cache the cell where the lookup of `hash` begins.
inline void prefetchKeyCell(const KeyDictionary& dictionary, uint32_t hash) {
  __builtin_prefetch(&dictionary.cells[hash & (KeyDictionary::kCells - 1)]);
}

/// The number of the key whose cell the lookup of `hash` meets first, when
/// its hash is `hash` (the key may still differ); -1 otherwise. For fetching
/// what a later lookup will read.
inline int32_t peekKeyNumber(const KeyDictionary& dictionary, uint32_t hash) {
  const uint32_t held = dictionary.cells[hash & (KeyDictionary::kCells - 1)].load(std::memory_order_relaxed);
  if (held == 0 || held >> 16 != hash >> 16) return -1;
  return static_cast<int32_t>((held & 0xFFFFu) - 1);
}

/// The number of `key` of hash `hash` as `keyNumberOf` finds it, going on
/// from the cell where the lookup of `hash` begins: the lookup past a first
/// cell that does not hold the key, and the numbering of a new key, with a
/// number from `claims` (without, with one number claimed for it alone, and
/// the key counted at once).
int32_t keyNumberFurtherOn(KeyDictionary& dictionary, KeyClaims* claims, const MergeKey& key, uint32_t hash);

/// Whether the key numbered `number` is `key`. A key's pilot has its length
/// in the first half: when the first halves match and the pilot is empty,
/// the second halves are zeros alike.
inline bool isKeyOf(const KeyDictionary& dictionary, uint32_t number, const MergeKey& key) {
  auto sameHalf = [](const unsigned char* a, const unsigned char* b) {
    uint64_t x[2], y[2];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
  };
  return sameHalf(dictionary.owners[number].bytes, key.bytes) &&
         (key.bytes[15] == 0 || sameHalf(dictionary.pilots[number].bytes, key.bytes + 16));
}

/// The number of `key` of hash `hash`, numbering it when it is new; -1 when
/// the dictionary is full. (Inline where the key is met in the first cell
/// its lookup reads, as nearly every key read ahead is, once numbered: every
/// table line read ahead has its key numbered.)
inline int32_t keyNumberOf(KeyDictionary& dictionary, KeyClaims* claims, const MergeKey& key, uint32_t hash) {
  const uint32_t held =
      dictionary.cells[hash & (KeyDictionary::kCells - 1)].load(std::memory_order_acquire);
  if (held != 0 && held >> 16 == hash >> 16) {
    const uint32_t number = (held & 0xFFFFu) - 1;
    if (isKeyOf(dictionary, number, key)) return static_cast<int32_t>(number);
  }
  return keyNumberFurtherOn(dictionary, claims, key, hash);
}

/// The same, a new key numbered with a number claimed for it alone and
/// counted at once: for a thread that numbers few new keys.
inline int32_t keyNumberOf(KeyDictionary& dictionary, const MergeKey& key, uint32_t hash) {
  return keyNumberOf(dictionary, nullptr, key, hash);
}

/// The owner of the key numbered `number`, as the key holds it.
inline std::string_view ownerOfKey(const KeyDictionary& dictionary, std::size_t number) {
  const unsigned char* half = dictionary.owners[number].bytes;
  return std::string_view(reinterpret_cast<const char*>(half + 1), half[0]);
}

/// The pilot of the key numbered `number` (empty for a key of the owner alone).
inline std::string_view pilotOfKey(const KeyDictionary& dictionary, std::size_t number) {
  const std::size_t length = dictionary.owners[number].bytes[15];
  if (length == 0) return std::string_view();
  return std::string_view(reinterpret_cast<const char*>(dictionary.pilots[number].bytes), length);
}

}  // namespace piyomaru
