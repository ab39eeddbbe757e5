#include "driver/key_dictionary.h"

#include <algorithm>
#include <cstring>

namespace piyomaru {

bool makeMergeKey(std::string_view owner, std::string_view pilot, MergeKey* key) {
  if (owner.size() > MergeKey::kOwnerBytes || pilot.size() > MergeKey::kPilotBytes) return false;
  std::memset(key->bytes, 0, sizeof key->bytes);
  key->bytes[0] = static_cast<unsigned char>(owner.size());
  if (!owner.empty()) std::memcpy(key->bytes + 1, owner.data(), owner.size());
  key->bytes[15] = static_cast<unsigned char>(pilot.size());
  if (!pilot.empty()) std::memcpy(key->bytes + 16, pilot.data(), pilot.size());
  return true;
}

namespace {

// A number for a new key: the next of `claims`, a further run claimed when
// it has none left (one number alone without `claims`); -1 when the
// dictionary gives out no more.
int64_t claimNumber(KeyDictionary& dictionary, KeyClaims* claims) {
  if (claims && claims->next < claims->end) return claims->next;
  const uint32_t run = claims ? KeyClaims::kRun : 1;
  const uint32_t first = dictionary.claimed.fetch_add(run, std::memory_order_relaxed);
  if (first >= KeyDictionary::kMostKeys) {
    // Keep the count of claims from wrapping, however often a full dictionary is asked.
    dictionary.claimed.store(KeyDictionary::kMostKeys, std::memory_order_relaxed);
    return -1;
  }
  if (claims) {
    claims->next = first;
    claims->end = std::min(first + run, KeyDictionary::kMostKeys);
  }
  return first;
}

}  // namespace

int32_t keyNumberFurtherOn(KeyDictionary& dictionary, KeyClaims* claims, const MergeKey& key, uint32_t hash) {
  constexpr uint32_t kMask = KeyDictionary::kCells - 1;
  int64_t mine = -1;  // a number claimed for the key, not yet in a cell
  for (uint32_t cell = hash & kMask;; cell = (cell + 1) & kMask) {
    std::atomic<uint32_t>& at = dictionary.cells[cell];
    uint32_t held = at.load(std::memory_order_acquire);
    while (held == 0) {
      if (mine < 0) {
        mine = claimNumber(dictionary, claims);
        if (mine < 0) return -1;
        const std::size_t number = static_cast<std::size_t>(mine);
        std::memcpy(dictionary.owners[number].bytes, key.bytes, 16);
        if (key.bytes[15] != 0) std::memcpy(dictionary.pilots[number].bytes, key.bytes + 16, 16);
      }
      const uint32_t wanted = (hash & 0xFFFF0000u) | static_cast<uint32_t>(mine + 1);
      // The key's bytes are written before its cell, and read after it.
      if (at.compare_exchange_strong(held, wanted, std::memory_order_acq_rel, std::memory_order_acquire)) {
        if (claims) {
          // (A number that another thread's key beat to its cell stays the
          // run's next: no other thread has met it.)
          ++claims->next;
          ++claims->numbered;
        } else {
          dictionary.distinct.fetch_add(1, std::memory_order_relaxed);
        }
        return static_cast<int32_t>(mine);
      }
      // Another thread took the cell first: `held` is what it wrote.
    }
    if (held >> 16 != hash >> 16) continue;
    const uint32_t number = (held & 0xFFFFu) - 1;
    if (isKeyOf(dictionary, number, key)) return static_cast<int32_t>(number);
  }
}

}  // namespace piyomaru
