#pragma once

// Shared by the fuzz targets: the libFuzzer entry point and the invariant
// check that turns a broken promise into a crash the fuzzer (or the corpus
// replay) reports.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

/// Aborts with the file, the line and the broken condition when `cond` is false.
#define FUZZ_CHECK(cond)                                                                     \
  do {                                                                                       \
    if (!(cond)) {                                                                           \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #cond);      \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

/// Whether `text` begins with `prefix`, compared byte by byte. A target's own
/// checks compare this way: a memcmp would reach libFuzzer's hook, which
/// costs time and fills its table of compared words with the checker's own
/// texts instead of the program's.
inline bool beginsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (text[i] != prefix[i]) return false;
  return true;
}

/// Where `needle` first occurs in `text` at or after `from` (npos if nowhere),
/// compared the same way; memchr finds the candidates.
inline std::size_t findText(std::string_view text, std::string_view needle, std::size_t from = 0) {
  if (needle.empty() || text.size() < needle.size()) return std::string_view::npos;
  const std::size_t last = text.size() - needle.size();
  for (std::size_t i = from; i <= last; ++i) {
    const void* hit = std::memchr(text.data() + i, needle[0], last + 1 - i);
    if (hit == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (beginsWith(text.substr(i), needle)) return i;
  }
  return std::string_view::npos;
}
