#include "platform/transcode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <windows.h>

#include "platform/utf8_char.h"

namespace piyomaru {

// Code page 932 and UTF-8 through the system's code page functions: bytes
// pass through MultiByteToWideChar for code page 932 and leave through
// WideCharToMultiByte, and UTF-8 is taken apart and put together here.
struct Transcoder::Conversion {
  bool fromCp932;  ///< code page 932 to UTF-8; else UTF-8 to code page 932
};

namespace {

constexpr UINT kCodePage932 = 932;

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
// A byte that stands for one character by itself: ASCII and the half-width katakana.
bool isSingleByte(unsigned char c) { return c < 0x80 || (c >= 0xA1 && c <= 0xDF); }

void appendUtf8(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendUtf16AsUtf8(const wchar_t* text, int length, std::string& out) {
  for (int i = 0; i < length; ++i) {
    std::uint32_t unit = static_cast<std::uint16_t>(text[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length) {
      const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
        ++i;
        continue;
      }
    }
    appendUtf8(unit, out);
  }
}

// The code page 932 character of one or two bytes as UTF-8; false when the
// code page has no such character.
bool appendCp932Character(const char* bytes, int length, std::string& out) {
  wchar_t wide[2];
  const int n = ::MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, bytes, length, wide, 2);
  if (n <= 0) return false;
  appendUtf16AsUtf8(wide, n, out);
  return true;
}

std::size_t fromCp932(std::string_view bytes, std::string& out, Replacement replace, bool wholeText) {
  while (!bytes.empty()) {
    const unsigned char c = static_cast<unsigned char>(bytes[0]);
    if (c < 0x80) {
      out += bytes[0];
      bytes.remove_prefix(1);
      continue;
    }
    std::size_t length = 0;
    if (isSingleByte(c)) {
      length = 1;
    } else if (isLeadByte(c)) {
      if (bytes.size() < 2) {
        if (!wholeText) return 1;
      } else if (isTrailByte(static_cast<unsigned char>(bytes[1]))) {
        length = 2;
      }
    }
    if (length && appendCp932Character(bytes.data(), static_cast<int>(length), out)) {
      bytes.remove_prefix(length);
      continue;
    }
    bytes.remove_prefix(std::min(replace(bytes, out), bytes.size()));
  }
  return 0;
}

std::size_t fromUtf8(std::string_view bytes, std::string& out, Replacement replace, bool wholeText) {
  while (!bytes.empty()) {
    if (static_cast<unsigned char>(bytes[0]) < 0x80) {
      out += bytes[0];
      bytes.remove_prefix(1);
      continue;
    }
    const Utf8Char c = decodeUtf8Char(bytes);
    if (c.cutShort && !wholeText) return bytes.size();
    const std::uint32_t cp = c.codePoint;
    if (c.length) {
      wchar_t wide[2];
      int units = 1;
      if (cp >= 0x10000) {
        wide[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        wide[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        units = 2;
      } else {
        wide[0] = static_cast<wchar_t>(cp);
      }
      // No look-alike stands in for a character the code page lacks: it is
      // replaced, as it would be without a form at all.
      char code[4];
      BOOL usedDefault = FALSE;
      const int n = ::WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide, units, code, sizeof code, nullptr,
                                          &usedDefault);
      if (n > 0 && !usedDefault) {
        out.append(code, static_cast<std::size_t>(n));
        bytes.remove_prefix(c.length);
        continue;
      }
    }
    bytes.remove_prefix(std::min(replace(bytes, out), bytes.size()));
  }
  return 0;
}

}  // namespace

Transcoder::Transcoder(const char* to, const char* from) {
  const bool cp932ToUtf8 = std::strcmp(to, "UTF-8") == 0 && std::strcmp(from, "CP932") == 0;
  const bool utf8ToCp932 = std::strcmp(to, "CP932") == 0 && std::strcmp(from, "UTF-8") == 0;
  if ((cp932ToUtf8 || utf8ToCp932) && ::IsValidCodePage(kCodePage932))
    conversion_ = std::make_unique<Conversion>(Conversion{cp932ToUtf8});
}

Transcoder::~Transcoder() = default;

std::size_t Transcoder::convert(std::string_view bytes, std::string& out, Replacement replace, bool wholeText) {
  return conversion_->fromCp932 ? fromCp932(bytes, out, replace, wholeText) : fromUtf8(bytes, out, replace, wholeText);
}

}  // namespace piyomaru
