// A whole result file through the text mode, the line reader, the field
// reader and the entry parser.
//
// The file is read three ways:
//   1. chunk by chunk through translateTextMode, compared with a plain
//      text-mode translation written out here (CR LF is one line end, a lone
//      CR stays, Ctrl-Z ends the file);
//   2. through a TextStream by a random mix of readLine, getByte, readField,
//      readFields and skipFields, every answer compared with a model that
//      walks the translated text (quotes, lead bytes, commas and line ends as
//      the field syntax has them);
//   3. as the driver reads a result file: line pieces of at most 255 bytes cut
//      at their first NUL, each handed to parseResultLine with the stream, so
//      that a quoted entry reads its fields from it.
//
// Input: a control byte, four bytes that seed the mix of reads, then the file.
//   control bits 0-2  how many bytes each read of the file hands over: one
//                     size, or a cycle of sizes that puts single-byte and
//                     two- and three-byte reads among longer ones, so that
//                     reads end at every kind of place without the whole file
//                     being read a byte at a time
//   control bit 3     the A switch: quoted entries are not read
//   control bit 4     the file fails to read at an offset taken from the seed

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_checks.h"
#include "fuzz_check.h"
#include "input/parse_result_line.h"
#include "input/test_lines.h"
#include "platform/memory_byte_source.h"
#include "text/field_reader.h"
#include "text/sjis.h"
#include "text/text_stream.h"

