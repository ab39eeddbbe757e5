/*
 * Checks the masking over all 256 byte values, then that a target's failure surfaces through the
 * wrapping stream, using a target with a byte limit.
 */
#include "platform/terminal_output_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/control_bytes.h"

namespace piyomaru {
namespace {

// A target that fails once it has taken `limit` bytes.
class FailingStream : public OutputStream {
 public:
  explicit FailingStream(std::size_t limit) : limit_(limit) {}
  void write(std::string_view bytes) override {
    // A write that would pass the limit is refused whole; none of its bytes reach `text`.
    if (text.size() + bytes.size() > limit_) recordFailure(ENOSPC);
    else text.append(bytes);
  }
  bool flush() override { return !failed_; }
  std::string text;

 private:
  std::size_t limit_;
};

TEST(TerminalOutputStream, EveryControlByteButTheLineEndShowsAsQuestionMark) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string expected = all;
  for (std::size_t c = 0; c < 0x20; ++c)
    if (c != '\n') expected[c] = '?';
  // DEL is the one masked byte above 0x1F; 0x80 to 0xFF stay as they are in `expected`.
  expected[0x7F] = '?';

  StringOutputStream target;
  TerminalOutputStream terminal(target);
  terminal.write(all);
  terminal.write("plain \x82\xA8 text\n");  // Shift-JIS and UTF-8 bytes pass as they are
  EXPECT_TRUE(terminal.flush());
  EXPECT_EQ(target.text(), expected + "plain \x82\xA8 text\n");

  // Without kKept the line end is masked too.
  EXPECT_EQ(showControlBytes("a\nb\x1B[2J\x7F"), "a?b?[2J?");
  EXPECT_EQ(showControlBytes("a\nb\r", LineEnds::kKept), "a\nb?");
}

TEST(TerminalOutputStream, FailureOfTheTargetShows) {
  FailingStream target(4);
  TerminalOutputStream terminal(target);
  terminal.write("abc");
  EXPECT_FALSE(terminal.failed());
  // 3 bytes held plus these 4 exceed the limit of 4, and the failure must show before any flush.
  terminal.write("\x1B[2J");
  EXPECT_TRUE(terminal.failed());
  EXPECT_FALSE(terminal.flush());
  EXPECT_EQ(terminal.errorText(), "No space left on device");
  EXPECT_EQ(target.text, "abc");
}

}  // namespace
}  // namespace piyomaru
