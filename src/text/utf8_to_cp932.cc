#include "text/utf8_to_cp932.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/utf8_char.h"
#include "text/unicode_tables.h"

namespace piyomaru {
namespace {

using namespace unicode;

// Hangul syllables compose and decompose by rule, not by table.
constexpr char32_t kSyllableBase = 0xAC00, kLeadingBase = 0x1100, kVowelBase = 0x1161, kTrailingBase = 0x11A7;
constexpr char32_t kVowelCount = 21, kTrailingCount = 28, kSyllableCount = 11172;
constexpr char32_t kLeadingCount = 19;

// A segment holds at most this many characters before it is written out
// anyway, so that a run of combining marks costs no more than a short one
// (the stream-safe limit of normalization is 30 marks).
constexpr std::size_t kMaxSegment = 32;

bool inRanges(const CodeRange* ranges, std::size_t count, char32_t c) {
  const CodeRange* end = ranges + count;
  const CodeRange* r = std::upper_bound(ranges, end, c, [](char32_t v, const CodeRange& x) { return v < x.first; });
  return r != ranges && c <= (r - 1)->last;
}

uint8_t combiningClassOf(char32_t c) {
  if (c < 0x300) return 0;
  const CombiningClassRange* end = kCombiningClasses + kCombiningClassCount;
  const CombiningClassRange* r = std::upper_bound(
      kCombiningClasses, end, c, [](char32_t v, const CombiningClassRange& x) { return v < x.first; });
  return r != kCombiningClasses && c <= (r - 1)->last ? (r - 1)->combiningClass : 0;
}

// Whether `c` may join the character before it in a composition.
bool composesWithPrevious(char32_t c) {
  if (c >= kVowelBase && c < kVowelBase + kVowelCount) return true;
  if (c > kTrailingBase && c < kTrailingBase + kTrailingCount) return true;
  return std::binary_search(kCompositionSeconds, kCompositionSeconds + kCompositionSecondCount, c);
}

// A character that normalization leaves as it is and that nothing before it
// can join: the common case, decided by one bit.
bool isPlainStarter(char32_t c) {
  return c < 0x80 || (c < 0x10000 && !((kNormalizationCheck[c >> 3] >> (c & 7)) & 1));
}

void decomposeInto(char32_t c, std::vector<char32_t>& out) {
  if (c >= kSyllableBase && c < kSyllableBase + kSyllableCount) {
    const char32_t index = c - kSyllableBase;
    out.push_back(kLeadingBase + index / (kVowelCount * kTrailingCount));
    out.push_back(kVowelBase + index % (kVowelCount * kTrailingCount) / kTrailingCount);
    if (index % kTrailingCount) out.push_back(kTrailingBase + index % kTrailingCount);
    return;
  }
  const Decomposition* end = kDecompositions + kDecompositionCount;
  const Decomposition* d = std::lower_bound(kDecompositions, end, c,
                                            [](const Decomposition& x, char32_t v) { return x.codePoint < v; });
  if (d == end || d->codePoint != c) {
    out.push_back(c);
    return;
  }
  out.insert(out.end(), kDecompositionPool + d->offset, kDecompositionPool + d->offset + d->length);
}

// The character that `first` and `second` compose to, or 0.
char32_t composePair(char32_t first, char32_t second) {
  if (first >= kLeadingBase && first < kLeadingBase + kLeadingCount && second >= kVowelBase &&
      second < kVowelBase + kVowelCount)
    return kSyllableBase + ((first - kLeadingBase) * kVowelCount + (second - kVowelBase)) * kTrailingCount;
  if (first >= kSyllableBase && first < kSyllableBase + kSyllableCount && (first - kSyllableBase) % kTrailingCount == 0 &&
      second > kTrailingBase && second < kTrailingBase + kTrailingCount)
    return first + (second - kTrailingBase);
  const Composition* end = kCompositions + kCompositionCount;
  const Composition* p = std::lower_bound(kCompositions, end, Composition{first, second, 0},
                                          [](const Composition& a, const Composition& b) {
                                            return a.first != b.first ? a.first < b.first : a.second < b.second;
                                          });
  return p != end && p->first == first && p->second == second ? p->composed : 0;
}

// Normalization form C of one segment: full canonical decomposition, marks
// in canonical order, then every pair composed that a mark of the same or a
// lower class between does not block.
void composeSegment(std::vector<char32_t>& text, std::vector<char32_t>& d) {
  d.clear();
  for (char32_t c : text) decomposeInto(c, d);
  for (std::size_t i = 1; i < d.size(); ++i) {
    for (std::size_t j = i; j > 0; --j) {
      const uint8_t cls = combiningClassOf(d[j]);
      if (cls == 0 || combiningClassOf(d[j - 1]) <= cls) break;
      std::swap(d[j], d[j - 1]);
    }
  }
  std::size_t starter = 0;
  int lastClass = combiningClassOf(d[0]) ? 256 : 0;  // a text that begins with a mark composes nothing onto it
  std::size_t kept = 1;
  for (std::size_t i = 1; i < d.size(); ++i) {
    const char32_t c = d[i];
    const int cls = combiningClassOf(c);
    const char32_t composite = composePair(d[starter], c);
    if (composite && (lastClass < cls || lastClass == 0)) {
      d[starter] = composite;
      continue;
    }
    if (cls == 0) starter = kept;
    lastClass = cls;
    d[kept++] = c;
  }
  d.resize(kept);
  text.swap(d);  // `d` keeps the old storage for the next segment
}

// The code page 932 form of `c` appended to `out`; false when it has none.
inline bool appendForm(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return true;
  }
  if (c >= 0x10000) return false;
  const uint16_t form = kCp932Pages[kCp932PageIndex[c >> 8]][c & 0xFF];
  if (form == kNoCp932Form) return false;
  if (form >= 0x100) {
    const char pair[2] = {static_cast<char>(form >> 8), static_cast<char>(form & 0xFF)};
    out.append(pair, 2);
  } else {
    out += static_cast<char>(form);
  }
  return true;
}

}  // namespace

