#include "platform/transcode.h"

#include <algorithm>

namespace piyomaru {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One byte is replaced and skipped, never two: the byte after a bad lead
// byte may start a good character, and a replacement for every byte keeps
// each table column where it was (a byte is one column, and so is U+FFFD).
std::size_t replaceOneByte(std::string_view, std::string& out) {
  out += kReplacementCharacter;
  return 1;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// CP932, not SHIFT_JIS: the NEC and IBM rows (87 40 is ①) exist only there.
Cp932ToUtf8::Cp932ToUtf8() : transcoder_("UTF-8", "CP932") {}

void Cp932ToUtf8::convert(std::string_view bytes, std::string& out) {
  if (bytes.empty()) return;
  if (!pending_.empty()) {
    // The lead byte left by the last piece meets its trail byte. When the
    // pair does not convert, the lead alone is replaced and the byte after it
    // is read again as the start of a character.
    const char pair[2] = {pending_[0], bytes[0]};
    pending_.clear();
    // Left over is nothing (the byte was used) or the byte itself, a lead.
    if (transcoder_.convert(std::string_view(pair, 2), out, replaceOneByte, false) == 0) bytes.remove_prefix(1);
  }
  const std::size_t left = transcoder_.convert(bytes, out, replaceOneByte, false);
  pending_.assign(bytes.substr(bytes.size() - left));
}

std::string_view Cp932ToUtf8::finish() {
  if (pending_.empty()) return {};
  pending_.clear();
  return kReplacementCharacter;
}

std::string cp932ToUtf8(std::string_view text) { return Cp932TextsToUtf8().convert(text); }

std::string Cp932TextsToUtf8::convert(std::string_view text) {
  // Code page 932 keeps ASCII as it is (0x5C is the backslash, 0x7E the tilde).
  if (isAscii(text)) return std::string(text);
  if (!converter_) converter_ = std::make_unique<Cp932ToUtf8>();
  Cp932ToUtf8& converter = *converter_;
  std::string utf8;
  if (!converter.available()) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) < 0x80)
        utf8 += c;
      else
        utf8 += kReplacementCharacter;
    }
    return utf8;
  }
  converter.convert(text, utf8);
  utf8 += converter.finish();
  return utf8;
}

}  // namespace piyomaru
