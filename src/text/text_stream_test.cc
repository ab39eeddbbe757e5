#include "text/text_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory_byte_source.h"

namespace piyomaru {
namespace {

using Pieces = std::vector<std::string>;

// Translates `chunks` in order, then ends the file with an empty chunk.
std::string translateAll(const std::vector<std::string>& chunks, bool* endedOut = nullptr) {
  std::string out;
  bool pendingCr = false;
  bool ended = false;
  for (const std::string& chunk : chunks) translateTextMode(chunk, false, pendingCr, ended, out);
  translateTextMode({}, true, pendingCr, ended, out);
  EXPECT_FALSE(pendingCr);
  if (endedOut) *endedOut = ended;
  return out;
}

TEST(TranslateTextModeTest, ChunksTranslateAsOneFile) {
  struct Case {
    std::vector<std::string> chunks;
    std::string expected;
    bool ended;
  };
  const Case cases[] = {
      {{"a\r\nb\r\n"}, "a\nb\n", false},
      {{"a\r", "\nb"}, "a\nb", false},              // the pair split between chunks
      {{"a\r", "", "\nb"}, "a\nb", false},          // an empty chunk in between decides nothing
      {{"a\r", "b"}, "a\rb", false},                // a lone CR stays
      {{"a\rb\r"}, "a\rb\r", false},                // a CR ending the file stays
      {{"a\r"}, "a\r", false},
      {{"\r\r\n"}, "\r\n", false},                  // only the CR right before the LF goes
      {{"\r", "\r", "\n"}, "\r\n", false},
      {{"\n\r\n\n"}, "\n\n\n", false},
      {{"ab\x1A" "cd\r\n", "more"}, "ab", true},    // Ctrl-Z ends the file mid-line
      {{"a\r", "\x1A\n"}, "a\r", true},             // a CR before the Ctrl-Z is lone
      {{"a\r\x1A"}, "a\r", true},
      {{"\x1A"}, "", true},
      {{std::string("a\0b\r\n", 5)}, std::string("a\0b\n", 4), false},
  };
  for (const Case& c : cases) {
    bool ended = false;
    EXPECT_EQ(translateAll(c.chunks, &ended), c.expected) << testing::PrintToString(c.chunks);
    EXPECT_EQ(ended, c.ended) << testing::PrintToString(c.chunks);
  }
}

// Long texts go through eight bytes at a time: a CR at every place within a
// word and across words, split into chunks of every size, translates as the
// whole file read byte by byte would.
TEST(TranslateTextModeTest, LongTextsAsByteByByte) {
  auto byteByByte = [](const std::string& file) {
    std::string out;
    for (std::size_t i = 0; i < file.size() && file[i] != '\x1A'; ++i)
      if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) out.push_back(file[i]);
    return out;
  };
  const char alphabet[] = {'a', '\r', '\n', '\x8E', ' ', '\r', '\0'};
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int trial = 0; trial < 400; ++trial) {
    std::string file(next() % 70, 'x');
    for (char& c : file) c = alphabet[next() % sizeof alphabet];
    if (trial % 10 == 0 && !file.empty()) file[next() % file.size()] = '\x1A';
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < file.size();) {
      const std::size_t take = std::min<std::size_t>(file.size() - at, 1 + next() % 24);
      chunks.push_back(file.substr(at, take));
      at += take;
    }
    EXPECT_EQ(translateAll(chunks), byteByByte(file)) << testing::PrintToString(file);
  }
}

// Every line piece of a stream over `bytes`, handed over `chunkSize` bytes at a time.
Pieces readAllLines(const std::string& bytes, std::size_t chunkSize, std::size_t maxBytes = 255) {
  MemoryByteSource source(bytes, chunkSize);
  TextStream stream(source);
  Pieces pieces;
  std::string_view line;
  while (stream.readLine(&line, maxBytes)) pieces.emplace_back(line);
  EXPECT_FALSE(stream.failed());
  return pieces;
}

constexpr std::size_t kChunkSizes[] = {1, 2, 3, 7, 256, 1 << 20};