void Utf8ToCp932::encode(char32_t c, std::string& out) {
  if (appendForm(c, out)) return;
  ++replaced_;
  if (inRanges(kFormatRanges, kFormatRangeCount, c)) return;  // zero width: nothing to keep a column for
  if (inRanges(kWideRanges, kWideRangeCount, c))
    out += "\x81\x48";  // ？, two columns like the character it stands for
  else
    out += '?';
}

void Utf8ToCp932::flushSegment(std::string& out) {
  if (pendingPlain_) {
    pendingPlain_ = false;
    if (!appendForm(pending_, out)) encode(pending_, out);
    return;
  }
  if (segment_.empty()) return;
  composeSegment(segment_, scratch_);
  for (char32_t c : segment_) encode(c, out);
  segment_.clear();
}

void Utf8ToCp932::takeCodePoint(char32_t c, std::string& out) {
  if (!started_) {
    started_ = true;
    if (c == 0xFEFF) return;  // the byte-order mark
  }
  if (isPlainStarter(c)) {
    flushSegment(out);
    pending_ = c;
    pendingPlain_ = true;
    return;
  }
  // A mark, or a character that normalization may change: the segment
  // gathers it with what it may join.
  if (pendingPlain_) {
    segment_.push_back(pending_);
    pendingPlain_ = false;
  }
  if (segment_.size() >= kMaxSegment || (combiningClassOf(c) == 0 && !composesWithPrevious(c))) flushSegment(out);
  segment_.push_back(c);
}

void Utf8ToCp932::takeInvalidBytes(std::size_t count, std::string& out) {
  started_ = true;
  replaced_ += count;
  flushSegment(out);
  out.append(count - 1, '?');
  pending_ = U'?';
  pendingPlain_ = true;
}

