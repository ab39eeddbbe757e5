#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace piyomaru {

/// Stands for a sequence of bytes that does not convert: appends its
/// replacement to `out` and returns how many bytes of `rest` (where the
/// sequence starts) it covers, at least 1.
using Replacement = std::size_t (*)(std::string_view rest, std::string& out);

/// One conversion between code page 932 and UTF-8 ("CP932" and "UTF-8"),
/// open for as long as the object lives; every such conversion goes through
/// here. The system's own converter does the work (transcode-posix.cc:
/// iconv; transcode-win32.cc: the Windows code page functions).
class Transcoder {
 public:
  Transcoder(const char* to, const char* from);
  ~Transcoder();
  Transcoder(const Transcoder&) = delete;
  Transcoder& operator=(const Transcoder&) = delete;

  /// False when this machine lacks the conversion's tables.
  bool available() const { return conversion_ != nullptr; }

  /// Converts `bytes` onto `out`; each sequence that does not convert goes
  /// to `replace`. Returns how many bytes at the end only begin a character
  /// and are left over; with `wholeText` there are none: they go to
  /// `replace` as well.
  std::size_t convert(std::string_view bytes, std::string& out, Replacement replace, bool wholeText);

 private:
  struct Conversion;
  std::unique_ptr<Conversion> conversion_;
};

/// Code page 932 text as UTF-8, a piece at a time: a double-byte character
/// split between two pieces is joined, and every byte that does not begin a
/// convertible character (a lone lead byte, an unassigned code) becomes one
/// U+FFFD, the conversion going on with the next byte.
class Cp932ToUtf8 {
 public:
  Cp932ToUtf8();

  /// False when this machine lacks the CP932 tables.
  bool available() const { return transcoder_.available(); }

  /// Appends the UTF-8 of `bytes` to `out`; a lead byte at the end waits for
  /// the next piece.
  void convert(std::string_view bytes, std::string& out);

  /// Ends the text: U+FFFD (in UTF-8) for a lead byte still waiting, else
  /// nothing.
  std::string_view finish();

 private:
  Transcoder transcoder_;
  std::string pending_;  ///< a lead byte at the end of the last piece
};

/// `text` (Shift-JIS, code page 932) as UTF-8, as Cp932ToUtf8 converts it.
/// Without the code page's tables only the ASCII bytes are kept, and every
/// other byte becomes U+FFFD.
std::string cp932ToUtf8(std::string_view text);

/// cp932ToUtf8 for many texts (the names of a whole table): the conversion
/// is set up at the first text that needs it and kept from text to text.
class Cp932TextsToUtf8 {
 public:
  std::string convert(std::string_view text);

 private:
  std::unique_ptr<Cp932ToUtf8> converter_;
};

}  // namespace piyomaru
