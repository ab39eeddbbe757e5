#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/entry_record.h"
#include "driver/entry_table.h"
#include "driver/key_dictionary.h"
#include "text/name_index.h"

namespace piyomaru {

/// What a compact record holds of an entry: the names in fixed buffers (no
/// owner a layout or a quoted record gives is longer than 14 bytes, no other
/// name longer than 16), the read figures and the two scores, in 64 bytes:
/// one cache line of the compact table. The names' lengths share one word.
struct CompactValue {
  static constexpr std::size_t kOwnerCapacity = 14;
  static constexpr std::size_t kNameCapacity = 16;
  int32_t credits = 0;
  int16_t bouts = 0, wins = 0, grade = 0, recordExtra = -1, score = 0, baseScore = 0;
  uint16_t lengths = 0;  ///< the owner's in bits 0-3, the pilot's in 4-8, the knight's in 9-13
  char owner[kOwnerCapacity];
  char pilot[kNameCapacity];
  char knight[kNameCapacity];

  std::size_t ownerLength() const { return lengths & 0xFu; }
  std::size_t pilotLength() const { return (lengths >> 4) & 0x1Fu; }
  std::size_t knightLength() const { return (lengths >> 9) & 0x1Fu; }
  std::string_view ownerName() const { return {owner, ownerLength()}; }
  std::string_view pilotName() const { return {pilot, pilotLength()}; }
  std::string_view knightName() const { return {knight, knightLength()}; }
};
static_assert(sizeof(CompactValue) == 64, "a compact value fills one cache line");

/// An entry as read ahead of its merge, with the hash of its merge key and
/// (once the file is read) the key's number. A table line that is to be
/// read only once the entries are needed is kept as its slot will keep it
/// (`toRead` not 0): `value` then holds the bytes of its slot line, and the
/// key's number stands for its names. 72 bytes: a few files' records wait
/// for their merge at once.
struct CompactEntry {
  CompactValue value;
  uint32_t hash = 0;             ///< of the merge key
  // (Every field of the word has a 32-bit type: a layout that gives each
  // type of bit field a unit of its own, as Windows compilers do, still puts
  // them in one word.)
  int32_t key : 20 = -1;             ///< the merge key's number in the run's `KeyDictionary`
  uint32_t toRead : 4 = 0;           ///< (a line) what is to be read of it, as a slot's mark; 0 for a value
  uint32_t passes : 1 = false;       ///< the entry passes the bout bounds and the pilot filter
  uint32_t removesFirst : 1 = false; ///< (folded) the key's earlier entry is removed before this one merges
  uint32_t hasValue : 1 = true;      ///< (folded) false: only a removal is left of the key's entries
  uint32_t dead : 1 = false;         ///< (folded) superseded by a later record of its key

  std::string_view ownerName() const { return value.ownerName(); }
  std::string_view pilotName() const { return value.pilotName(); }
};
static_assert(sizeof(CompactEntry) == 72, "a compact entry is a value and one word more");
static_assert(KeyDictionary::kMostKeys < (1u << 19), "every key number fits a compact entry");

/// Packs `entry` (its read figures and scores; the rates are worked out
/// again from them). False when a name does not fit.
bool packEntry(const EntryRecord& entry, uint32_t hash, bool passes, CompactEntry* packed);

/// The entry again, into `*entry` (reusing its names' storage), with its
/// win rate and ﾌｸﾞﾁﾘ figure worked out from its score.
void unpackEntry(const CompactEntry& packed, EntryRecord* entry);
void unpackValue(const CompactValue& value, EntryRecord* entry);

/// One file's entries folded by merge key, so that the merge takes one
/// record per key instead of one per line, with the same outcome: a key's
/// later entries that pass replace its value in place (the first one's
/// place decides where an appended entry stands); one that fails leaves
/// only a removal; one that passes after a removal is a new record, at its
/// own place, that removes the key's earlier entry first.
struct FoldedEntries {
  std::vector<CompactEntry> records;  ///< in merge order; dead ones are skipped
  NameIndex index;                    ///< merge key -> the key's live record
  /// The most entries the file's lines append, one by one: a key's first
  /// entry that passes, and each that passes after one that failed.
  int32_t appending = 0;
};

/// Folds one entry of the file in, in file order.
void foldEntry(FoldedEntries& folded, const CompactEntry& entry, bool byPilot);

/// Makes room for more records: a quarter more at a time, since the records
/// of a few files wait for their merge at once, and the room a doubling
/// leaves unused would be a third of their memory.
void growRecords(std::vector<CompactEntry>& records);
/// Makes `recordOfKey` hold a cell for key number `key` (new cells -1).
void growRecordsOfKeys(std::vector<int32_t>& recordOfKey, std::size_t key);

/// The fold of an entry whose key has its number: the key's live record is
/// found by number in `recordOfKey` (-1: none), which the fold keeps.
/// `index` is not used. (Inline: every table line read ahead is folded.)
inline void foldNumberedEntry(FoldedEntries& folded, const CompactEntry& entry, std::vector<int32_t>& recordOfKey) {
  const auto key = static_cast<std::size_t>(entry.key);
  if (key >= recordOfKey.size()) [[unlikely]]
    growRecordsOfKeys(recordOfKey, key);
  int32_t& live = recordOfKey[key];
  std::vector<CompactEntry>& records = folded.records;
  if (live < 0) {
    // The key's first entry in the file.
    if (records.size() == records.capacity()) [[unlikely]]
      growRecords(records);
    live = static_cast<int32_t>(records.size());
    CompactEntry& added = records.emplace_back(entry);
    added.hasValue = entry.passes;
    added.removesFirst = !entry.passes;
    folded.appending += entry.passes;
    return;
  }
  CompactEntry& earlier = records[static_cast<std::size_t>(live)];
  if (!entry.passes) {
    // Whatever came before, the key's entry is gone once this one merges.
    earlier.hasValue = false;
    earlier.removesFirst = true;
    return;
  }
  if (earlier.hasValue) {
    // A replacement in place: the value changes, the place stays.
    const bool removesFirst = earlier.removesFirst;
    earlier = entry;
    earlier.removesFirst = removesFirst;
    return;
  }
  // After a removal the key's entry is appended anew, at this place.
  ++folded.appending;
  earlier.dead = true;
  if (records.size() == records.capacity()) [[unlikely]]
    growRecords(records);
  live = static_cast<int32_t>(records.size());
  records.emplace_back(entry).removesFirst = true;
}

/// Makes `recordOfKey` hold no record of `folded` again (every cell -1), for
/// the next file.
void forgetNumberedRecords(const FoldedEntries& folded, std::vector<int32_t>& recordOfKey);

/// Merges the folded records into the table, in their order; `scratch`
/// holds each one on its way. Throws what the merge throws.
void mergeFolded(const FoldedEntries& folded, EntryTable& table, bool byPilot, EntryRecord& scratch);

}  // namespace piyomaru