namespace piyomaru::fuzz {
namespace {

// A quoted record takes one to six KiB; nothing a file does needs more than
// one or two of them, and larger inputs only run slower.
constexpr std::size_t kMaxInput = 8 * 1024;
constexpr std::size_t kControlBytes = 5;
// The sizes the reads of a file hand over, in turn.
using Cycle = std::vector<std::size_t>;
const Cycle kChunkCycles[8] = {
    {65536}, {1, 254}, {2, 3, 250}, {1, 2, 3, 7, 200}, {7}, {255}, {256}, {1000, 1},
};

// The text a file reads as in text mode: everything before its first
// Ctrl-Z, each CR LF pair as its LF.
std::string textModeOf(std::string_view raw) {
  raw = raw.substr(0, raw.find('\x1A'));
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t pair = raw.find("\r\n", i);
    if (pair == std::string_view::npos) {
      text.append(raw.substr(i));
      break;
    }
    text.append(raw.substr(i, pair - i));
    i = pair + 1;  // the LF stands for the pair
  }
  return text;
}

// The standard decimal conversion, 32-bit two's complement.
int32_t decimalOf(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// The translated text with a reading position: what every read should give.
struct StreamModel {
  std::string text;
  std::size_t pos = 0;

  std::optional<std::string_view> readLine(std::size_t maxBytes) {
    if (pos == text.size()) return std::nullopt;
    std::size_t take = std::min(text.size() - pos, maxBytes == 0 ? 1 : maxBytes);
    // Only the bytes the piece may take are searched: linear in the file.
    const std::size_t newline = std::string_view(text).substr(pos, take).find('\n');
    if (newline != std::string_view::npos) take = newline + 1;
    const std::string_view line = std::string_view(text).substr(pos, take);
    pos += take;
    return line;
  }

  int getByte() { return pos == text.size() ? -1 : static_cast<unsigned char>(text[pos++]); }

  // One field: its text up to any NUL, and whether a delimiter ended it.
  std::string readField(bool* delimited) {
    bool inQuotes = false, afterLead = false;
    *delimited = false;
    const std::size_t start = pos;
    std::size_t end = text.size();
    while (pos < text.size()) {
      const char byte = text[pos++];
      if (afterLead) {
        afterLead = false;
        continue;
      }
      afterLead = isLeadByte(byte);
      if (byte == '"') inQuotes = !inQuotes;
      if ((byte == ',' || byte == '\n') && !inQuotes) {
        *delimited = true;
        end = pos - 1;
        break;
      }
    }
    const std::string_view field = std::string_view(text).substr(start, end - start);
    return std::string(field.substr(0, field.find('\0')));
  }

  int skipFields(int count) {
    bool delimited = true;
    while (count > 0 && delimited) {
      readField(&delimited);
      if (delimited) --count;
    }
    return count;
  }
};

// What the letter 's' keeps of a field: the text after its first quote,
// without the trailing blanks and the byte before them.
std::optional<std::string> quotedTextOf(const std::string& field) {
  const std::size_t quote = field.find('"');
  if (quote == std::string::npos) return std::nullopt;
  const std::size_t last = field.find_last_not_of(' ');
  return last > quote + 1 ? field.substr(quote + 1, last - quote - 1) : std::string();
}

// A small generator for the mix of reads, so that the file's bytes and the
// reads done on them vary apart.
struct Mix {
  uint32_t state;
  uint32_t next() {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  }
};

void checkTranslation(std::string_view raw, const Cycle& cycle, bool emptyChunks, const std::string& expected) {
  std::string out;
  bool pendingCr = false, ended = false;
  for (std::size_t at = 0, chunk, read = 0; at < raw.size(); at += chunk) {
    chunk = cycle[read++ % cycle.size()];
    translateTextMode(raw.substr(at, chunk), false, pendingCr, ended, out);
    if (emptyChunks) translateTextMode({}, false, pendingCr, ended, out);
  }
  translateTextMode({}, true, pendingCr, ended, out);
  FUZZ_CHECK(!pendingCr);
  FUZZ_CHECK(out == expected);
}

void checkReads(std::string_view raw, const Cycle& cycle, std::size_t failAt, uint32_t seed,
                const std::string& text) {
  MemoryByteSource source(std::string(raw), cycle, failAt);
  TextStream stream(source);
  StreamModel model{failAt < raw.size() ? textModeOf(raw.substr(0, failAt)) : text};
  Mix mix{seed};
  constexpr std::size_t kLineSizes[] = {255, 1, 2, 17, 0};
  for (int op = 0; op < 64; ++op) {
    switch (mix.next() % 5) {
      case 0: {
        const std::size_t maxBytes = kLineSizes[mix.next() % 5];
        std::string_view line;
        const bool got = stream.readLine(&line, maxBytes);
        const std::optional<std::string_view> expected = model.readLine(maxBytes);
        FUZZ_CHECK(got == expected.has_value());
        if (got) FUZZ_CHECK(line == *expected);
        break;
      }
      case 1:
        FUZZ_CHECK(stream.getByte() == model.getByte());
        break;
      case 2: {
        bool delimited;
        FUZZ_CHECK(readField(stream) == model.readField(&delimited));
        break;
      }
      case 3: {
        const int count = static_cast<int>(mix.next() % 4);
        FUZZ_CHECK(skipFields(count, stream) == model.skipFields(count));
        break;
      }
      default: {
        std::optional<std::string> text = std::string("untouched");
        int16_t number = 7;
        int32_t wide = 7;
        FUZZ_CHECK(readFields(stream, "sd*l", {&text, &number, &wide}) == 0);
        bool delimited;
        const std::optional<std::string> expectedText = quotedTextOf(model.readField(&delimited));
        const int16_t expectedNumber = static_cast<int16_t>(static_cast<uint16_t>(
            static_cast<uint32_t>(decimalOf(model.readField(&delimited)))));
        model.readField(&delimited);
        const int32_t expectedWide = decimalOf(model.readField(&delimited));
        FUZZ_CHECK(text == expectedText);
        FUZZ_CHECK(number == expectedNumber);
        FUZZ_CHECK(wide == expectedWide);
        break;
      }
    }
  }
  // The rest comes out as lines, then the file has ended for good.
  std::string_view line;
  while (std::optional<std::string_view> expected = model.readLine(255)) {
    FUZZ_CHECK(stream.readLine(&line));
    FUZZ_CHECK(line == *expected);
  }
  FUZZ_CHECK(!stream.readLine(&line));
  FUZZ_CHECK(stream.getByte() == -1);
  // A read that fails is seen unless a Ctrl-Z ended the file before it.
  const bool failureReached = failAt <= raw.size() && raw.substr(0, failAt).find('\x1A') == std::string_view::npos;
  FUZZ_CHECK(stream.failed() == failureReached);
}

// The driver's loop, twice in step: once building every entry anew, once
// into one entry whose names keep their storage from line to line, as the
// driver does. Both must read the same lines and give the same entries.
void checkParser(std::string_view raw, const Cycle& cycle, std::size_t failAt, bool readQuoted) {
  const BonusTable noCorrections;
  const ParseContext context{ParseOptions{readQuoted, noCorrections}};
  const ParseContext plainContext{ParseOptions{false, noCorrections}};

  EntryParserState state, reusedState;
  MemoryByteSource source(std::string(raw), cycle, failAt), reusedSource(std::string(raw), cycle, failAt);
  TextStream stream(source), reusedStream(reusedSource);
  EntryRecord reused;
  std::string_view piece, reusedPiece;
  std::string line;  // the piece as it was handed over, its storage kept from line to line
  for (;;) {
    const bool got = stream.readLine(&piece);
    FUZZ_CHECK(reusedStream.readLine(&reusedPiece) == got);
    if (!got) break;
    FUZZ_CHECK(piece == reusedPiece);
    FUZZ_CHECK(!piece.empty() && piece.size() <= 255);
    FUZZ_CHECK(piece.find('\n') == std::string_view::npos || piece.find('\n') == piece.size() - 1);
    if (const void* nul = std::memchr(piece.data(), '\0', piece.size())) {
      piece = piece.substr(0, static_cast<const char*>(nul) - piece.data());
      reusedPiece = reusedPiece.substr(0, piece.size());
    }
    // Each parser gets the line where its own stream holds it, as the driver
    // hands it over; once a quoted entry has read on, only the copy is valid.
    line.assign(piece);
    const int16_t stateBefore = stage(state);
    const std::optional<EntryRecord> entry = piyomaru::test_lines::parseFresh(piece, context, state, &stream);
    FUZZ_CHECK(parseResultLine(reusedPiece, context, reusedState, &reusedStream, &reused) == entry.has_value());
    FUZZ_CHECK(stage(state) >= 0 && stage(state) <= 2);
    FUZZ_CHECK(stage(reusedState) == stage(state));
    if (!entry) continue;
    FUZZ_CHECK(sameEntry(reused, *entry));
    checkParsedEntry(*entry);
    FUZZ_CHECK(stage(state) == 0);
    EntryParserState plainState;
    if (!piyomaru::test_lines::parseFresh(line, plainContext, plainState, nullptr)) {
      // A quoted entry, finished on its record line: its names are fitted.
      FUZZ_CHECK(readQuoted && stateBefore == 2);
      FUZZ_CHECK(entry->owner.size() == 14 && entry->pilot.size() == 16 && entry->knight.size() == 16);
    }
  }
  FUZZ_CHECK(stream.failed() == reusedStream.failed());
}

}  // namespace
}  // namespace piyomaru::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace piyomaru::fuzz;
  if (size > kMaxInput) return 0;
  uint8_t control[kControlBytes] = {};
  const std::size_t controlSize = size < kControlBytes ? size : kControlBytes;
  if (controlSize > 0) std::memcpy(control, data, controlSize);
  const std::string_view raw(reinterpret_cast<const char*>(data) + controlSize, size - controlSize);

  const Cycle& cycle = kChunkCycles[control[0] & 7];
  const bool readQuoted = (control[0] & 8) == 0;
  const uint32_t seed = static_cast<uint32_t>(control[1]) | (static_cast<uint32_t>(control[2]) << 8) |
                        (static_cast<uint32_t>(control[3]) << 16) | (static_cast<uint32_t>(control[4]) << 24);
  const std::size_t failAt = (control[0] & 16) ? seed % (raw.size() + 1) : piyomaru::MemoryByteSource::kNoFailure;

  const std::string text = textModeOf(raw);
  checkTranslation(raw, cycle, (control[0] & 32) != 0, text);
  checkReads(raw, cycle, failAt, seed, text);
  checkParser(raw, cycle, failAt, readQuoted);
  return 0;
}