void Utf8ToCp932::takeByte(unsigned char b, std::string& out) {
  if (continuationsNeeded_ > 0) {
    if (b >= low_ && b <= high_) {
      sequence_ = sequence_ << 6 | (b & 0x3F);
      low_ = 0x80;
      high_ = 0xBF;
      ++sequenceBytes_;
      if (--continuationsNeeded_ == 0) takeCodePoint(sequence_, out);
      return;
    }
    // The sequence breaks off: its bytes so far are invalid, and this byte
    // is read again as the start of a character.
    takeInvalidBytes(static_cast<std::size_t>(sequenceBytes_), out);
    continuationsNeeded_ = 0;
  }
  const Utf8Lead lead = utf8Lead(b);
  if (lead.length == 1) {
    takeCodePoint(b, out);
    return;
  }
  if (lead.length == 0) {
    takeInvalidBytes(1, out);
    return;
  }
  continuationsNeeded_ = static_cast<int>(lead.length) - 1;
  sequence_ = lead.bits;
  low_ = lead.low;
  high_ = lead.high;
  sequenceBytes_ = 1;
}

namespace {

// The common stretches are taken only where the run converters read
// characters as this processor stores numbers.
constexpr bool kRunsApply = std::endian::native == std::endian::little;

// A stretch is converted only this many bytes or more before the end of a
// piece (the run converters read ahead), into room this much larger than
// what it may take (they store ahead).
constexpr std::size_t kRunTail = 36;
constexpr std::size_t kRunRoom = 40;

// The entry of `c` in the run converters' tables.
uint16_t runFormOf(char32_t c) {
  const uint16_t form = kCp932Pages[kCp932PageIndex[c >> 8]][c & 0xFF];
  if (!isPlainStarter(c) || form == kNoCp932Form) return kNoRunForm;
  return form < 0x100 ? form : static_cast<uint16_t>((form >> 8) | (form & 0xFF) << 8);
}

// The run converters' tables, built once, when the first UTF-8 text is read.
struct RunTableStore {
  std::vector<uint32_t> blockOfPair;
  std::vector<uint16_t> forms;
  std::vector<uint16_t> twoByteForms;
  std::vector<uint16_t> threeByteForms;
  RunTables tables;

  RunTableStore()
      : blockOfPair(0x10000, 0), forms(256, kNoRunForm), twoByteForms(0x800), threeByteForms(0x10001, kNoRunForm) {
    for (char32_t c = 0; c < 0x800; ++c) twoByteForms[c] = runFormOf(c);
    for (unsigned lead = 0xE0; lead <= 0xEF; ++lead) {
      for (unsigned second = 0x80; second <= 0xBF; ++second) {
        const Utf8Lead range = utf8Lead(static_cast<unsigned char>(lead));
        if (second < range.low || second > range.high) continue;
        const char32_t first = (lead & 0x0F) << 12 | (second & 0x3F) << 6;
        uint16_t block[256];
        std::fill(block, block + 256, kNoRunForm);
        bool any = false;
        for (char32_t k = 0; k < 64; ++k) {
          const uint16_t form = runFormOf(first + k);
          block[0x80 + k] = form;
          any |= form != kNoRunForm;
          if (form >= 0x100) threeByteForms[first + k] = form;  // a two-byte form
        }
        if (!any) continue;
        blockOfPair[lead | second << 8] = static_cast<uint32_t>(forms.size());
        forms.insert(forms.end(), block, block + 256);
      }
    }
    tables = {blockOfPair.data(), forms.data(), twoByteForms.data(), threeByteForms.data()};
  }
};

const RunTables& runTables() {
  static const RunTableStore store;
  return store.tables;
}

}  // namespace

Utf8ToCp932::Utf8ToCp932(RunLevel level, bool stopAtCtrlZ)
    : convertRuns_(utf8RunConverter(level)), runTables_(&runTables()), stopAtCtrlZ_(stopAtCtrlZ) {}

