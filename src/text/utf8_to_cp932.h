#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace piyomaru {

/// UTF-8 text re-encoded to code page 932 a piece at a time, so that a file
/// saved by a UTF-8 editor reads like its Shift-JIS twin. The text is
/// composed (Unicode NFC) first, so a kana followed by a combining voiced mark
/// becomes its one CP932 character. A leading byte-order mark is dropped. A
/// format character (category Cf, such as U+200B) is dropped; a character
/// with no CP932 form becomes "？" (0x81 0x48) when it is wide (East Asian
/// Width W or F) and '?' otherwise, so that table columns keep their places;
/// every byte that is not valid UTF-8 becomes '?'. Each of these, but the
/// byte-order mark, counts as replaced.
class Utf8ToCp932 {
 public:
  /// Appends what `bytes` give to `out`. A sequence cut off at the end of
  /// the piece waits for the next one, and so does the last character, which
  /// a combining mark at the start of the next piece may still change.
  void convert(std::string_view bytes, std::string& out);

  /// The same written into `out` from `at` on, where `out` may be longer
  /// already (its bytes from `at` on are written over, never cleared
  /// first): gives where the converted bytes end; `out` keeps its length or
  /// grows, and holds nothing meaningful from there on.
  std::size_t convertInto(std::string_view bytes, std::string& out, std::size_t at);

  /// Ends the text: writes what still waits (an unfinished sequence as one
  /// '?' for each of its bytes).
  void finish(std::string& out);

  /// Characters and bytes replaced or dropped so far.
  std::size_t replaced() const { return replaced_; }

 private:
  void takeCodePoint(char32_t c, std::string& out);
  void takeInvalidBytes(std::size_t count, std::string& out);
  void flushSegment(std::string& out);
  void encode(char32_t c, std::string& out);

  // The characters from the last one that nothing before it can join on;
  // normalization works on one such segment at a time. The common segment,
  // one starter that normalization keeps, waits in `pending_` instead.
  char32_t pending_ = 0;
  bool pendingPlain_ = false;
  std::vector<char32_t> segment_;
  std::vector<char32_t> scratch_;   // the segment's decomposition
  std::string spill_;               // what the uncommon characters give, on its way out
  char32_t sequence_ = 0;           // the bits of a sequence under way
  int continuationsNeeded_ = 0;
  int sequenceBytes_ = 0;            // its bytes read so far
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of its next byte
  bool started_ = false;             // a first character has been seen
  std::size_t replaced_ = 0;
};

/// A whole UTF-8 text in code page 932, as Utf8ToCp932 converts it.
std::string utf8ToCp932(std::string_view text, std::size_t* replaced = nullptr);

}  // namespace piyomaru
