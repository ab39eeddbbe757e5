// Reading a file as it stands (CR LF left in the block) against text mode:
// every way of reading, at every scan level, must take the same bytes as a
// reader of the file translated first (CR LF made LF, nothing from a Ctrl-Z
// on). The files are random mixes of the bytes that matter, the fuzz
// corpora and the fixture files of the tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/memory_byte_source.h"
#include "text/byte_scan.h"
#include "text/field_reader.h"
#include "text/sjis.h"
#include "text/text_stream.h"

namespace piyomaru {
namespace {

// The file as text mode reads it.
std::string inTextMode(const std::string& file) {
  std::string out;
  for (std::size_t i = 0; i < file.size() && file[i] != '\x1A'; ++i)
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) out.push_back(file[i]);
  return out;
}

// A reader of the translated text, one byte at a time: what every way of
// reading must give.
struct TextModel {
  std::string text;
  std::size_t pos = 0;

  std::string line(std::size_t maxBytes) {
    if (maxBytes == 0) maxBytes = 1;
    std::size_t take = std::min(maxBytes, text.size() - pos);
    const std::size_t lf = text.find('\n', pos);
    if (lf != std::string::npos && lf - pos < take) take = lf - pos + 1;
    std::string piece = text.substr(pos, take);
    pos += take;
    return piece;
  }
  // One field; `*delimited` when a comma or line end ended it.
  std::string field(bool* delimited) {
    std::string out;
    bool inQuotes = false, afterLead = false, cut = false;
    *delimited = false;
    while (pos < text.size()) {
      const char c = text[pos++];
      if (afterLead) {
        afterLead = false;
      } else {
        afterLead = isLeadByte(static_cast<unsigned char>(c));
        if (c == '"') inQuotes = !inQuotes;
        if ((c == ',' || c == '\n') && !inQuotes) {
          *delimited = true;
          return out;
        }
      }
      if (c == '\0') cut = true;
      if (!cut) out.push_back(c);
    }
    return out;
  }
};

// Reads `file` through a stream at `level`, in a mix of lines, pieces,
// fields, skipped fields and bytes that `seed` chooses, and checks each
// read against the model.
void readAlike(const std::string& file, ScanLevel level, std::size_t chunkSize, uint32_t seed,
               const std::string& name) {
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  MemoryByteSource source(file, chunkSize);
  TextStream stream(source, level);
  TextModel model{inTextMode(file)};
  for (int step = 0; step < 100000; ++step) {
    const std::string where = name + ", level " + std::to_string(static_cast<int>(level)) + ", chunks of " +
                              std::to_string(chunkSize) + ", step " + std::to_string(step);
    const bool over = model.pos == model.text.size();
    switch (next() % 6) {
      case 0: {
        const std::size_t maxBytes = next() % 3 == 0 ? next() % 8 : 255;
        std::string_view line;
        ASSERT_EQ(stream.readLine(&line, maxBytes), !over) << where;
        if (over) break;
        ASSERT_EQ(std::string(line), model.line(maxBytes)) << where;
        break;
      }
      case 1:
      case 2: {
        std::string_view piece;
        std::size_t textLength = 0;
        ASSERT_EQ(stream.readPiece(&piece, &textLength), !over) << where;
        if (over) break;
        const std::string expected = model.line(255);
        ASSERT_EQ(inTextMode(std::string(piece)), expected) << where;
        ASSERT_EQ(textLength, std::min(expected.find('\0'), piece.size())) << where;
        break;
      }
      case 3: {
        bool delimited;
        ASSERT_EQ(readField(stream), model.field(&delimited)) << where;
        break;
      }
      case 4: {
        const int count = static_cast<int>(next() % 12);
        int left = count;
        bool delimited = true;
        while (left > 0 && model.pos < model.text.size()) {
          model.field(&delimited);
          if (delimited) --left;
        }
        ASSERT_EQ(skipFields(count, stream), left) << where;
        break;
      }
      default:
        ASSERT_EQ(stream.getByte(), over ? -1 : static_cast<unsigned char>(model.text[model.pos++])) << where;
        break;
    }
    if (over) return;
  }
}

TEST(ScanLevelTest, EveryLevelFindsTheFirstLineEndOrNul) {
  uint32_t seed = 7;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int trial = 0; trial < 2000; ++trial) {
    std::string bytes(next() % 100, 'a');
    for (char& c : bytes) c = static_cast<char>(next() % 3 == 0 ? "\n\0\r\xFF"[next() % 4] : 'a' + next() % 26);
    for (std::size_t start = 0; start < std::min<std::size_t>(bytes.size(), 4); ++start) {
      const std::size_t n = bytes.size() - start;
      std::size_t expected = 0;
      while (expected < n && bytes[start + expected] != '\n' && bytes[start + expected] != '\0') ++expected;
      for (ScanLevel level : supportedScanLevels()) {
        ASSERT_EQ(byteScanner(level).lineEndOrNul(bytes.data() + start, n), expected)
            << testing::PrintToString(bytes) << " level " << static_cast<int>(level);
      }
    }
  }
}

