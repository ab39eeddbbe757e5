#include "text/utf8_to_cp932.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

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

namespace {

// The common three-byte character (kana, kanji, full-width forms) whole at
// `i`: a lead byte whose continuation bytes take their full range, and its
// two continuation bytes.
[[gnu::always_inline]] inline bool commonThreeByte(const unsigned char* p, std::size_t i, std::size_t n) {
  const unsigned char b = p[i];
  return i + 2 < n && ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && (p[i + 1] & 0xC0) == 0x80 &&
         (p[i + 2] & 0xC0) == 0x80;
}

// commonThreeByte, and the code point of that character into `*c`, from one
// load of four bytes where four bytes are left.
[[gnu::always_inline]] inline bool decodeCommonThreeByte(const unsigned char* p, std::size_t i, std::size_t n, char32_t* c) {
  if constexpr (std::endian::native == std::endian::little) {
    if (i + 4 <= n) {
      uint32_t x;
      std::memcpy(&x, p + i, 4);
      // E1 to EC, EE and EF: one bit each of the lead byte's low half.
      if ((x & 0xC0C0F0u) != 0x8080E0u || ((0xDFFEu >> (x & 0x0Fu)) & 1u) == 0) return false;
      *c = (x & 0x0Fu) << 12 | (x >> 2 & 0xFC0u) | (x >> 16 & 0x3Fu);
      return true;
    }
  }
  if (!commonThreeByte(p, i, n)) return false;
  *c = static_cast<char32_t>(p[i] & 0x0F) << 12 | static_cast<char32_t>(p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
  return true;
}

// The code page 932 form of every BMP character that is a plain starter
// (kNoCp932Form when it has none), and kNotPlainStarter for every other:
// one load for each character of a run of kana and kanji. Built once, when
// the first UTF-8 text is read.
constexpr uint16_t kNotPlainStarter = 0xFFFE;  // no form: a trail byte is at most 0xFC

const uint16_t* commonForms() {
  static const std::vector<uint16_t> forms = [] {
    std::vector<uint16_t> table(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c)
      table[c] = isPlainStarter(c) ? kCp932Pages[kCp932PageIndex[c >> 8]][c & 0xFF] : kNotPlainStarter;
    return table;
  }();
  return forms.data();
}

}  // namespace

void Utf8ToCp932::convert(std::string_view bytes, std::string& out) {
  out.resize(convertInto(bytes, out, out.size()));
}

std::size_t Utf8ToCp932::convertInto(std::string_view bytes, std::string& out, std::size_t at) {
  const uint16_t* const forms = commonForms();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  // Everything is written through `w` into room made ahead: no character
  // gives more bytes than it was read from (a composed pair fewer), and what
  // waits from the last piece is at most one segment and one cut-off
  // sequence. The uncommon characters go through `spill_` on their way.
  constexpr std::size_t kSlack = 2 * kMaxSegment + 8;
  // Room that `out` has already is used as it stands: only growth is cleared.
  if (out.size() < at + n + kSlack) out.resize(at + n + kSlack);
  char* w = out.data() + at;
  auto spill = [&] {
    // Room is made again should an uncommon character give more than the
    // reckoning above allows; the common ones never do.
    const std::size_t used = static_cast<std::size_t>(w - out.data());
    if (out.size() - used < spill_.size() + (n - i) + kSlack) {
      out.resize(used + spill_.size() + (n - i) + kSlack);
      w = out.data() + used;
    }
    std::memcpy(w, spill_.data(), spill_.size());
    w += spill_.size();
    spill_.clear();
  };
  // The waiting starter, written when the next character cannot join it.
  auto writePending = [&] {
    if (pendingPlain_) {
      pendingPlain_ = false;
      const char32_t c = pending_;
      if (c < 0x80) {
        *w++ = static_cast<char>(c);
        return;
      }
      if (c < 0x10000) {
        const uint16_t form = kCp932Pages[kCp932PageIndex[c >> 8]][c & 0xFF];
        if (form != kNoCp932Form) {
          if (form >= 0x100) *w++ = static_cast<char>(form >> 8);
          *w++ = static_cast<char>(form & 0xFF);
          return;
        }
      }
      encode(c, spill_);
      spill();
    } else if (!segment_.empty()) {
      flushSegment(spill_);
      spill();
    }
  };
  while (i < n) {
    if (continuationsNeeded_ == 0) {
      const unsigned char b = p[i];
      if (b < 0x80) {
        // A run of ASCII goes straight through; only its last byte waits, as
        // a mark may follow it.
        std::size_t j = i + 1;
        bool runEnd = false;  // j is where the run ends
        while (j + 8 <= n) {
          uint64_t word;
          std::memcpy(&word, p + j, sizeof word);
          const uint64_t high = word & 0x8080808080808080ULL;
          if (high == 0) {
            j += 8;
            continue;
          }
          if constexpr (std::endian::native == std::endian::little) {
            j += static_cast<std::size_t>(std::countr_zero(high)) / 8;
            runEnd = true;
          }
          break;
        }
        if (!runEnd)
          while (j < n && p[j] < 0x80) ++j;
        started_ = true;
        writePending();
        // A short run (between names, a column's padding) goes as one
        // 16-byte copy: the room ahead of `w` is at least what is left to
        // read, so the bytes after the run are written over later.
        const std::size_t run = j - i - 1;
        if (run <= 16 && i + 16 <= n) {
          std::memcpy(w, p + i, 16);
        } else {
          std::memcpy(w, p + i, run);
        }
        w += run;
        pending_ = p[j - 1];
        pendingPlain_ = true;
        i = j;
        continue;
      }
      // The common three-byte character (kana, kanji, full-width forms),
      // whole in this piece: decoded at once.
      char32_t c;
      if (started_ && decodeCommonThreeByte(p, i, n, &c)) {
        i += 3;
        uint16_t form = forms[c];
        if (form != kNotPlainStarter) {
          writePending();
          // A run of them (a name in kana or kanji): each one is written as
          // soon as the next proves to be a plain starter too, which no mark
          // joins, straight from the table. One without a form there stays
          // waiting, for the steps above.
          char32_t next;
          while (form != kNoCp932Form && decodeCommonThreeByte(p, i, n, &next)) {
            const uint16_t nextForm = forms[next];
            if (nextForm == kNotPlainStarter) break;
            // One byte or two, written without a branch.
            const bool pair = form >= 0x100;
            w[0] = static_cast<char>(pair ? form >> 8 : form);
            w[1] = static_cast<char>(form & 0xFF);
            w += pair ? 2 : 1;
            c = next;
            form = nextForm;
            i += 3;
          }
          pending_ = c;
          pendingPlain_ = true;
        } else {
          takeCodePoint(c, spill_);
          spill();
        }
        continue;
      }
      ++i;
      low_ = 0x80;
      high_ = 0xBF;
      // Lead bytes and the first continuation byte they allow: no overlong
      // forms, no surrogates, nothing past U+10FFFF.
      if (b >= 0xC2 && b <= 0xDF) {
        continuationsNeeded_ = 1;
        sequence_ = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        continuationsNeeded_ = 2;
        sequence_ = b & 0x0F;
        if (b == 0xE0) low_ = 0xA0;
        if (b == 0xED) high_ = 0x9F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        continuationsNeeded_ = 3;
        sequence_ = b & 0x07;
        if (b == 0xF0) low_ = 0x90;
        if (b == 0xF4) high_ = 0x8F;
      } else {
        takeInvalidBytes(1, spill_);
        spill();
        continue;
      }
      sequenceBytes_ = 1;
      continue;
    }
    const unsigned char b = p[i];
    if (b < low_ || b > high_) {
      // The sequence breaks off: its bytes so far are invalid, and this byte
      // is read again as the start of a character.
      takeInvalidBytes(static_cast<std::size_t>(sequenceBytes_), spill_);
      spill();
      continuationsNeeded_ = 0;
      continue;
    }
    ++i;
    sequence_ = sequence_ << 6 | (b & 0x3F);
    low_ = 0x80;
    high_ = 0xBF;
    ++sequenceBytes_;
    if (--continuationsNeeded_ == 0) {
      takeCodePoint(sequence_, spill_);
      spill();
    }
  }
  return static_cast<std::size_t>(w - out.data());
}

void Utf8ToCp932::finish(std::string& out) {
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