TEST(TextStreamTest, LinePiecesDoNotDependOnChunking) {
  const std::string longLine = std::string(600, 'x') + "\r\n";
  struct Case {
    std::string name;
    std::string bytes;
    Pieces expected;
  };
  const Case cases[] = {
      {"crlf", "one\r\ntwo\r\n", {"one\n", "two\n"}},
      {"lone cr", "a\rb\r\nc", {"a\rb\n", "c"}},
      {"cr at end", "a\r\nb\r", {"a\n", "b\r"}},
      {"empty lines", "\r\n\n\r\n", {"\n", "\n", "\n"}},
      {"empty file", "", {}},
      {"ctrl-z mid-line", "ab\r\ncd\x1A" "ef\r\ngh\r\n", {"ab\n", "cd"}},
      {"ctrl-z at line start", "ab\n\x1A" "cd\n", {"ab\n"}},
      {"600-byte line", longLine + "z\n",
       {std::string(255, 'x'), std::string(255, 'x'), std::string(90, 'x') + "\n", "z\n"}},
      {"255 bytes and line end", std::string(255, 'y') + "\r\n", {std::string(255, 'y'), "\n"}},
      {"nul passes", std::string("a\0b\r\nc\n", 7), {std::string("a\0b\n", 4), "c\n"}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunkSize : kChunkSizes) {
      EXPECT_EQ(readAllLines(c.bytes, chunkSize), c.expected) << c.name << ", chunks of " << chunkSize;
    }
  }
}

TEST(TextStreamTest, LinesAcrossTheStreamsOwnChunks) {
  // Over 64 KiB of CR LF lines of every length from 0 to 299, so that lines,
  // pieces and CR LF pairs fall across the stream's raw chunks in many ways.
  std::string bytes;
  Pieces expected;
  for (int i = 0; bytes.size() < 300000; ++i) {
    std::string text(static_cast<std::size_t>(i % 300), static_cast<char>('a' + i % 26));
    bytes += text + "\r\n";
    std::string translated = text + "\n";
    for (std::size_t at = 0; at < translated.size(); at += 255) expected.push_back(translated.substr(at, 255));
  }
  for (std::size_t chunkSize : {std::size_t{65535}, std::size_t{65537}, std::size_t{1} << 20}) {
    EXPECT_EQ(readAllLines(bytes, chunkSize), expected) << "chunks of " << chunkSize;
  }
}

// Files read in turn through one block, each as a stream of its own reads
// it: a short file after a long one (the block grown), the bytes after a
// Ctrl-Z or a read error left in the block, a file read in small chunks.
TEST(TextStreamTest, OneBlockServesFilesInTurn) {
  std::string longFile;
  for (int i = 0; longFile.size() < 600000; ++i)
    longFile += std::string(static_cast<std::size_t>(i % 290), static_cast<char>('a' + i % 26)) + "\r\n";
  struct File {
    std::string bytes;
    std::size_t chunkSize;
    std::size_t failAt = MemoryByteSource::kNoFailure;
  };
  const File files[] = {
      {"one\r\ntwo\r", 1 << 20},
      {longFile, 1 << 20},
      {"a\r\nb", 1 << 20},
      {"cd\x1A" + std::string(5000, 'z') + "\r\n", 1 << 20},
      {"ef\r\n", 1 << 20},
      {longFile, 4096, 400000},
      {"\r", 1 << 20},
      {"", 1 << 20},
      {longFile.substr(0, 70000), 3},
  };
  ReadBlock block;
  const char* grown = nullptr;
  for (const File& file : files) {
    MemoryByteSource alone(file.bytes, file.chunkSize, file.failAt), inTurn(file.bytes, file.chunkSize, file.failAt);
    TextStream own(alone), shared(inTurn, block);
    Pieces want, got;
    std::string_view line;
    while (own.readLine(&line)) want.emplace_back(line);
    while (shared.readLine(&line)) got.emplace_back(line);
    EXPECT_EQ(got, want) << file.bytes.size() << " bytes in chunks of " << file.chunkSize;
    EXPECT_EQ(shared.failed(), own.failed());
    if (file.bytes.size() > 500000 && !grown) grown = block.bytes.get();
  }
  // The block that the first long file grew served every file after it.
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(block.bytes.get(), grown);
  EXPECT_GE(block.capacity, std::size_t{256 * 1024});
}

TEST(TextStreamTest, ShorterPiecesOnRequest) {
  EXPECT_EQ(readAllLines("abcdefg\n", 3, 3), (Pieces{"abc", "def", "g\n"}));
  EXPECT_EQ(readAllLines("ab\n", 1, 0), (Pieces{"a", "b", "\n"}));  // 0 still moves on
}