// The second bytes that the wide skippers work out for a whole block are
// those of a walk by characters, for every block of 16 lead-byte values or
// none, after a lead that takes its first byte or not.
TEST(ScanLevelTest, SecondBytesOfABlockAreThoseOfAWalk) {
  for (uint64_t leads = 0; leads < (1u << 16); ++leads) {
    for (bool carryIn : {false, true}) {
      uint64_t expected = 0;
      bool takesNext = carryIn;
      for (unsigned i = 0; i < 16; ++i) {
        if (takesNext) {
          expected |= uint64_t{1} << i;
          takesNext = false;
        } else {
          takesNext = (leads >> i) & 1;
        }
      }
      bool carry = carryIn;
      ASSERT_EQ(wide_scan::secondBytes(leads, 16, &carry), expected) << std::hex << leads << " " << carryIn;
      ASSERT_EQ(carry, takesNext) << std::hex << leads << " " << carryIn;
    }
  }
}

TEST(RawReadingTest, RandomFilesReadAsInTextMode) {
  // Lead-byte values at the edges of their ranges, and bytes from 0x80 up
  // that are none.
  const char alphabet[] = {'a',    ',',    '"',    '\r',   '\n',   '\r', '\n', '\x81', '\x82', '\0', ' ',
                           '7',    '\x9F', '\xE0', '\xFC', '\x80', '\xA0', '\xA5', '\xDF', '\xFD', '\x82'};
  uint32_t seed = 2024;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int trial = 0; trial < 300; ++trial) {
    std::string file(next() % 900, 'x');
    for (char& c : file) c = alphabet[next() % sizeof alphabet];
    // Long runs of plain text, so that pieces are cut at their full length.
    if (trial % 3 == 0) file.insert(next() % (file.size() + 1), std::string(next() % 600, 'q'));
    // Long runs of fields, mostly figures, now and then a quoted name in
    // double-byte characters, so that fields are skipped by whole blocks.
    if (trial % 3 == 1) {
      const char* const parts[] = {"123", ",", ",", "\r\n", "\"\x82\xa0\x82\xa2\"", "\"ab,c\"", "\x93\xfa", "\x81\r\n", "\x82\"",
                                   "45", "\"\xB1\xB2\"", "\xE0\x82\x82,", "\x82\x82\x82,", "\"\x82\xA0\"\r\n"};
      std::string fields;
      while (fields.size() < 700) fields += parts[next() % std::size(parts)];
      file.insert(next() % (file.size() + 1), fields);
    }
    if (trial % 10 == 0 && !file.empty()) file[next() % file.size()] = '\x1A';
    for (ScanLevel level : supportedScanLevels()) {
      for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{256}, std::size_t{1} << 20})
        readAlike(file, level, chunk, static_cast<uint32_t>(trial), "trial " + std::to_string(trial));
    }
  }
}

// The fuzz corpora and the fixture files of the tests, from the source tree.
TEST(RawReadingTest, CorporaAndFixturesReadAsInTextMode) {
  const std::filesystem::path here = __FILE__;
  const std::filesystem::path root = here.parent_path().parent_path().parent_path();
  std::size_t files = 0;
  for (const char* folder : {"fuzz/corpus", "tests/fixtures", "tests/golden", "examples"}) {
    if (!std::filesystem::exists(root / folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      const std::string file = bytes.str();
      for (ScanLevel level : supportedScanLevels()) {
        for (std::size_t chunk : {std::size_t{7}, std::size_t{1} << 20})
          readAlike(file, level, chunk, static_cast<uint32_t>(files), entry.path().string());
      }
      ++files;
    }
  }
  EXPECT_GT(files, 100u);
}

}  // namespace
}  // namespace piyomaru
