#include "platform/encoding.h"

#include <algorithm>

#include "core/ascii.h"
#include "platform/transcode.h"
#include "platform/utf8_char.h"

namespace piyomaru {

namespace {

// ASCII-only lower case: std::tolower would follow the locale just adopted.
std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = piyomaru::asciiLower(c);
  return lower;
}

bool namesUtf8(std::string_view name) {
  std::string lower = asciiLower(name);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

const char* nonEmpty(const EnvLookup& getenv, const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : nullptr;
}

// The length of the well-formed UTF-8 character at the start of `s`, or 0.
std::size_t utf8Length(std::string_view s) { return decodeUtf8Char(s).length; }

// A whole character without a CP932 form is one '?'; a byte that starts no
// character (or an incomplete one at the end) is one '?' as well.
std::size_t replaceCharacter(std::string_view rest, std::string& out) {
  out += '?';
  const std::size_t length = utf8Length(rest);
  return length ? length : 1;
}

}  // namespace

bool localeIsUtf8(const std::optional<std::string>& codeset, const EnvLookup& getenv) {
  if (codeset) return namesUtf8(*codeset);
  // The locale is missing here (often only C, C.UTF-8 and POSIX are installed),
  // but its name still tells what the terminal speaks.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (const char* value = nonEmpty(getenv, name)) return namesUtf8(value);
  }
  return false;
}

std::optional<StreamEncoding> encodingNamed(std::string_view name) {
  const std::string lower = asciiLower(name);
  if (lower == "utf-8" || lower == "utf8") return StreamEncoding::kUtf8;
  if (lower == "sjis" || lower == "shift_jis" || lower == "cp932") return StreamEncoding::kShiftJis;
  return std::nullopt;
}

EncodingChoice chooseStreamEncodings(bool outIsTerminal, bool errIsTerminal, bool localeUtf8,
                                     const EnvLookup& getenv) {
  EncodingChoice choice;
  if (const char* value = nonEmpty(getenv, "PIYOMARU_ENCODING")) {
    if (std::optional<StreamEncoding> named = encodingNamed(value)) {
      choice.out = choice.err = *named;
      return choice;
    }
    choice.unknownName = value;
  }
  auto automatic = [&](bool terminal) {
    return terminal && localeUtf8 ? StreamEncoding::kUtf8 : StreamEncoding::kShiftJis;
  };
  choice.out = automatic(outIsTerminal);
  choice.err = automatic(errIsTerminal);
  return choice;
}

std::string localeTextToCp932(std::string_view bytes, bool localeUtf8) {
  return LocaleTextConverter(localeUtf8).toCp932(bytes);
}

LocaleTextConverter::LocaleTextConverter(bool localeUtf8) : localeUtf8_(localeUtf8) {}

LocaleTextConverter::~LocaleTextConverter() = default;

std::string LocaleTextConverter::toCp932(std::string_view bytes) const {
  if (!localeUtf8_) return std::string(bytes);
  // ASCII is the same in both (most file names are): no conversion to set up.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(bytes);
  if (!transcoder_) transcoder_ = std::make_unique<Transcoder>("CP932", "UTF-8");
  std::string result;
  result.reserve(bytes.size());
  if (!transcoder_->available()) {
    // Without the conversion tables only ASCII can be trusted.
    while (!bytes.empty()) {
      std::size_t length = utf8Length(bytes);
      result += length == 1 ? bytes[0] : '?';
      bytes.remove_prefix(length ? length : 1);
    }
    return result;
  }
  transcoder_->convert(bytes, result, replaceCharacter, true);
  return result;
}

}  // namespace piyomaru
