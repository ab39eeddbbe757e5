#include "ranking/sort_entry_table.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

#include "ranking/compare_entries.h"

namespace piyomaru {

namespace {

// A key that can still separate entries: its field and direction.
struct EffectiveKey {
  const SortField* field;
  bool reversed;
};

// The keys of the string that can still separate entries, in string order.
// Each character is one tie-breaking level, but a level whose character names
// no field ("-", a blank, a digit...) ties every pair, and a level whose field
// was already used earlier (in either case, either direction) ties every pair
// that reached it. Leaving those out gives the same order and caps the list
// at one key per field, however long the string is.
std::vector<EffectiveKey> effectiveKeys(std::string_view sortKeys) {
  std::vector<EffectiveKey> keys;
  bool used[kSortFieldCount] = {};
  for (std::size_t i = 0; i < sortKeys.size() && keys.size() < kSortFieldCount; ++i) {
    const SortField* field = sortFieldOf(sortKeys[i]);
    if (!field || used[field - kSortFields]) continue;
    used[field - kSortFields] = true;
    keys.push_back(EffectiveKey{field, sortKeyAt(sortKeys, i).reversed});
  }
  return keys;
}


// A field that compares as an integer: its value as an unsigned number of
// `bits` bits in ascending order (the signed value offset by its minimum).
struct IntegerField {
  char letter;
  int bits;
  uint64_t (*ascending)(const EntryRecord& entry);
};

template <auto member>
uint64_t offsetValue(const EntryRecord& entry) {
  using Value = std::remove_cvref_t<decltype(entry.*member)>;
  return static_cast<uint64_t>(static_cast<int64_t>(entry.*member) - std::numeric_limits<Value>::min());
}

constexpr IntegerField kIntegerFields[] = {
    {'B', 16, offsetValue<&EntryRecord::baseScore>}, {'C', 16, offsetValue<&EntryRecord::bouts>},
    {'D', 16, offsetValue<&EntryRecord::grade>},     {'E', 16, offsetValue<&EntryRecord::recordExtra>},
    {'K', 16, offsetValue<&EntryRecord::score>},     {'M', 32, offsetValue<&EntryRecord::credits>},
    {'W', 16, offsetValue<&EntryRecord::wins>},
};

// One key packed into the sort number: its field and whether larger values
// come first.
struct PackedField {
  const IntegerField* field;
  bool descending;
};

// The leading keys that are integer fields, as many as 64 bits hold.
struct PackedKeys {
  std::vector<PackedField> fields;
  int bits = 0;
};

PackedKeys packedKeys(const std::vector<EffectiveKey>& keys) {
  PackedKeys packed;
  for (const EffectiveKey& key : keys) {
    const IntegerField* field = nullptr;
    for (const IntegerField& candidate : kIntegerFields)
      if (candidate.letter == key.field->letter) field = &candidate;
    if (!field || packed.bits + field->bits > 64) break;
    // A reversed key turns the field's own direction round.
    packed.fields.push_back(PackedField{field, key.field->largerFirst != key.reversed});
    packed.bits += field->bits;
  }
  return packed;
}

// The number whose ascending order is the order of the packed keys, the
// first key in the highest bits.
uint64_t packValue(const EntryRecord& entry, const PackedKeys& packed) {
  uint64_t value = 0;
  for (const PackedField& key : packed.fields) {
    const uint64_t mask = key.field->bits == 64 ? ~uint64_t{0} : (uint64_t{1} << key.field->bits) - 1;
    const uint64_t ascending = key.field->ascending(entry);
    value = (value << key.field->bits) | (key.descending ? mask - ascending : ascending);
  }
  return value;
}

struct KeyedEntry {
  uint64_t key;
  EntryRecord* entry;
};

// Sorts `keyed` by its numbers of `bits` bits, keeping the order of equal
// numbers: a counting pass for each byte from the lowest, passing over the
// bytes that every number shares. The order is the one a stable sort by
// number gives.
void sortByNumber(std::vector<KeyedEntry>& keyed, int bits) {
  const std::size_t n = keyed.size();
  constexpr int kMaxPasses = 8;
  const int passes = (bits + 7) / 8;
  uint32_t counts[kMaxPasses][256] = {};
  for (const KeyedEntry& e : keyed)
    for (int d = 0; d < passes; ++d) ++counts[d][(e.key >> (8 * d)) & 0xFF];
  // Every pass writes all of it before it is read: it needs no zeroing.
  const std::unique_ptr<KeyedEntry[]> other(new KeyedEntry[n]);
  KeyedEntry* from = keyed.data();
  KeyedEntry* to = other.get();
  for (int d = 0; d < passes; ++d) {
    uint32_t* count = counts[d];
    const int shift = 8 * d;
    if (count[(from[0].key >> shift) & 0xFF] == n) continue;
    uint32_t start = 0;
    for (int b = 0; b < 256; ++b) {
      const uint32_t c = count[b];
      count[b] = start;
      start += c;
    }
    for (std::size_t i = 0; i < n; ++i) to[count[(from[i].key >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != keyed.data()) std::copy(from, from + n, keyed.data());
}

// Below this many entries a comparison sort is as fast as counting.
constexpr std::size_t kFewEntries = 64;

// Ranks follow the first character of the string alone: entries tied under
// it share the rank of the first of them, and the next entry's rank is its
// own position (standard competition ranking). `keyed` holds the entries in
// their sorted order with their sort numbers, when they were sorted.
void rankEntries(std::vector<EntryRecord*>& entries, std::string_view sortKeys, const std::vector<KeyedEntry>& keyed,
                 const PackedKeys& packed) {
  const SortKey first = sortKeyAt(sortKeys, 0);
  entries[0]->rank = 0;
  // A first character that names a field is the first key; when it is
  // packed, two entries tie under it when the top bits of their numbers do.
  if (!keyed.empty() && !packed.fields.empty() && sortFieldOf(first.letter)) {
    const int shift = packed.bits - packed.fields[0].field->bits;
    // The records are written in sorted order, which is no order in
    // memory: each is fetched a few entries ahead.
    constexpr std::size_t kFetchAhead = 8;
    int16_t rank = 0;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
      if (i + kFetchAhead < entries.size()) __builtin_prefetch(entries[i + kFetchAhead], 1);
      if (keyed[i].key >> shift != keyed[i + 1].key >> shift) rank = static_cast<int16_t>(i + 1);
      entries[i + 1]->rank = rank;
    }
    return;
  }
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    entries[i + 1]->rank = compareEntries(*entries[i], *entries[i + 1], first) == 0
                               ? entries[i]->rank
                               : static_cast<int16_t>(i + 1);
  }
}

}  // namespace

std::vector<std::size_t> idleSortKeys(std::string_view sortKeys) {
  std::vector<std::size_t> idle;
  bool used[kSortFieldCount] = {};
  for (std::size_t i = 0; i < sortKeys.size(); ++i) {
    const SortField* field = sortFieldOf(sortKeys[i]);
    // A "-" right after another character is that character's direction.
    if (!field) {
      if (!(sortKeys[i] == '-' && i > 0)) idle.push_back(i);
      continue;
    }
    if (used[field - kSortFields]) idle.push_back(i);
    used[field - kSortFields] = true;
  }
  return idle;
}

void sortEntryTable(std::vector<EntryRecord*>& entries, std::string_view sortKeys) {
  if (entries.empty()) return;

  // One stable sort under the keys in order gives the order of sorting by the
  // first key and re-sorting every tied run by the next, and leaves entries
  // equal under every key in their merge order.
  const std::vector<EffectiveKey> keys = effectiveKeys(sortKeys);
  const PackedKeys packed = packedKeys(keys);
  if (!keys.empty()) {
    // The leading integer keys are compared as one number held beside the
    // entry; the entry itself is read only for the keys after them, when
    // that number ties. Every pair compares as it does key by key.
    std::vector<KeyedEntry> keyed;
    keyed.reserve(entries.size());
    for (EntryRecord* entry : entries) keyed.push_back(KeyedEntry{packValue(*entry, packed), entry});
    const auto rest = keys.begin() + static_cast<std::ptrdiff_t>(packed.fields.size());
    // When every key is packed, the numbers alone give the order: counted,
    // not compared.
    if (rest == keys.end() && keyed.size() >= kFewEntries) {
      sortByNumber(keyed, packed.bits);
    } else {
      std::stable_sort(keyed.begin(), keyed.end(), [&](const KeyedEntry& a, const KeyedEntry& b) {
        if (a.key != b.key) return a.key < b.key;
        for (auto key = rest; key != keys.end(); ++key) {
          const int order = compareByField(*a.entry, *b.entry, *key->field, key->reversed);
          if (order != 0) return order < 0;
        }
        return false;
      });
    }
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = keyed[i].entry;
    rankEntries(entries, sortKeys, keyed, packed);
    return;
  }
  rankEntries(entries, sortKeys, {}, packed);
}

}  // namespace piyomaru