TEST(TextStreamTest, BytesAndLinesInterleave) {
  for (std::size_t chunkSize : kChunkSizes) {
    MemoryByteSource source("abc\r\nd\r\n\xFF", chunkSize);
    TextStream stream(source);
    std::string_view line;
    EXPECT_EQ(stream.getByte(), 'a');
    ASSERT_TRUE(stream.readLine(&line));
    EXPECT_EQ(line, "bc\n");
    EXPECT_EQ(stream.getByte(), 'd');
    EXPECT_EQ(stream.getByte(), '\n');
    EXPECT_EQ(stream.getByte(), 0xFF);  // bytes come unsigned
    EXPECT_EQ(stream.getByte(), -1);
    EXPECT_FALSE(stream.readLine(&line));
    EXPECT_EQ(stream.getByte(), -1);
  }
}

TEST(TextStreamTest, NothingIsReadAfterCtrlZ) {
  const std::string bytes = "ab\x1A" "cd\r\n";
  MemoryByteSource source(bytes, 1);
  TextStream stream(source);
  std::string_view line;
  ASSERT_TRUE(stream.readLine(&line));
  EXPECT_EQ(line, "ab");
  EXPECT_FALSE(stream.readLine(&line));
  EXPECT_EQ(stream.getByte(), -1);
  EXPECT_EQ(source.bytesServed(), 3u);  // up to and including the Ctrl-Z
}

TEST(TextStreamTest, ReadErrorEndsTheFile) {
  // The read that would pass byte 9 fails: the bytes before it still count.
  MemoryByteSource source("line1\r\nline2\r\nline3\r\n", 4, 9, "disk on fire");
  TextStream stream(source);
  std::string_view line;
  ASSERT_TRUE(stream.readLine(&line));
  EXPECT_EQ(line, "line1\n");
  EXPECT_FALSE(stream.failed());
  ASSERT_TRUE(stream.readLine(&line));
  EXPECT_EQ(line, "li");
  EXPECT_TRUE(stream.failed());
  EXPECT_EQ(stream.errorText(), "disk on fire");
  std::size_t calls = source.readCalls();
  EXPECT_FALSE(stream.readLine(&line));
  EXPECT_EQ(stream.getByte(), -1);
  EXPECT_EQ(source.readCalls(), calls);  // a failed file is not read again
}

TEST(TextStreamTest, ReadErrorKeepsAHeldBackCr) {
  MemoryByteSource source("ab\r", 3, 3);
  TextStream stream(source);
  std::string_view line;
  ASSERT_TRUE(stream.readLine(&line));
  EXPECT_EQ(line, "ab\r");
  EXPECT_TRUE(stream.failed());
  EXPECT_FALSE(stream.readLine(&line));
}

TEST(TextStreamTest, LineNumbersCountEveryLineEndTaken) {
  // A 300-byte line arrives as two pieces of one number; the fields read
  // from the middle of line 3 take its end and all of line 4.
  const std::string text = std::string(300, 'x') + "\r\nshort\r\nab,\"c\r\nd\",e\r\nlast\r\n";
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
    MemoryByteSource file(text, chunk);
    TextStream stream(file);
    stream.countLines();
    std::string_view piece;
    std::vector<std::size_t> numbers;
    for (int i = 0; i < 3; ++i) {
      numbers.push_back(stream.lineNumber());
      ASSERT_TRUE(stream.readLine(&piece));
    }
    // Line 3 is read as fields from here: "ab", then the quoted field over two lines.
    numbers.push_back(stream.lineNumber());
    ASSERT_TRUE(stream.readLine(&piece, 3));  // "ab,"
    for (int c = stream.getByte(); c != '\n'; c = stream.getByte()) ASSERT_NE(c, -1);
    for (int c = stream.getByte(); c != '\n'; c = stream.getByte()) ASSERT_NE(c, -1);
    numbers.push_back(stream.lineNumber());
    ASSERT_TRUE(stream.readLine(&piece));
    EXPECT_EQ(piece, "last\n");
    EXPECT_EQ(numbers, (std::vector<std::size_t>{1, 1, 2, 3, 5})) << "chunk " << chunk;
  }
}

}  // namespace
}  // namespace piyomaru
