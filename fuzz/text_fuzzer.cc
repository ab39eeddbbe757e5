// The Shift-JIS text utilities on one text: toHalfWidth, fitName, the
// trailing-blank scan, mbLength, countChar, cutColumn, lastCharOfLine and
// appendChar, each checked against the character rule (a lead byte and the
// byte after it are one character, never split) and against a plain
// character walk written out here.
//
// Input: five control bytes, then the text.
//   byte 0     the fitName width, 1 to 40
//   bytes 1-2  the cutColumn start column, 16 bits signed, little-endian
//   bytes 3-4  the cutColumn count, likewise

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "text/characters.h"
#include "text/fit_name.h"
#include "text/half_width.h"
#include "text/line_bytes.h"
#include "text/sjis.h"

namespace piyomaru::fuzz {
namespace {

constexpr std::size_t kMaxInput = 1024;
constexpr std::size_t kControlBytes = 5;

unsigned char byteAt(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// The code of the character at `i`: its byte, or lead byte x 256 + second
// byte (a lone lead byte at the end pairs with the terminating NUL).
unsigned codeAt(std::string_view text, std::size_t i) {
  const unsigned c = byteAt(text, i);
  if (!isLeadByte(static_cast<unsigned char>(c))) return c;
  return c * 256u + (i + 1 < text.size() ? byteAt(text, i + 1) : 0u);
}

std::size_t stepAt(std::string_view text, std::size_t i) { return isLeadByte(text[i]) ? 2 : 1; }

// True when a walk by characters from the start stops at `pos`.
bool isCharacterStart(std::string_view text, std::size_t pos) {
  std::size_t i = 0;
  while (i < pos) i += stepAt(text, i);
  return i == pos;
}

// The kana that take a voiced or a semi-voiced mark in their half-width form.
constexpr unsigned kVoiced[] = {
    0x82AA, 0x82AC, 0x82AE, 0x82B0, 0x82B2, 0x82B4, 0x82B6, 0x82B8, 0x82BA, 0x82BC, 0x82BE, 0x82C0, 0x82C3, 0x82C5,
    0x82C7, 0x82CE, 0x82D1, 0x82D4, 0x82D7, 0x82DA, 0x834B, 0x834D, 0x834F, 0x8351, 0x8353, 0x8355, 0x8357, 0x8359,
    0x835B, 0x835D, 0x835F, 0x8361, 0x8364, 0x8366, 0x8368, 0x836F, 0x8372, 0x8375, 0x8378, 0x837B, 0x8394,
};
constexpr unsigned kSemiVoiced[] = {0x82CF, 0x82D2, 0x82D5, 0x82D8, 0x82DB, 0x8370, 0x8373, 0x8376, 0x8379, 0x837C};

template <std::size_t N>
bool contains(const unsigned (&codes)[N], unsigned code) {
  for (unsigned c : codes)
    if (c == code) return true;
  return false;
}

// The characters at which a name may be cut, half-width and full-width.
constexpr unsigned kSeparators[] = {0xA5, 0x8145, '=', 0x8181, '&', 0x8195, ' ', 0x8140, ':', 0x8146,
                                    ';',  0x8147, '_', 0x8151, '+', 0x817B, '-', 0x817C, '*', 0x8196};

std::size_t lengthBeforeSeparator(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += stepAt(text, i))
    if (contains(kSeparators, codeAt(text, i))) return i;
  return text.size();
}

// fitName as its steps say: the name, its half-width form, the name before
// its first separator, the half-width form before its first separator, and
// last that one cut to the width without halving a character.
std::string expectedFit(std::size_t width, std::string_view name) {
  std::string chosen;
  const std::string half = toHalfWidth(name);
  if (name.size() <= width) {
    chosen = name;
  } else if (half.size() <= width) {
    chosen = half;
  } else if (lengthBeforeSeparator(name) <= width) {
    chosen = name.substr(0, lengthBeforeSeparator(name));
  } else {
    std::string front = half.substr(0, lengthBeforeSeparator(half));
    if (front.size() > width) {
      std::size_t pos = 0;
      while (pos < width - 1) pos += stepAt(front, pos);
      front.resize(pos == width - 1 && isLeadByte(front[pos]) ? width - 1 : width);
    }
    chosen = front;
  }
  chosen.resize(width, ' ');
  return chosen;
}

// Where the trailing blanks begin: the start of the last run of blank
// characters that reaches the end, found walking by characters.
std::size_t expectedTrimmedLength(std::string_view text) {
  std::size_t runStart = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); i += stepAt(text, i)) {
    const unsigned code = codeAt(text, i);
    if (code == 0x20 || code == 0x8140) {
      if (runStart == std::string_view::npos) runStart = i;
    } else {
      runStart = std::string_view::npos;
    }
  }
  return runStart == std::string_view::npos ? text.size() : runStart;
}

