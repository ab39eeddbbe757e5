#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The common stretch of a UTF-8 file converted to code page 932 with no
// state: ASCII bytes, and two- and three-byte characters that normalization
// leaves alone and that have a code page 932 form. ASCII runs go 8, 16 or 32
// bytes at a time, at the widest level the processor runs; every level gives
// the same bytes. A Ctrl-Z ends the stretch, so that a reading that ends at
// one converts nothing after it without a search of its own.

namespace piyomaru {

/// The byte that ends a file read in text mode, which ends a stretch.
inline constexpr unsigned char kRunCtrlZ = 0x1A;

/// The code page 932 forms of the characters that the stretch takes (plain
/// starters with a form), each as the two bytes to store (the second one 0
/// for a one-byte form) read as a little-endian number, and kNoRunForm for
/// every other character.
inline constexpr uint16_t kNoRunForm = 0xFFFF;
struct RunTables {
  /// For the first two bytes of a three-byte sequence (the lead byte plus
  /// 256 times the second), where its block of 256 forms begins in `forms`:
  /// a block of kNoRunForm alone for every pair that begins no well-formed
  /// sequence and for every block with no form at all.
  const uint32_t* blockOfPair;
  /// The blocks, each indexed by the third byte: kNoRunForm but for the
  /// continuation bytes.
  const uint16_t* forms;
  /// The forms of U+0000 to U+07FF (the two-byte characters and ASCII).
  const uint16_t* twoByteForms;
  /// The two-byte forms of the three-byte characters by code point (U+0800
  /// to U+FFFF): kNoRunForm for every other character, one with a one-byte
  /// form included, and below U+0800, where only overlong sequences lead;
  /// one kNoRunForm more after U+FFFF's, so that four bytes can be read from
  /// every character's entry.
  const uint16_t* threeByteForms;
};

/// How wide the run converters go: the levels of the byte scans
/// (byte_scan.h), and above them AVX-512 (VL, with the byte permutes of VBMI
/// and the byte compress and expand of VBMI2, and BMI2's bit gather), where
/// the processor runs them.
enum class RunLevel { kPortable, kSse2, kAvx2, kAvx512 };

/// The widest level this processor runs.
RunLevel bestRunLevel();

/// Every level this processor runs, the portable one first.
std::vector<RunLevel> supportedRunLevels();

/// Converts the characters of the stretch at `p`, writing their forms at
/// `*w` (moved past them), until one that the stretch does not take begins
/// (a Ctrl-Z included), or until the start of a character is `limit` or
/// more bytes in: gives the
/// bytes converted. The caller makes sure that 36 bytes can be read from
/// every offset below `limit`, and that `*w` has room for 32 bytes more than
/// `limit`: a store may write up to 32 bytes past the end of what it
/// converts. Little-endian processors only.
using Utf8RunConverter = std::size_t (*)(const unsigned char* p, std::size_t limit, char** w, const RunTables& tables);

/// The converter of `level` (which the processor must run).
Utf8RunConverter utf8RunConverter(RunLevel level);

namespace utf8_runs {

/// The character at `p` in a stretch: its form's entry and its length, or
/// length 0. Three bytes must be readable at `p`.
struct RunChar {
  uint16_t form;
  unsigned length;
};

/// The same for a two-byte character, from the first two bytes: a lead byte
/// C2 to DF and a continuation byte.
inline RunChar twoByteCharAt(uint16_t pair, const RunTables& tables) {
  if ((pair & 0xC0E0u) == 0x80C0u && (pair & 0x1Eu) != 0)
    return {tables.twoByteForms[(pair & 0x1Fu) << 6 | (pair >> 8 & 0x3Fu)], 2};
  return {kNoRunForm, 0};
}

[[gnu::always_inline]] inline RunChar runCharAt(const unsigned char* p, const RunTables& tables) {
  // The first two bytes choose the block and the third the form, which is
  // kNoRunForm unless the three make a well-formed sequence.
  uint16_t pair;
  std::memcpy(&pair, p, 2);
  const uint16_t form = tables.forms[tables.blockOfPair[pair] + p[2]];
  if (form != kNoRunForm) return {form, 3};
  return twoByteCharAt(pair, tables);
}

/// Writes the form of `entry` at `w` (moved past it): one byte or two,
/// without a branch.
[[gnu::always_inline]] inline void writeForm(uint16_t entry, char*& w) {
  std::memcpy(w, &entry, 2);
  w += (entry + 0x1FF00u) >> 16;
}

/// A run of multi-byte characters from `*i`, while the next character's
/// start is below `limit`: true when it ends at an ASCII byte or at `limit`
/// (the stretch goes on), false at a character the stretch does not take or
/// at a Ctrl-Z.
[[gnu::always_inline]] inline bool multiByteRun(const unsigned char* p, std::size_t& i, std::size_t limit, char*& w,
                                                const RunTables& tables) {
  do {
    uint16_t pair;
    std::memcpy(&pair, p + i, 2);
    const uint16_t form = tables.forms[tables.blockOfPair[pair] + p[i + 2]];
    if (form == kNoRunForm) [[unlikely]] {
      // ASCII, a two-byte character, or the end of the stretch.
      if (p[i] < 0x80) return p[i] != kRunCtrlZ;
      const RunChar two = twoByteCharAt(static_cast<uint16_t>(p[i] | p[i + 1] << 8), tables);
      if (two.form == kNoRunForm) return false;
      writeForm(two.form, w);
      i += 2;
      continue;
    }
    writeForm(form, w);
    i += 3;
  } while (i < limit);
  return true;
}

/// The portable level: eight bytes at a time.
std::size_t convertRunsPortable(const unsigned char* p, std::size_t limit, char** w, const RunTables& tables);

}  // namespace utf8_runs

}  // namespace piyomaru
