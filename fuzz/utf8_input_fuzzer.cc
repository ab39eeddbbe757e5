// A result file read as UTF-8: the conversion to code page 932 in front of
// the text mode, the line reader and the entry parser.
//
//   1. the whole file converted at once and piece by piece (pieces of every
//      size), and at every width of the common stretches the processor runs,
//      gives the same bytes and the same count of replacements; the bytes are
//      never more than the file's, and ASCII text passes unchanged;
//   2. the file read as the driver reads it, through the converting source:
//      lines of at most 255 bytes, each handed to the parser with the stream,
//      and every entry within its columns.
//
// Input: a control byte (bits 0-2 the size of each read, bit 3 the A
// switch), then the file.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "entry_checks.h"
#include "fuzz_check.h"
#include "input/parse_result_line.h"
#include "input/test_lines.h"
#include "platform/memory_byte_source.h"
#include "text/text_stream.h"
#include "text/utf8_source.h"
#include "text/utf8_to_cp932.h"

namespace piyomaru::fuzz {
namespace {

constexpr std::size_t kMaxInput = 64 * 1024;
constexpr std::size_t kChunkSizes[] = {65536, 1, 2, 3, 4, 7, 255, 1000};

void checkConversion(std::string_view file, std::size_t chunk) {
  std::size_t replaced = 0;
  const std::string whole = utf8ToCp932(file, &replaced);
  FUZZ_CHECK(whole.size() <= file.size());
  FUZZ_CHECK(replaced <= file.size());
  if (std::all_of(file.begin(), file.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    FUZZ_CHECK(whole == file && replaced == 0);
  Utf8ToCp932 converter;
  std::string pieces;
  for (std::size_t at = 0; at < file.size(); at += chunk) converter.convert(file.substr(at, chunk), pieces);
  converter.finish(pieces);
  FUZZ_CHECK(pieces == whole);
  FUZZ_CHECK(converter.replaced() == replaced);
  for (RunLevel level : supportedRunLevels()) {
    Utf8ToCp932 atLevel(level);
    std::string out;
    atLevel.convert(file, out);
    atLevel.finish(out);
    FUZZ_CHECK(out == whole);
    FUZZ_CHECK(atLevel.replaced() == replaced);
  }
}

void checkReading(std::string_view file, std::size_t chunk, bool readQuoted) {
  const BonusTable noCorrections;
  const ParseContext context{ParseOptions{readQuoted, noCorrections}};
  EntryParserState state;
  MemoryByteSource source{std::string(file), chunk};
  Utf8DecodingSource decoded(source);
  TextStream stream(decoded);
  std::string_view piece;
  while (stream.readLine(&piece)) {
    FUZZ_CHECK(!piece.empty() && piece.size() <= 255);
    if (const void* nul = std::memchr(piece.data(), '\0', piece.size()))
      piece = piece.substr(0, static_cast<const char*>(nul) - piece.data());
    const std::optional<EntryRecord> entry = piyomaru::test_lines::parseFresh(piece, context, state, &stream);
    if (entry) checkParsedEntry(*entry);
  }
  FUZZ_CHECK(!stream.failed());
}

}  // namespace
}  // namespace piyomaru::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace piyomaru::fuzz;
  if (size == 0 || size > kMaxInput) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t chunk = kChunkSizes[data[0] & 7];
  checkConversion(file, chunk);
  checkReading(file, chunk, (data[0] & 8) == 0);
  return 0;
}
