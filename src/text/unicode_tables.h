#pragma once

// Unicode facts that reading a UTF-8 file needs, written by
// make_unicode_tables.py into unicode_tables.cc.

#include <cstddef>
#include <cstdint>

namespace piyomaru::unicode {

/// A code page 932 form that does not exist.
inline constexpr uint16_t kNoCp932Form = 0xFFFF;

/// The code page 932 form of a BMP character c: kCp932Pages[kCp932PageIndex[c
/// >> 8]][c & 0xFF], a single byte (below 0x100), a double-byte code (lead
/// byte * 256 + trail byte), or kNoCp932Form.
extern const uint8_t kCp932PageIndex[256];
extern const uint16_t kCp932Pages[][256];

/// One bit per BMP character (bit c & 7 of byte c >> 3): clear for a starter
/// that normalization keeps as it is and that joins nothing before it.
extern const uint8_t kNormalizationCheck[8192];

struct CodeRange {
  char32_t first, last;
};
struct CombiningClassRange {
  char32_t first, last;
  uint8_t combiningClass;
};
/// A character's full canonical decomposition: `length` code points of
/// kDecompositionPool from `offset`. Hangul syllables are not listed.
struct Decomposition {
  char32_t codePoint;
  uint16_t offset;
  uint8_t length;
};
/// A canonical pair that composes, sorted by first, then second.
struct Composition {
  char32_t first, second, composed;
};

// Every list is sorted by code point.
extern const Decomposition kDecompositions[];
extern const std::size_t kDecompositionCount;
extern const char32_t kDecompositionPool[];
extern const CombiningClassRange kCombiningClasses[];
extern const std::size_t kCombiningClassCount;
extern const Composition kCompositions[];
extern const std::size_t kCompositionCount;
extern const char32_t kCompositionSeconds[];
extern const std::size_t kCompositionSecondCount;
/// East Asian Width W or F.
extern const CodeRange kWideRanges[];
extern const std::size_t kWideRangeCount;
/// General category Cf (format characters).
extern const CodeRange kFormatRanges[];
extern const std::size_t kFormatRangeCount;

}  // namespace piyomaru::unicode
