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
/// own place, that removes the key's earlier entry first. Or (`keepEntry`)
/// each entry kept as a record of its own, which merges as that entry.
struct FoldedEntries {
  std::vector<CompactEntry> records;  ///< in merge order; dead ones are skipped
  NameIndex index;                    ///< merge key -> the key's live record
  /// The most entries the file's lines append, one by one: a key's first
  /// entry that passes, and each that passes after one that failed (kept
  /// one by one: each entry that passes).
  int32_t appending = 0;
};

/// Folds one entry of the file in, in file order.
void foldEntry(FoldedEntries& folded, const CompactEntry& entry, bool byPilot);

/// Makes room for more records. The first room is for as many records as a
/// result file of a megabyte or two gives: the part of it a smaller file
/// leaves unused is never written, so it takes no memory, while room grown
/// step by step would leave each step's storage behind, taken and not yet
/// given back. Past it, a quarter more at a time, since the records of a
/// few files wait for their merge at once.
void growRecords(std::vector<CompactEntry>& records);

/// Keeps one entry of the file, in file order, as a record of its own: the
/// merge takes it as that entry, a removal of its key when it fails.
/// (Inline: every table line read ahead with its key numbered is kept so.
/// Folding it instead would save the merge a record for each line whose key
/// the file gave before, but cost each line a lookup of its key's record
/// and a record written out of order, more than the merge saves.)
inline void keepEntry(FoldedEntries& kept, const CompactEntry& entry) {
  std::vector<CompactEntry>& records = kept.records;
  if (records.size() == records.capacity()) [[unlikely]]
    growRecords(records);
  CompactEntry& added = records.emplace_back(entry);
  added.hasValue = entry.passes;
  added.removesFirst = !entry.passes;
  kept.appending += entry.passes;
}

/// Merges the folded records into the table, in their order; `scratch`
/// holds each one on its way. Throws what the merge throws.
void mergeFolded(const FoldedEntries& folded, EntryTable& table, bool byPilot, EntryRecord& scratch);

}  // namespace piyomaru
