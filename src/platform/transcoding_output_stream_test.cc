#include "platform/transcoding_output_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace piyomaru {
namespace {

// Keeps every write apart and fails on demand.
class RecordingStream : public OutputStream {
 public:
  void write(std::string_view bytes) override {
    if (failWrites_) recordFailure(ENOSPC);
    if (!failed_) writes.emplace_back(bytes);
  }
  bool flush() override {
    ++flushes;
    return !failed_;
  }
  std::string text() const {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }
  void failFromNowOn() { failWrites_ = true; }

  std::vector<std::string> writes;
  int flushes = 0;

 private:
  bool failWrites_ = false;
};

const std::string kFffd = "\xEF\xBF\xBD";

TEST(TranscodingOutputStream, ConvertsCp932ToUtf8) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Rank  1 \\~", "Rank  1 \\~"},
      {"\x82\xA9\x82\xC8", "\xE3\x81\x8B\xE3\x81\xAA"},                                 // かな
      {"\x8A\xBF\x8E\x9A", "\xE6\xBC\xA2\xE5\xAD\x97"},                                 // 漢字
      {"\xCC\xB8\xDE\xC1\xD8", "\xEF\xBE\x8C\xEF\xBD\xB8\xEF\xBE\x9E\xEF\xBE\x81\xEF\xBE\x98"},  // ﾌｸﾞﾁﾘ
      {"\x87\x40", "\xE2\x91\xA0"},                                                      // ① (CP932 only)
      {"\x81\x40|", "\xE3\x80\x80|"},                                                    // ideographic space
      // A byte that starts no character is one U+FFFD; the rest still arrives.
      {"a\x80" "b", "a" + kFffd + "b"},
      {"a\xA0" "b", "a" + kFffd + "b"},
      {"\xFD\xFE\xFF", kFffd + kFffd + kFffd},
      // A lead byte before a byte that cannot trail it: the lead alone is
      // replaced and the next byte is read again.
      {"\x81 x", kFffd + " x"},
      {"\x81\x7F", kFffd + "\x7F"},
      // An unassigned pair: the trail byte, here the lead of あ, is not eaten.
      {"\x85\x82\xA0", kFffd + "\xE3\x81\x82"},
      {"\x85\x40", kFffd + "@"},
  };
  for (const Case& c : cases) {
    RecordingStream sink;
    TranscodingOutputStream stream(sink);
    ASSERT_TRUE(stream.converting());
    stream.write(c.in);
    EXPECT_EQ(sink.text(), c.out) << c.in;
    EXPECT_TRUE(stream.flush());
    EXPECT_EQ(sink.text(), c.out) << "flush added bytes after " << c.in;
  }
}

TEST(TranscodingOutputStream, OneTargetWriteForEachWrite) {
  RecordingStream sink;
  TranscodingOutputStream stream(sink);
  stream.write("\x82\xD2\x82\xE6\x82\xDC\x82\xE9  : \x82\xA9\n");  // ぴよまる  : か
  stream.write("next\n");
  ASSERT_EQ(sink.writes.size(), 2u);
  EXPECT_EQ(sink.writes[0], "\xE3\x81\xB4\xE3\x82\x88\xE3\x81\xBE\xE3\x82\x8B  : \xE3\x81\x8B\n");
  EXPECT_EQ(sink.writes[1], "next\n");
}

TEST(TranscodingOutputStream, CharacterSplitBetweenWritesIsJoined) {
  RecordingStream sink;
  TranscodingOutputStream stream(sink);
  stream.write("ab\x82");
  EXPECT_EQ(sink.text(), "ab");
  stream.write("");
  stream.write("\xA9!");  // か!
  EXPECT_EQ(sink.text(), "ab\xE3\x81\x8B!");

  // A lead byte alone in a write, its trail in the next.
  stream.write("\x87");
  stream.write("\x40");
  EXPECT_EQ(sink.text(), "ab\xE3\x81\x8B!\xE2\x91\xA0");
}

TEST(TranscodingOutputStream, SplitLeadWithBadTrailRereadsTheNextWrite) {
  RecordingStream sink;
  TranscodingOutputStream stream(sink);
  stream.write("\x81");
  stream.write(" x");
  EXPECT_EQ(sink.text(), kFffd + " x");

  // The byte after an unassigned lead is itself a lead, split again.
  sink.writes.clear();
  stream.write("\x85");
  stream.write("\x82");
  EXPECT_EQ(sink.text(), kFffd);
  stream.write("\xA0");
  EXPECT_EQ(sink.text(), kFffd + "\xE3\x81\x82");
}

TEST(TranscodingOutputStream, FlushShowsWaitingLeadByteAsReplacement) {
  RecordingStream sink;
  TranscodingOutputStream stream(sink);
  stream.write("x\x82");
  EXPECT_TRUE(stream.flush());
  EXPECT_EQ(sink.text(), "x" + kFffd);
  EXPECT_EQ(sink.flushes, 1);
  // The lead was given up: the next byte starts afresh (A9 is ｩ).
  stream.write("\xA9");
  EXPECT_EQ(sink.text(), "x" + kFffd + "\xEF\xBD\xA9");
}

TEST(TranscodingOutputStream, DestructionFlushesWaitingLeadByte) {
  RecordingStream sink;
  {
    TranscodingOutputStream stream(sink);
    stream.write("\xE0");
  }
  EXPECT_EQ(sink.text(), kFffd);
}

TEST(TranscodingOutputStream, TargetFailureShows) {
  RecordingStream sink;
  TranscodingOutputStream stream(sink);
  stream.write("ok");
  EXPECT_FALSE(stream.failed());
  sink.failFromNowOn();
  stream.write("lost");
  EXPECT_TRUE(stream.failed());
  EXPECT_EQ(stream.errorText(), "No space left on device");
  EXPECT_FALSE(stream.flush());
  EXPECT_EQ(sink.text(), "ok");
}

TEST(TranscodingOutputStream, RealWriteFailureOfDescriptorShows) {
  int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    FdOutputStream file(fd, 4096);
    TranscodingOutputStream stream(file);
    stream.write("\x82\xA9");
    EXPECT_FALSE(stream.failed());  // still in the buffer
    EXPECT_FALSE(stream.flush());
    EXPECT_TRUE(stream.failed());
    EXPECT_EQ(stream.errorText(), "No space left on device");
  }
  close(fd);
}

TEST(TranscodingOutputStream, TargetFailedBeforehandShowsAtOnce) {
  RecordingStream sink;
  sink.failFromNowOn();
  sink.write("x");
  TranscodingOutputStream stream(sink);
  EXPECT_TRUE(stream.failed());
  EXPECT_EQ(stream.errorText(), "No space left on device");
}

TEST(TranscodingOutputStream, LongTextCrossesConversionChunks) {
  // Rows of kana longer than one conversion chunk, with a bad byte far in.
  std::string in, out;
  for (int i = 0; i < 5000; ++i) {
    in += "\x82\xA9\xCC";
    out += "\xE3\x81\x8B\xEF\xBE\x8C";
  }
  in += "\x80" "end";
  out += kFffd + "end";
  RecordingStream sink;
  TranscodingOutputStream stream(sink);
  stream.write(in);
  ASSERT_EQ(sink.writes.size(), 1u);
  EXPECT_EQ(sink.writes[0], out);
}

}  // namespace
}  // namespace piyomaru