void checkHalfWidth(std::string_view text) {
  // Exactly the room the contract promises, so that a write past it is caught.
  std::unique_ptr<char[]> out(new char[text.size()]);
  const std::size_t n = toHalfWidth(text, out.get());
  FUZZ_CHECK(n <= text.size());
  const std::string_view half(out.get(), n);
  FUZZ_CHECK(toHalfWidth(text) == half);

  // Every character of the text gives one whole piece of the output: itself,
  // or its half-width byte with the mark that its kana takes.
  std::size_t j = 0;
  for (std::size_t i = 0; i < text.size(); i += stepAt(text, i)) {
    const unsigned char c = byteAt(text, i);
    if (!isLeadByte(c) || i + 1 == text.size()) {
      FUZZ_CHECK(j < n && byteAt(half, j) == c);
      ++j;
      continue;
    }
    const unsigned code = codeAt(text, i);
    const int form = halfWidthOf(code);
    if (form < 0) {
      FUZZ_CHECK(!contains(kVoiced, code) && !contains(kSemiVoiced, code));
      FUZZ_CHECK(j + 1 < n && byteAt(half, j) == c && byteAt(half, j + 1) == byteAt(text, i + 1));
      j += 2;
      continue;
    }
    FUZZ_CHECK(code >= 0x8140 && code <= 0x8396);
    FUZZ_CHECK((form >= 0x20 && form <= 0x7E) || (form >= 0xA1 && form <= 0xDF));
    FUZZ_CHECK(j < n && byteAt(half, j) == form);
    ++j;
    if (contains(kVoiced, code)) {
      FUZZ_CHECK(j < n && byteAt(half, j) == 0xDE);
      ++j;
    } else if (contains(kSemiVoiced, code)) {
      FUZZ_CHECK(j < n && byteAt(half, j) == 0xDF);
      ++j;
    }
  }
  FUZZ_CHECK(j == n);
}

void checkFitName(std::size_t width, std::string_view name) {
  const std::string fitted = fitName(static_cast<int>(width), name);
  FUZZ_CHECK(fitted.size() == width);
  FUZZ_CHECK(fitted == expectedFit(width, name));
  // A name without a lone lead byte at its end comes out in whole characters.
  if (mbLength(name) == name.size()) FUZZ_CHECK(mbLength(fitted) == width);
}

void checkTrim(std::string_view text) {
  const std::string_view trimmed = trimTrailingBlanks(text);
  FUZZ_CHECK(trimmed.data() == text.data());
  FUZZ_CHECK(trimmed.size() == expectedTrimmedLength(text));
  FUZZ_CHECK(trimmed.size() == text.size() || isCharacterStart(text, trimmed.size()));
  FUZZ_CHECK(trimmedCopy(text) == trimmed);
}

void checkWalks(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size()) end += stepAt(text, end);
  FUZZ_CHECK(mbLength(text) == end);
  FUZZ_CHECK((mbLength(text) == 0) == text.empty());

  // countChar of a few characters against a count of whole characters.
  const unsigned probes[] = {text.empty() ? 0u : codeAt(text, 0), ',', 0x8145, 0x8140, 0x40};
  for (unsigned probe : probes) {
    int hits = 0;
    for (std::size_t i = 0; i < text.size(); i += stepAt(text, i))
      if (codeAt(text, i) == probe) ++hits;
    FUZZ_CHECK(countChar(probe, text) == hits);
  }

  const std::size_t newline = text.find('\n');
  const std::size_t last = newline == std::string_view::npos ? text.size() : newline;
  FUZZ_CHECK(lastCharOfLine(text) == (last == 0 ? 0 : byteAt(text, last - 1)));
}

void checkCutColumn(std::string_view line, int start, int count) {
  const std::string_view field = cutColumn(line, start, count);
  const int64_t length = static_cast<int64_t>(line.size());
  int64_t s = start <= 0 ? 1 : (start > length ? length + 1 : start);
  int64_t n = s + count - 1 > length ? length - s + 1 : count;
  if (n <= 0) {
    FUZZ_CHECK(field.empty());
  } else {
    FUZZ_CHECK(field.data() == line.data() + (s - 1));
    FUZZ_CHECK(field.size() == static_cast<std::size_t>(n));
  }
  FUZZ_CHECK(field.data() >= line.data() && field.data() + field.size() <= line.data() + line.size());
}

void checkAppendChar(std::string_view text, char ch) {
  // Room for the text, the appended byte and the NUL, and not one byte more.
  const std::string_view cText = text.substr(0, text.find('\0'));
  std::unique_ptr<char[]> buffer(new char[cText.size() + 2]);
  std::memcpy(buffer.get(), cText.data(), cText.size());
  buffer[cText.size()] = '\0';
  char* end = appendChar(ch, buffer.get());
  FUZZ_CHECK(end == buffer.get() + cText.size() + 1);
  FUZZ_CHECK(buffer[cText.size()] == ch && *end == '\0');
}

}  // namespace
}  // namespace piyomaru::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace piyomaru::fuzz;
  if (size > kMaxInput) return 0;
  uint8_t control[kControlBytes] = {};
  const std::size_t controlSize = size < kControlBytes ? size : kControlBytes;
  if (controlSize > 0) std::memcpy(control, data, controlSize);
  const std::string text(reinterpret_cast<const char*>(data) + controlSize, size - controlSize);

  const std::size_t width = control[0] % 40 + 1;
  const int start = static_cast<int16_t>(static_cast<uint16_t>(control[1] | (control[2] << 8)));
  const int count = static_cast<int16_t>(static_cast<uint16_t>(control[3] | (control[4] << 8)));

  checkHalfWidth(text);
  checkFitName(width, text);
  checkTrim(text);
  checkWalks(text);
  checkCutColumn(text, start, count);
  checkAppendChar(text, static_cast<char>(control[0]));
  return 0;
}
