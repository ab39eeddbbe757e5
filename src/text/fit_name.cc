#include "text/fit_name.h"

#include <array>
#include <cstring>
#include <memory>

#include "text/half_width.h"
#include "text/name_index.h"
#include "text/sjis.h"

namespace piyomaru {
namespace {

// The characters at which an over-long name may be cut, each in its
// half-width and full-width form (a single byte as its value, a double-byte
// character as its code).
constexpr unsigned nameSeparators[] = {
    0xA5, 0x8145,  // ･ ・
    '=',  0x8181,  // = ＝
    '&',  0x8195,  // & ＆
    ' ',  0x8140,  // space, full-width space
    ':',  0x8146,  // : ：
    ';',  0x8147,  // ; ；
    '_',  0x8151,  // _ ＿
    '+',  0x817B,  // + ＋
    '-',  0x817C,  // - －
    '*',  0x8196,  // * ＊
};

// Byte-indexed sets derived from nameSeparators, so that the search costs one
// lookup a character. Every full-width separator has the lead byte 0x81.
struct SeparatorSets {
  std::array<bool, 256> single{};
  std::array<bool, 256> after81{};
};

constexpr SeparatorSets buildSeparatorSets() {
  SeparatorSets sets;
  for (unsigned code : nameSeparators) {
    if (code < 0x100) {
      sets.single[code] = true;
    } else if ((code >> 8) == 0x81) {
      sets.after81[code & 0xFF] = true;
    } else {
      throw "a full-width separator outside lead byte 0x81";  // rejected at compile time
    }
  }
  return sets;
}

constexpr SeparatorSets kSeparators = buildSeparatorSets();

// The length of the part of `text` before its first separator character,
// walking by characters; the whole length when it has none.
std::size_t lengthBeforeSeparator(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!isLeadByte(c)) {
      if (kSeparators.single[c]) return i;
      ++i;
      continue;
    }
    // A lone lead byte at the end pairs with the NUL and is no separator.
    if (c == 0x81 && i + 1 < text.size() && kSeparators.after81[static_cast<unsigned char>(text[i + 1])]) return i;
    i += 2;
  }
  return text.size();
}

// The first `width` bytes of `text` (longer than width), one byte fewer when
// the last of them is the lead byte of a character that the cut would halve.
std::size_t cutLength(std::string_view text, std::size_t width) {
  std::size_t pos = 0;
  while (pos < width - 1) pos += isLeadByte(text[pos]) ? 2 : 1;
  return pos == width - 1 && isLeadByte(text[pos]) ? width - 1 : width;
}

}  // namespace

namespace {

// A name longer than its width (and any name for a width of 0 or less,
// which gives nothing), into a std::string or an entry's name.
template <typename Text>
void fitOverlongNameInto(int width, std::string_view name, Text* out) {
  if (width <= 0) {
    out->clear();
    return;
  }
  const std::size_t w = static_cast<std::size_t>(width);

  std::string_view chosen = name;
  // Names are at most one line long; the half-width form is built on the
  // stack so that fitting a name allocates nothing beyond its result.
  char stackBuffer[256];
  std::unique_ptr<char[]> heapBuffer;
  if (name.size() > w) {
    char* buffer = stackBuffer;
    if (name.size() > sizeof stackBuffer) {
      heapBuffer = std::make_unique<char[]>(name.size());
      buffer = heapBuffer.get();
    }
    const std::string_view half(buffer, toHalfWidth(name, buffer));
    if (half.size() <= w) {
      chosen = half;
    } else if (const std::size_t n = lengthBeforeSeparator(name); n <= w) {
      chosen = name.substr(0, n);
    } else {
      const std::string_view front = half.substr(0, lengthBeforeSeparator(half));
      chosen = front.size() <= w ? front : front.substr(0, cutLength(front, w));
    }
  }

  // One resize, then the name and its padding written over it: the name's
  // storage is reused from line to line.
  out->resize(w);
  std::memcpy(out->data(), chosen.data(), chosen.size());
  std::memset(out->data() + chosen.size(), ' ', w - chosen.size());
}

template <typename Text>
void fitOverlongNameCachedInto(int width, std::string_view name, Text* out, FitCache& cache) {
  if (width <= 0 || width > 16 || name.size() > FitCache::kLongest) {
    fitOverlongNameInto(width, name, out);
    return;
  }
  if (!cache.cells) cache.cells = std::make_unique<FitCache::Cell[]>(FitCache::kCells);
  FitCache::Cell& cell = cache.cells[(hashName(name) ^ static_cast<uint32_t>(width)) % FitCache::kCells];
  if (cell.width == width && cell.length == name.size() && std::memcmp(cell.name, name.data(), name.size()) == 0) {
    out->assign(cell.fitted, static_cast<std::size_t>(width));
    return;
  }
  fitOverlongNameInto(width, name, out);
  cell.width = static_cast<uint8_t>(width);
  cell.length = static_cast<uint8_t>(name.size());
  std::memcpy(cell.name, name.data(), name.size());
  std::memcpy(cell.fitted, out->data(), out->size());
}

}  // namespace

void fitOverlongName(int width, std::string_view name, std::string* out) { fitOverlongNameInto(width, name, out); }
void fitOverlongName(int width, std::string_view name, EntryName* out) { fitOverlongNameInto(width, name, out); }

void fitOverlongNameCached(int width, std::string_view name, std::string* out, FitCache& cache) {
  fitOverlongNameCachedInto(width, name, out, cache);
}
void fitOverlongNameCached(int width, std::string_view name, EntryName* out, FitCache& cache) {
  fitOverlongNameCachedInto(width, name, out, cache);
}

std::string fitName(int width, std::string_view name) {
  std::string result;
  fitName(width, name, &result);
  return result;
}

}  // namespace piyomaru
