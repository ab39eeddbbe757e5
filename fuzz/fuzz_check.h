#pragma once

// Shared by the fuzz targets: the libFuzzer entry point and the invariant
// check that turns a broken promise into a crash the fuzzer (or the corpus
// replay) reports.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

/// Aborts with the file, the line and the broken condition when `cond` is false.
#define FUZZ_CHECK(cond)                                                                     \
  do {                                                                                       \
    if (!(cond)) {                                                                           \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #cond);      \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)
