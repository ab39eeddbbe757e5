#include "text/utf8_runs.h"

namespace piyomaru::utf8_runs {

std::size_t convertRunsPortable(const unsigned char* p, std::size_t limit, char** w, const RunTables& shared) {
  // Copies that the stores through `out` cannot change.
  const RunTables tables = shared;
  std::size_t i = 0;
  char* out = *w;
  while (i < limit) {
    // The word is stored whole; only its ASCII bytes before the first high
    // one count, and the bytes after them are written over next.
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    std::memcpy(out, &word, 8);
    // The bytes from 80 up, and a Ctrl-Z (a zero byte of the word's
    // difference from Ctrl-Zs: exact up to the first one, which is all
    // that counts).
    const uint64_t difference = word ^ 0x1A1A1A1A1A1A1A1Au;
    const uint64_t high =
        (word | ((difference - 0x0101010101010101u) & ~difference)) & 0x8080808080808080u;
    // A word of ASCII alone moves on by a constant, so that the next load
    // need not wait for this one.
    if (high == 0) {
      i += 8;
      out += 8;
      continue;
    }
    const std::size_t ascii = static_cast<std::size_t>(std::countr_zero(high)) / 8;
    i += ascii;
    out += ascii;
    if (!multiByteRun(p, i, limit, out, tables)) break;
  }
  *w = out;
  return i;
}

}  // namespace piyomaru::utf8_runs
