#pragma once

// What tests compare runs against: the program's message prefix and banner
// (in code page 932, as this file is compiled), and whole files.

#include <fstream>
#include <sstream>
#include <string>

#include "core/sjis_literal.h"

namespace piyomaru::test_support {

inline const std::string kPrefix = sjis<"ぴよまる  : ">;
/// The banner line and the empty line after it.
inline const std::string kBanner = sjis<"らんきんぐ管理ぷろぐらむ \"ぴよまる\"ver.1.23 95/02/19 ぽんたろ\n\n">;

/// The whole file at `path`; empty when it cannot be read.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Writes `bytes` to `path`, replacing the file.
inline void spill(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace piyomaru::test_support
