/*
 * Measures how fast text is read through a TextStream: as whole lines, as fields skipped, and as
 * fields read into variables. Each benchmark builds its bytes once, outside the timed loop, and
 * serves them from memory, so no file access enters the time. A pass rewinds the source and then
 * sets a new TextStream on it, so that it starts again at the first byte.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/memory_byte_source.h"
#include "text/field_reader.h"
#include "text/text_stream.h"

namespace piyomaru {
namespace {

// About 16 MiB of result-file lines with CR LF line ends.
std::string makeTableLines() {
  const std::string line =
      "  12 \x83\x69\x83\x43\x83\x67\x82\xCC\x96\xBC\x91\x4F          owner-name        123  45  6  7   1234567\r\n";
  std::string bytes;
  while (bytes.size() < (16u << 20)) bytes += line;
  return bytes;
}

// About 16 MiB of quoted multi-line entries, ten fields to a line.
std::string makeQuotedRecords(std::size_t* records = nullptr) {
  // The comma inside the quoted owner belongs to the field, which leaves ten fields to a line.
  const std::string line = "3,\"\x83\x69\x83\x43\x83\x67\",\"owner, jr\",\"pilot\",1,2,10,5,-3,7\r\n";
  std::string bytes;
  std::size_t count = 0;
  for (; bytes.size() < (16u << 20); ++count) bytes += line;
  if (records) *records = count;
  return bytes;
}

void BM_ReadLine(benchmark::State& state) {
  MemoryByteSource source(makeTableLines());
  std::size_t size = 0;
  for (auto _ : state) {
    source.rewind();
    TextStream stream(source);
    std::string_view line;
    size = 0;
    while (stream.readLine(&line)) size += line.size();
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.bytesServed()));
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

void BM_SkipFields(benchmark::State& state) {
  MemoryByteSource source(makeQuotedRecords());
  for (auto _ : state) {
    source.rewind();
    TextStream stream(source);
    // 16 MiB cannot hold 2^30 fields, so the skip ends where the input does, not at the count.
    int left = skipFields(1 << 30, stream);
    benchmark::DoNotOptimize(left);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.bytesServed()));
}
BENCHMARK(BM_SkipFields)->Unit(benchmark::kMillisecond);

void BM_ReadFields(benchmark::State& state) {
  std::size_t records = 0;
  MemoryByteSource source(makeQuotedRecords(&records));
  for (auto _ : state) {
    source.rewind();
    TextStream stream(source);
    std::optional<std::string> knight;
    int16_t a = 0, b = 0, c = 0, d = 0;
    // Stops by the count from makeQuotedRecords(), one per line appended, so no read is tried past
    // the last record.
    for (std::size_t i = 0; i < records; ++i) {
      // One pattern character per field: the second field goes to knight, and the last four (10,
      // 5, -3, 7) go to a, b, c and d.
      readFields(stream, "*s****dddd", {&knight, &a, &b, &c, &d});
      benchmark::DoNotOptimize(knight);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.bytesServed()));
}
BENCHMARK(BM_ReadFields)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace piyomaru
