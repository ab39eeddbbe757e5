#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf8_runs.h"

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
  /// What one call of convertSome did.
  struct Converted {
    std::size_t consumed;  ///< bytes of the piece taken
    std::size_t written;   ///< bytes written
  };

  /// The common stretches of the text are converted at `level` (every level
  /// gives the same bytes). With `stopAtCtrlZ` the text ends at its first
  /// Ctrl-Z, which is converted as it stands; what follows it is dropped.
  explicit Utf8ToCp932(RunLevel level = bestRunLevel(), bool stopAtCtrlZ = false);

  /// Appends what `bytes` give to `out`. A sequence cut off at the end of
  /// the piece waits for the next one, and so does the last character, which
  /// a combining mark at the start of the next piece may still change.
  void convert(std::string_view bytes, std::string& out);

  /// The same for the start of `bytes`, writing at most `room` bytes at
  /// `out`: gives the bytes taken and those written, one of them not 0 when
  /// `room` is not 0 and there is anything to do. It stops early only when
  /// the room runs short: with kRoomAhead bytes of room more than the piece,
  /// only characters that give more bytes than they were read from (a few
  /// that normalization decomposes) can make it stop. What a character
  /// taken gives beyond the room waits for the next call.
  Converted convertSome(std::string_view bytes, char* out, std::size_t room);
  static constexpr std::size_t kRoomAhead = 96;

  /// Ends the text: writes what still waits (an unfinished sequence as one
  /// '?' for each of its bytes).
  void finish(std::string& out);

  /// Characters and bytes replaced or dropped so far.
  std::size_t replaced() const { return replaced_; }

  /// With `stopAtCtrlZ`: whether the Ctrl-Z that ends the text was taken.
  bool endedAtCtrlZ() const { return endedAtCtrlZ_; }

 private:
  void takeCodePoint(char32_t c, std::string& out);
  void takeInvalidBytes(std::size_t count, std::string& out);
  void takeByte(unsigned char b, std::string& out);
  void flushSegment(std::string& out);
  void encode(char32_t c, std::string& out);
  bool drainSpill(char** w, char* end);

  Utf8RunConverter convertRuns_;
  const RunTables* runTables_;
  // The characters from the last one that nothing before it can join on;
  // normalization works on one such segment at a time. The common segment,
  // one starter that normalization keeps, waits in `pending_` instead.
  char32_t pending_ = 0;
  bool pendingPlain_ = false;
  std::vector<char32_t> segment_;
  std::vector<char32_t> scratch_;   // the segment's decomposition
  std::string spill_;               // what the characters outside the common stretches give, on its way out
  char32_t sequence_ = 0;           // the bits of a sequence under way
  int continuationsNeeded_ = 0;
  int sequenceBytes_ = 0;            // its bytes read so far
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of its next byte
  bool started_ = false;             // a first character has been seen
  bool stopAtCtrlZ_;
  bool endedAtCtrlZ_ = false;
  std::size_t replaced_ = 0;
};

/// A whole UTF-8 text in code page 932, as Utf8ToCp932 converts it.
std::string utf8ToCp932(std::string_view text, std::size_t* replaced = nullptr);

}  // namespace piyomaru