bool Utf8ToCp932::drainSpill(char** w, char* end) {
  if (spill_.empty()) return true;
  const std::size_t count = std::min(spill_.size(), static_cast<std::size_t>(end - *w));
  std::memcpy(*w, spill_.data(), count);
  *w += count;
  if (count == spill_.size()) {
    spill_.clear();
    return true;
  }
  spill_.erase(0, count);
  return false;
}

void Utf8ToCp932::convert(std::string_view bytes, std::string& out) {
  std::size_t at = out.size();
  do {
    out.resize(at + bytes.size() + spill_.size() + kRoomAhead);
    const Converted done = convertSome(bytes, out.data() + at, out.size() - at);
    at += done.written;
    bytes.remove_prefix(done.consumed);
  } while (!bytes.empty() || !spill_.empty());
  out.resize(at);
}

Utf8ToCp932::Converted Utf8ToCp932::convertSome(std::string_view bytes, char* out, std::size_t room) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  char* w = out;
  char* const end = out + room;
  std::size_t i = 0;
  if (!drainSpill(&w, end)) return {0, room};
  // Nothing after the Ctrl-Z that ended the text counts.
  if (endedAtCtrlZ_) return {n, static_cast<std::size_t>(w - out)};
  while (i < n) {
    // A common stretch: ASCII, and characters that normalization keeps and
    // that have a form, converted straight into the room.
    if (kRunsApply && continuationsNeeded_ == 0 && started_ && n - i > kRunTail &&
        ((p[i] < 0x80 && p[i] != kRunCtrlZ) || utf8_runs::runCharAt(p + i, *runTables_).form != kNoRunForm)) {
      // The character that waits goes first: the stretch's first character
      // joins nothing before it.
      flushSegment(spill_);
      if (!drainSpill(&w, end)) break;
      const std::size_t roomLeft = static_cast<std::size_t>(end - w);
      if (roomLeft > kRunRoom) {
        const std::size_t limit = std::min(n - kRunTail, i + (roomLeft - kRunRoom));
        i += convertRuns_(p + i, limit - i, &w, *runTables_);
        // The stretch's last character waits again, as a mark may follow it:
        // it is taken back from the room.
        char32_t last;
        if (p[i - 1] < 0x80) {
          last = p[i - 1];
        } else if ((p[i - 2] & 0xE0) == 0xC0) {
          last = static_cast<char32_t>(p[i - 2] & 0x1F) << 6 | (p[i - 1] & 0x3F);
        } else {
          last = static_cast<char32_t>(p[i - 3] & 0x0F) << 12 | static_cast<char32_t>(p[i - 2] & 0x3F) << 6 |
                 (p[i - 1] & 0x3F);
        }
        w -= kCp932Pages[kCp932PageIndex[last >> 8]][last & 0xFF] < 0x100 ? 1 : 2;
        pending_ = last;
        pendingPlain_ = true;
        continue;
      }
    }
    const unsigned char b = p[i++];
    takeByte(b, spill_);
    if (b == kRunCtrlZ && stopAtCtrlZ_) {
      endedAtCtrlZ_ = true;
      drainSpill(&w, end);
      break;
    }
    if (!drainSpill(&w, end)) break;
  }
  return {i, static_cast<std::size_t>(w - out)};
}

void Utf8ToCp932::finish(std::string& out) {
  out += spill_;
  spill_.clear();
  if (continuationsNeeded_ > 0) {
    takeInvalidBytes(static_cast<std::size_t>(sequenceBytes_), out);
    continuationsNeeded_ = 0;
  }
  flushSegment(out);
}

std::string utf8ToCp932(std::string_view text, std::size_t* replaced) {
  Utf8ToCp932 converter;
  std::string out;
  out.reserve(text.size());
  converter.convert(text, out);
  converter.finish(out);
  if (replaced) *replaced = converter.replaced();
  return out;
}

}  // namespace piyomaru
